/*
 * Carries method calls from Qt code to handlers registered by channel name, and brings their
 * replies back. A call is converted from QVariant, encoded to bytes and passed to the messenger,
 * which knows nothing of the contents and runs the handler directly, so the caller waits for the
 * result. The wrapper that a channel installs around its handler does the reverse: it decodes the
 * call, runs the handler and encodes the reply. A value of a type that cannot be carried raises an
 * exception instead of being dropped.
 */
#include "platform_channel.h"

#include <QJSValue>
#include <QQmlEngine>
#include <QStringList>

#include <limits>
#include <stdexcept>

namespace platform {

// Converts recursively. A null becomes an invalid QVariant, and malformed UTF-8 comes out with
// replacement characters, since QString cannot hold the raw bytes.
QVariant toVariant(const EncodableValue &value)
{
    return std::visit(
        [](const auto &item) -> QVariant {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, bool>) {
                return item;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                // Where std::int64_t is long, QVariant has no constructor that matches it exactly,
                // so the type is named.
                return qlonglong(item);
            } else if constexpr (std::is_same_v<T, double>) {
                return item;
            } else if constexpr (std::is_same_v<T, std::string>) {
                return QString::fromUtf8(item.data(), qsizetype(item.size()));
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return toByteArray(item);
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                QVariantList list;
                list.reserve(qsizetype(item.size()));
                for (const auto &element : item)
                    list.append(toVariant(element));
                return list;
            } else {
                QVariantMap map;
                // QVariantMap has text keys only and sorts them, so the sent order is lost and
                // keys that read alike collapse. With an int64 key 1 followed by a text key "1",
                // the second entry replaces the first.
                for (const auto &[key, element] : item)
                    map.insert(toVariant(key).toString(), toVariant(element));
                return map;
            }
        },
        static_cast<const EncodableValue::variant &>(value));
}

// Chooses by the exact stored type, because QVariant's own conversions are loose and would, for
// instance, turn numeric text into a number.
EncodableValue toEncodable(const QVariant &value)
{
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return std::int64_t(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // The format has signed integers only. 2^63 - 1 still passes, while 2^63 would turn
        // negative in the cast and is refused instead.
        if (number > qulonglong(std::numeric_limits<std::int64_t>::max()))
            throw std::invalid_argument(
                "PlatformChannel: an unsigned integer beyond the 64-bit signed range");
        return std::int64_t(number);
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        // A null QString becomes empty text here, not a null value.
        return value.toString().toStdString();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Bytes(bytes.begin(), bytes.end());
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        EncodableList list;
        const QVariantList items = value.toList();
        list.reserve(std::size_t(items.size()));
        for (const QVariant &item : items)
            list.push_back(toEncodable(item));
        return list;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        EncodableMap map;
        // A hash is turned into a sorted map first, so equal contents give the same bytes whatever
        // the hash order.
        const QVariantMap items = value.toMap();
        map.reserve(std::size_t(items.size()));
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            map.emplace_back(it.key().toStdString(), toEncodable(it.value()));
        return map;
    }
    default:
        // The id of QJSValue is not a compile-time constant, so it cannot be a case label. The
        // value is unwrapped and goes through the same conversion again.
        if (type == QMetaType::fromType<QJSValue>())
            return toEncodable(value.value<QJSValue>().toVariant());
        throw std::invalid_argument(std::string("PlatformChannel: a value of type ") +
                                    (type.name() ? type.name() : "?") + " cannot be sent");
    }
}

