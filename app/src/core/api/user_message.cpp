/*
 * Maps an exception to display text by its dynamic type, trying refusal, transport failure and
 * unreadable JSON in turn before falling back to what().
 */
#include "user_message.h"

#include "api_exception.h"
#include "json.h"
#include "network_error.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(network, "velmora.network")

} // namespace

QString userMessage(const std::exception &error)
{
    if (const auto *refused = dynamic_cast<const ApiException *>(&error))
        return refused->message();
    if (const auto *transport = dynamic_cast<const NetworkError *>(&error)) {
        qCWarning(network) << "request failed:" << transport->code() << transport->message();
        return transport->userMessage();
    }
    if (dynamic_cast<const json::ParseError *>(&error)) {
        qCWarning(network) << "answer is not JSON:" << error.what();
        return ApiException::malformedResponse().message();
    }
    // The bytes of what() are read as UTF-8, so non-ASCII text survives only in that encoding.
    return QString::fromUtf8(error.what());
}
