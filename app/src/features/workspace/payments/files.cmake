# The section "Кассы и платежи": payments and cashboxes, their dialogs and handlers.
list(APPEND APP_SOURCES
    src/features/workspace/payments/payments_registration.cpp
    src/features/workspace/payments/payments_section.h src/features/workspace/payments/payments_section.cpp
    src/features/workspace/payments/cashbox_dialog_state.h src/features/workspace/payments/cashbox_dialog_state.cpp
    src/features/workspace/payments/payment_editor_dialog_state.h src/features/workspace/payments/payment_editor_dialog_state.cpp
    src/features/workspace/payments/payment_handlers.h src/features/workspace/payments/payment_handlers.cpp)
list(APPEND APP_QML
    src/features/workspace/payments/CashboxDialog.qml
    src/features/workspace/payments/PaymentEditorDialog.qml)
