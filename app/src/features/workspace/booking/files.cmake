# The section "Онлайн-запись": the booking requests, their rows and the section frame.
list(APPEND APP_SOURCES
    src/features/workspace/booking/booking_section.h src/features/workspace/booking/booking_section.cpp)
