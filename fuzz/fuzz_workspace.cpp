// Bytes from the server: json::parse, then Workspace::fromJson when they are an object. Anything
// but a FormatError (or a crash, a leak, undefined behaviour) is a finding. Strings alone also go
// through the date and money readers, which the workspace reads too.

#include "domain/date_time.h"
#include "domain/money.h"
#include "domain/order.h"
#include "json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    json::Value value;
    try {
        value = json::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const json::ParseError &) {
        return 0;
    }

    if (value.isString()) {
        const QStringView text = value.toStringView();
        if (const std::optional<Instant> moment = parseIsoDateTime(text)) {
            if (parseIsoDateTime(formatIsoTimestamp(*moment)) != moment)
                std::abort();
        }
        kopecksFromRoubles(text);
        kopecksFromCsvRoubles(text);
    }
    if (!value.isObject())
        return 0;
    try {
        const Workspace workspace = Workspace::fromJson(value.toObject()).sortedNewestFirst();
        std::size_t sum = 0;
        for (const Order &order : workspace.orders()) {
            if (order.number() <= 0 || order.agreedAmountKopecks() < 0 || order.paidKopecks() < 0)
                std::abort();
            for (QStringView text :
                 {order.id(), order.status(), order.clientName(), order.clientPhone(), order.device(),
                  order.malfunction(), order.serialNumber(), order.technician()}) {
                for (QChar c : text)
                    sum += c.unicode();
            }
            sum += std::size_t(formatIsoTimestamp(order.createdAt()).size());
        }
        if (workspace.organizationName().isEmpty() || workspace.version() <= 0)
            std::abort();
        volatile std::size_t keep = sum;
        (void)keep;
    } catch (const FormatError &) {
    }
    return 0;
}
