#pragma once

// Records of the payments tests.

#include <QByteArray>

namespace payments_fixture {

// An order as the client writes it, with a key of another client's ("warranty") in the middle.
inline QByteArray orderJson(int number, const char *createdAt, const char *clientName, qint64 paidKopecks)
{
    const QByteArray n = QByteArray::number(number);
    return "{\"id\":\"order-" + n + "\",\"number\":" + n + ",\"createdAt\":\"" + createdAt +
           "\",\"updatedAt\":\"" + createdAt +
           "\",\"status\":\"new\",\"deadlineAt\":null,\"client\":{\"id\":\"c\",\"name\":\"" + clientName +
           "\",\"phone\":\"+79000000000\",\"email\":\"\"},\"device\":\"Телефон\",\"storageCapacity\":\"\","
           "\"serialNumber\":\"\",\"malfunction\":\"Экран\",\"kind\":\"paid\",\"agreedAmountKopecks\":100000,"
           "\"paidKopecks\":" +
           QByteArray::number(paidKopecks) +
           ",\"warranty\":{\"months\":3},\"manager\":\"\",\"technician\":\"\",\"source\":\"\",\"location\":"
           "\"\","
           "\"items\":[],\"attachments\":[]}";
}

} // namespace payments_fixture
