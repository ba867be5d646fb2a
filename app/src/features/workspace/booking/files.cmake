# The section "Онлайн-запись": the booking requests, their rows and handlers, the status dialog and
# the booking settings dialog.
list(APPEND APP_SOURCES
    src/features/workspace/booking/booking_registration.cpp
    src/features/workspace/booking/booking_section.h src/features/workspace/booking/booking_section.cpp
    src/features/workspace/booking/booking_settings.h src/features/workspace/booking/booking_settings.cpp
    src/features/workspace/booking/booking_settings_models.h src/features/workspace/booking/booking_settings_models.cpp
    src/features/workspace/booking/booking_settings_dialog_state.h src/features/workspace/booking/booking_settings_dialog_state.cpp
    src/features/workspace/booking/appointment_status_dialog_state.h src/features/workspace/booking/appointment_status_dialog_state.cpp
    src/features/workspace/booking/booking_handlers.h src/features/workspace/booking/booking_handlers.cpp)
list(APPEND APP_QML
    src/features/workspace/booking/AppointmentStatusDialog.qml
    src/features/workspace/booking/BookingSettingsDialog.qml)
