# The section "Кассы и платежи": payments and cashboxes.
list(APPEND APP_SOURCES
    src/features/workspace/payments/payments_section.h src/features/workspace/payments/payments_section.cpp)
