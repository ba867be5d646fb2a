#pragma once

// Named channels between the app and the native host program.
//
// The host serves a channel by installing a handler for its name on the engine's messenger; the
// app calls methods on the channel by name. A call and its reply travel encoded as bytes (see
// method_codec.h), so arguments and results are copied and nothing is shared between the two
// sides. Everything runs on the UI thread and a call returns when the handler has replied.
//
//     // Host, once the engine exists: serve the channel (see host/ for the update channel).
//     PlatformMessenger::of(engine).setMessageHandler(name, [](const QByteArray &call) { ... });
//
//     // App: call it.
//     PlatformChannel channel(PlatformMessenger::of(*qmlEngine(this)), "ru.quarnelo.crm/update");
//     const PlatformReply reply = channel.invokeMethod("openInstaller", QVariantMap{{"path", path}});
//     if (reply.isError()) ... reply.errorMessage() ...
//
// A QVariant crosses as: invalid or null → null; bool; any integer → 64-bit integer; float and
// double → double; QString → UTF-8 text; QByteArray → bytes; QVariantList and QStringList → list;
// QVariantMap and QVariantHash → map with text keys; a QJSValue by its variant form. Anything else
// cannot be sent and makes invokeMethod throw std::invalid_argument. Coming back, integers arrive
// as qlonglong, lists as QVariantList and maps as QVariantMap (keys in their text form).

#include "method_codec.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QQmlEngine;

// The answer to one method call.
class PlatformReply {
public:
    enum class Kind { Success, Error, NotImplemented };

    static PlatformReply success(const QVariant &value = {});
    // A null message means the handler gave none.
    static PlatformReply error(const QString &code, const QString &message = {});
    // Also the answer when nobody serves the channel.
    static PlatformReply notImplemented();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNotImplemented() const { return m_kind == Kind::NotImplemented; }

    QVariant value() const { return m_value; }
    QString errorCode() const { return m_errorCode; }
    QString errorMessage() const { return m_errorMessage; }

private:
    Kind m_kind = Kind::NotImplemented;
    QVariant m_value;
    QString m_errorCode;
    QString m_errorMessage;
};

// Routes encoded calls to the handler installed for each channel name. One per engine (see of());
// tests may create their own.
class PlatformMessenger : public QObject {
    Q_OBJECT

public:
    // Takes an encoded method call, answers an encoded reply; an empty reply means "not implemented".
    using MessageHandler = std::function<QByteArray(const QByteArray &call)>;

    explicit PlatformMessenger(QObject *parent = nullptr);

    // The engine's messenger, created on first use and owned by the engine.
    static PlatformMessenger &of(QQmlEngine &engine);

    // Replaces the channel's handler; an empty handler removes it.
    void setMessageHandler(const QString &channel, MessageHandler handler);
    bool hasMessageHandler(const QString &channel) const;

    // The handler's encoded reply, or an empty one when the channel has no handler.
    QByteArray send(const QString &channel, const QByteArray &call) const;

private:
    QHash<QString, MessageHandler> m_handlers;
};

// One named channel on a messenger. Cheap to create; holds no state of its own besides the name.
class PlatformChannel {
public:
    using MethodCallHandler = std::function<PlatformReply(const QString &method, const QVariant &arguments)>;

    PlatformChannel(PlatformMessenger &messenger, const QString &name);

    QString name() const { return m_name; }

    // Calls the method and returns the handler's reply; "not implemented" when nobody serves the
    // channel. Throws std::invalid_argument for arguments that cannot be sent and
    // std::runtime_error for a reply that cannot be read.
    PlatformReply invokeMethod(const QString &method, const QVariant &arguments = {}) const;

    // Serves the channel with a handler working on QVariant values (replaces any handler of this
    // name; an empty one removes it). The handler stays installed after this object is gone.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    PlatformMessenger *m_messenger;
    QString m_name;
};

namespace platform {

// The conversions PlatformChannel applies; the second throws std::invalid_argument.
QVariant toVariant(const EncodableValue &value);
EncodableValue toEncodable(const QVariant &value);

QByteArray toByteArray(const Bytes &bytes);
std::span<const std::uint8_t> byteSpan(const QByteArray &bytes);

} // namespace platform
