list(APPEND APP_SOURCES
    src/domain/date_time.h src/domain/date_time.cpp
    src/domain/identifiers.h src/domain/identifiers.cpp
    src/domain/money.h src/domain/money.cpp
    src/domain/order.h src/domain/order.cpp
    src/domain/order_status.h src/domain/order_status.cpp
    src/domain/order_record.h src/domain/order_record.cpp)