QByteArray toByteArray(const Bytes &bytes)
{
    // Copies the bytes, so the result does not depend on the vector's lifetime.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Borrows the array's memory: the array must outlive the span and stay unmodified while it is in
// use.
std::span<const std::uint8_t> byteSpan(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

} // namespace platform

PlatformReply PlatformReply::success(const QVariant &value)
{
    PlatformReply reply;
    reply.m_kind = Kind::Success;
    reply.m_value = value;
    return reply;
}

PlatformReply PlatformReply::error(const QString &code, const QString &message)
{
    PlatformReply reply;
    reply.m_kind = Kind::Error;
    reply.m_errorCode = code;
    reply.m_errorMessage = message;
    return reply;
}

PlatformReply PlatformReply::notImplemented()
{
    return {};
}

PlatformMessenger::PlatformMessenger(QObject *parent)
    : QObject(parent)
{}

// Keeps one messenger per engine, so code that asks with the same engine shares the same handlers.
// Making the engine the parent lets the next call find the messenger and also deletes it with the
// engine, so the reference must not be kept longer.
PlatformMessenger &PlatformMessenger::of(QQmlEngine &engine)
{
    if (auto *existing = engine.findChild<PlatformMessenger *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new PlatformMessenger(&engine);
}

void PlatformMessenger::setMessageHandler(const QString &channel, MessageHandler handler)
{
    // A second handler for a channel replaces the first, and an empty one unregisters it. Empty
    // handlers are thus not stored, and send can call what it finds without a test.
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool PlatformMessenger::hasMessageHandler(const QString &channel) const
{
    return m_handlers.contains(channel);
}

QByteArray PlatformMessenger::send(const QString &channel, const QByteArray &call) const
{
    const auto it = m_handlers.constFind(channel);
    // The empty answer is what decodeReply reads as "not implemented", so a channel without a
    // handler needs no special case in the caller.
    if (it == m_handlers.cend())
        return {};
    // A copy: the handler may replace or remove itself while it runs.
    const MessageHandler handler = it.value();
    return handler(call);
}

// Keeps only a pointer to the messenger, which must outlive the channel's use.
PlatformChannel::PlatformChannel(PlatformMessenger &messenger, const QString &name)
    : m_messenger(&messenger)
    , m_name(name)
{}

PlatformReply PlatformChannel::invokeMethod(const QString &method, const QVariant &arguments) const
{
    // Arguments that cannot be encoded throw here, before any handler has run.
    const platform::Bytes call =
        platform::encodeMethodCall({method.toStdString(), platform::toEncodable(arguments)});
    const QByteArray encodedReply = m_messenger->send(m_name, platform::toByteArray(call));
    const auto reply = platform::decodeReply(platform::byteSpan(encodedReply));
    // Thrown rather than returned as an error reply, so unreadable bytes are not mistaken for an
    // error the handler reported.
    if (!reply)
        throw std::runtime_error("PlatformChannel: the reply on " + m_name.toStdString() + " cannot be read");
    switch (reply->kind) {
    case platform::MethodReply::Kind::Success:
        return PlatformReply::success(platform::toVariant(reply->value));
    case platform::MethodReply::Kind::Error:
        // An absent message becomes a null QString, which the isNull() test in
        // setMethodCallHandler maps back to an absent one.
        return PlatformReply::error(QString::fromStdString(reply->errorCode),
                                    reply->errorMessage ? QString::fromStdString(*reply->errorMessage)
                                                        : QString());
    case platform::MethodReply::Kind::NotImplemented:
        break;
    }
    return PlatformReply::notImplemented();
}

// The wrapper captures the handler but not the channel, so it stays registered in the messenger
// after this channel object is gone.
void PlatformChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    // Tested before wrapping: the lambda below would count as a handler even with nothing inside
    // it, and the channel would never be unregistered.
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    m_messenger->setMessageHandler(m_name, [handler = std::move(handler)](const QByteArray &encoded) {
        const auto call = platform::decodeMethodCall(platform::byteSpan(encoded));
        // A call that cannot be read gets the empty reply and reaches the caller as not
        // implemented.
        if (!call)
            return QByteArray();
        // Nothing is caught here, so an exception from the handler, or from converting its result,
        // passes through send to the code that invoked the method.
        const PlatformReply reply =
            handler(QString::fromStdString(call->method), platform::toVariant(call->arguments));
        platform::MethodReply encodedReply;
        switch (reply.kind()) {
        case PlatformReply::Kind::Success:
            encodedReply = platform::MethodReply::success(platform::toEncodable(reply.value()));
            break;
        case PlatformReply::Kind::Error:
            encodedReply = platform::MethodReply::error(
                reply.errorCode().toStdString(), reply.errorMessage().isNull()
                                                     ? std::nullopt
                                                     : std::optional(reply.errorMessage().toStdString()));
            break;
        // Leaves encodedReply in its default kind, NotImplemented, which encodes to no bytes.
        case PlatformReply::Kind::NotImplemented:
            break;
        }
        return platform::toByteArray(platform::encodeReply(encodedReply));
    });
}
