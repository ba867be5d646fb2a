# The section "Склад": the parts catalogue and stock movements.
list(APPEND APP_SOURCES
    src/features/workspace/stock/stock_registration.cpp
    src/features/workspace/stock/stock_operation.h src/features/workspace/stock/stock_operation.cpp
    src/features/workspace/stock/stock_fields.h src/features/workspace/stock/stock_fields.cpp
    src/features/workspace/stock/stock_section.h src/features/workspace/stock/stock_section.cpp
    src/features/workspace/stock/stock_item_dialog_state.h src/features/workspace/stock/stock_item_dialog_state.cpp
    src/features/workspace/stock/stock_movement_dialog_state.h src/features/workspace/stock/stock_movement_dialog_state.cpp
    src/features/workspace/stock/stock_handlers.h src/features/workspace/stock/stock_handlers.cpp)
list(APPEND APP_QML
    src/features/workspace/stock/StockItemDialog.qml
    src/features/workspace/stock/StockMovementDialog.qml)
