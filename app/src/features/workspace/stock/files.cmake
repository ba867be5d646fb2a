# The section "Склад": the parts catalogue and stock movements.
list(APPEND APP_SOURCES
    src/features/workspace/stock/stock_section.h src/features/workspace/stock/stock_section.cpp)
