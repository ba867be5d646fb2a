// Channels between the app and the host: the encoding, QVariant values both ways, replies, and
// the messenger of each engine.
#include "core/platform/platform_channel.h"

#include <QQmlEngine>
#include <QtTest>

#include <cmath>
#include <limits>

using platform::Bytes;
using platform::EncodableList;
using platform::EncodableMap;
using platform::EncodableValue;

// QMetaType probes the ordering of a type it registers, which recursive variants cannot answer.
struct Sample {
    // The wrapper carries no ordering of its own, so tables can hold the value while comparisons
    // go through the inner `value`.
    EncodableValue value;
};
// Needed before addColumn and QFETCH can store a Sample, since both move table cells through the
// meta-type system.
Q_DECLARE_METATYPE(Sample)

namespace {

// encodeValue writes into a buffer passed to it; starting from an empty one makes the result
// exactly one encoded value, which is what decodeValue expects.
Bytes encoded(const EncodableValue &value)
{
    Bytes out;
    platform::encodeValue(out, value);
    return out;
}

// Wraps the number 1 in `depth` lists, from the inside out: nested(0) is 1 and nested(2) is [[1]].
// The number itself is not counted in the depth, which matters for the 64 and 65 rows below.
EncodableValue nested(int depth)
{
    EncodableValue value = std::int64_t(1);
    for (int i = 0; i < depth; ++i)
        value = EncodableList{std::move(value)};
    return value;
}

const QString channelName = QStringLiteral("test/echo");

} // namespace

// The tests climb from raw bytes to QVariant values to whole engines, so a failure in an early
// slot often explains the later ones. Each slot with a `_data` twin runs once per row of that
// twin's table.
class TestPlatformChannel : public QObject {
    Q_OBJECT

private slots:
    // The rows pick the edges of each kind of value: both ends of the integer range, empty and
    // nested containers, and text that is not valid UTF-8.
    void roundTrip_data()
    {
        QTest::addColumn<Sample>("value");
        QTest::newRow("null") << Sample{EncodableValue()};
        QTest::newRow("true") << Sample{EncodableValue(true)};
        QTest::newRow("false") << Sample{EncodableValue(false)};
        QTest::newRow("zero") << Sample{EncodableValue(std::int64_t(0))};
        QTest::newRow("negative") << Sample{EncodableValue(std::int64_t(-5))};
        QTest::newRow("int64 limits") << Sample{EncodableValue(EncodableList{
            std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()})};
        // -0.1 has no exact binary form, so it compares equal afterwards only if its bits travel
        // unchanged and not through a rounded text.
        QTest::newRow("double") << Sample{EncodableValue(-0.1)};
        QTest::newRow("infinity") << Sample{EncodableValue(std::numeric_limits<double>::infinity())};
        QTest::newRow("empty text") << Sample{EncodableValue(std::string())};
        QTest::newRow("text of 300 bytes, two-byte size") << Sample{EncodableValue(std::string(300, 'x'))};
        // The explicit length 4 is needed because the literal holds a NUL: without it the string
        // would stop after "a" and the row would test nothing special.
        QTest::newRow("text with NUL and malformed UTF-8, kept as sent")
            << Sample{EncodableValue(std::string("a\0b\xff", 4))};
        QTest::newRow("bytes") << Sample{EncodableValue(Bytes{0, 1, 255})};
        QTest::newRow("empty containers")
            << Sample{EncodableValue(EncodableList{EncodableList{}, EncodableMap{}})};
        // The keys stand as z, 2, a, which is not a sorted order, and mix text with a number, so
        // neither sorting nor text-only keys would serve here.
        QTest::newRow("map in order, keys of any kind") << Sample{
            EncodableValue(EncodableMap{{std::string("z"), std::int64_t(1)},
                                        {std::int64_t(2), EncodableList{"x", 1.5, EncodableValue()}},
                                        {std::string("a"), EncodableMap{{std::string("k"), true}}}})};
        // The deepest nesting that must still decode; the 65-deep row in malformed_data is its
        // counterpart, and the two have to move together if the limit changes.
        QTest::newRow("nested 64 deep") << Sample{nested(64)};
    }

    void roundTrip()
    {
        QFETCH(Sample, value);
        // The result is optional, so it is checked for a value before it is dereferenced; QVERIFY
        // leaves the function when the check fails.
        const std::optional<EncodableValue> decoded = platform::decodeValue(encoded(value.value));
        QVERIFY(decoded);
        QVERIFY(*decoded == value.value);
    }

    // Each row breaks one rule of the encoding. The decoder has to report this by an empty result,
    // without reading past the end.
    void malformed_data()
    {
        QTest::addColumn<Bytes>("message");
        QTest::newRow("empty") << Bytes{};
        QTest::newRow("unknown tag") << Bytes{9};
        // Tag 3 announces an integer of eight bytes, and only three follow.
        QTest::newRow("int cut short") << Bytes{3, 1, 2, 3};
        // Tag 5 is text and the size says 4, but two bytes remain.
        QTest::newRow("text longer than the message") << Bytes{5, 4, 'a', 'b'};
        // Every size byte has its high bit set, which promises another one. The decoder has to
        // stop here both for the end of the message and for a size too wide to hold.
        QTest::newRow("size that never ends")
            << Bytes{5, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
        // The five size bytes give 28 + 4 one-bits, a count of 4294967295, with a single byte left
        // for the elements. A count must therefore not be believed before it is held against the
        // remaining length.
        QTest::newRow("list count beyond the message") << Bytes{7, 0xff, 0xff, 0xff, 0xff, 0x0f, 0};
        // One entry is announced; the 0 is its null key and the value is absent.
        QTest::newRow("map without its last value") << Bytes{8, 1, 0};
        // The first 0 is already a complete null, so decoding has to check that the whole message
        // was used up.
        QTest::newRow("trailing byte") << Bytes{0, 0};
        QTest::newRow("nested 65 deep") << encoded(nested(65));
    }

    void malformed()
    {
        QFETCH(Bytes, message);
        QVERIFY(!platform::decodeValue(message));
    }

    void callsAndReplies()
    {
        const platform::MethodCall call{"openInstaller", EncodableMap{{std::string("path"), "C:/u.zip"}}};
        const auto decodedCall = platform::decodeMethodCall(platform::encodeMethodCall(call));
        QVERIFY(decodedCall);
        QCOMPARE(QString::fromStdString(decodedCall->method), QStringLiteral("openInstaller"));
        QVERIFY(decodedCall->arguments == call.arguments);
        // A method name must be text.
        Bytes notText = encoded(std::int64_t(1));
        // The appended null serves as the arguments, so the message is complete and the type of
        // the name is the only thing left to refuse.
        notText.push_back(0);
        QVERIFY(!platform::decodeMethodCall(notText));

        // Covers success with and without a value and errors with and without a message, so an
        // absent message has to survive the trip as absent.
        for (const platform::MethodReply &reply :
             {platform::MethodReply::success(), platform::MethodReply::success(EncodableList{"x"}),
              platform::MethodReply::error("invalid_path", "Update path is missing"),
              platform::MethodReply::error("bare"), platform::MethodReply::notImplemented()}) {
            const auto decoded = platform::decodeReply(platform::encodeReply(reply));
            QVERIFY(decoded);
            QVERIFY(*decoded == reply);
        }
        // "Not implemented" is the empty message, which is why an empty answer can never stand for
        // a success without a value.
        QVERIFY(platform::encodeReply(platform::MethodReply::notImplemented()).empty());
        QVERIFY(!platform::decodeReply(Bytes{2}));
        QVERIFY(!platform::decodeReply(Bytes{1, 0, 0}));                            // code not text
        // Byte 1 marks an error, 5, 0 is an empty text as its code, and 3 with eight zero bytes is
        // a complete integer, so nothing is cut short and only the message's type is wrong.
        QVERIFY(!platform::decodeReply(Bytes{1, 5, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0})); // message a number
    }

    // What the app sends arrives as the same values, and what the handler answers comes back.
    void variantsBothWays_data()
    {
        // The two columns differ where the channel has fewer types than QVariant: integers arrive
        // as qlonglong, a string list as a plain list, a hash as a map and a null pointer as an
        // invalid variant.
        QTest::addColumn<QVariant>("sent");
        QTest::addColumn<QVariant>("received");
        QTest::newRow("invalid") << QVariant() << QVariant();
        QTest::newRow("null pointer") << QVariant::fromValue(nullptr) << QVariant();
        QTest::newRow("bool") << QVariant(true) << QVariant(true);
        QTest::newRow("int") << QVariant(7) << QVariant(qlonglong(7));
        QTest::newRow("unsigned") << QVariant(7u) << QVariant(qlonglong(7));
        // -(2^40) does not fit in 32 bits, so the row would fail if integers were narrowed on the
        // way.
        QTest::newRow("long long") << QVariant(-(qlonglong(1) << 40)) << QVariant(-(qlonglong(1) << 40));
        QTest::newRow("double") << QVariant(2.5) << QVariant(2.5);
        QTest::newRow("text") << QVariant(u"C:/Пользователи/O’Brien"_qs)
                              << QVariant(u"C:/Пользователи/O’Brien"_qs);
        QTest::newRow("bytes") << QVariant(QByteArray("\0\xff", 2)) << QVariant(QByteArray("\0\xff", 2));
        QTest::newRow("string list") << QVariant(QStringList{"a", "b"}) << QVariant(QVariantList{"a", "b"});
        QTest::newRow("map") << QVariant(QVariantMap{{"path", "C:/u.zip"}, {"n", 1}})
                             << QVariant(QVariantMap{{"path", "C:/u.zip"}, {"n", qlonglong(1)}});
        QTest::newRow("hash") << QVariant(QVariantHash{{"k", true}}) << QVariant(QVariantMap{{"k", true}});
        QTest::newRow("nested") << QVariant(QVariantList{QVariantMap{{"x", QVariantList{}}}})
                                << QVariant(QVariantList{QVariantMap{{"x", QVariantList{}}}});
    }

    // The handler echoes what it was given, so the value crosses the channel twice. The second
    // crossing starts from the already converted form and must not change it again.
    void variantsBothWays()
    {
        QFETCH(QVariant, sent);
        QFETCH(QVariant, received);
        PlatformMessenger messenger;
        PlatformChannel channel(messenger, channelName);
        QVariant seenByHandler;
        channel.setMethodCallHandler([&](const QString &method, const QVariant &arguments) {
            seenByHandler = arguments;
            return PlatformReply::success(arguments);
        });
        const PlatformReply reply = channel.invokeMethod(QStringLiteral("echo"), sent);
        QVERIFY(reply.isSuccess());
        // The call is synchronous: the handler has run by the time invokeMethod returns, so the
        // captured variable is already filled.
        QCOMPARE(seenByHandler, received);
        QCOMPARE(reply.value(), received);
    }

    void unsendableValues()
    {
        PlatformMessenger messenger;
        PlatformChannel channel(messenger, channelName);
        int calls = 0;
        channel.setMethodCallHandler([&](const QString &, const QVariant &) {
            ++calls;
            return PlatformReply::success();
        });
        // An object would be shared, not copied; a date has no form on the channel.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            channel.invokeMethod("m", QVariant::fromValue(static_cast<QObject *>(&messenger))));
        // The date sits inside a map, so the refusal has to reach values at any level and not just
        // the argument itself.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            channel.invokeMethod("m", QVariantMap{{"when", QDateTime::currentDateTimeUtc()}}));
        // 2^64 - 1 is above the largest signed 64-bit integer. Smaller unsigned values such as 7u
        // are accepted, so the value decides and not the type.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 channel.invokeMethod("m", QVariant(std::numeric_limits<qulonglong>::max())));
        // The exceptions have to come before anything is delivered; a handler must not see a call
        // whose arguments could not be sent whole.
        QCOMPARE(calls, 0);
    }

    void replyKinds()
    {
        PlatformMessenger messenger;
        PlatformChannel channel(messenger, channelName);
        QVERIFY(channel.invokeMethod("m").isNotImplemented()); // nobody serves it yet

        channel.setMethodCallHandler([](const QString &method, const QVariant &) {
            if (method == "fail")
                return PlatformReply::error("open_failed", "Unable to open the Windows installer");
            if (method == "bare")
                return PlatformReply::error("odd");
            if (method == "ok")
                return PlatformReply::success();
            return PlatformReply::notImplemented();
        });
        PlatformReply reply = channel.invokeMethod("fail");
        QVERIFY(reply.isError());
        QCOMPARE(reply.errorCode(), QStringLiteral("open_failed"));
        QCOMPARE(reply.errorMessage(), QStringLiteral("Unable to open the Windows installer"));
        reply = channel.invokeMethod("bare");
        QVERIFY(reply.isError());
        // Null and not merely empty: callers can tell that the host gave no message and put in
        // their own text.
        QVERIFY(reply.errorMessage().isNull());
        QVERIFY(channel.invokeMethod("ok").isSuccess());
        QVERIFY(channel.invokeMethod("other").isNotImplemented());

        // An empty handler unregisters the channel name at the messenger, after which calls get
        // the same answer as before anyone served it.
        channel.setMethodCallHandler({});
        QVERIFY(!messenger.hasMessageHandler(channelName));
        QVERIFY(channel.invokeMethod("ok").isNotImplemented());

        // Registered on the messenger directly, below the channel's encoding, so the answer is a
        // byte that decodes to no reply. This is a broken host and throws, unlike the regular
        // error reply.
        messenger.setMessageHandler(channelName, [](const QByteArray &) { return QByteArray("\x07", 1); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, channel.invokeMethod("ok"));
    }

    void messengerOfEachEngine()
    {
        QQmlEngine first;
        QQmlEngine second;
        PlatformMessenger &messenger = PlatformMessenger::of(first);
        QCOMPARE(&PlatformMessenger::of(first), &messenger);
        QVERIFY(&PlatformMessenger::of(second) != &messenger);

        // This channel object is a temporary and is gone after the statement. The handler stays,
        // because it is registered with the messenger under the channel's name, and another
        // channel object of that name reaches it below.
        PlatformChannel(messenger, channelName).setMethodCallHandler([](const QString &, const QVariant &) {
            return PlatformReply::success(QStringLiteral("first"));
        });
        QCOMPARE(PlatformChannel(PlatformMessenger::of(first), channelName).invokeMethod("m").value(),
                 QVariant(QStringLiteral("first")));
        QVERIFY(
            PlatformChannel(PlatformMessenger::of(second), channelName).invokeMethod("m").isNotImplemented());
    }

    // A handler may take itself off the channel while it answers.
    void handlerRemovingItself()
    {
        PlatformMessenger messenger;
        PlatformChannel channel(messenger, channelName);
        // Clearing the handler drops the registration of the very function that is running. The
        // captures and `arguments` have to stay usable until it returns, so the messenger must
        // keep the function alive for the length of the call.
        channel.setMethodCallHandler([&channel](const QString &, const QVariant &arguments) {
            channel.setMethodCallHandler({});
            return PlatformReply::success(arguments);
        });
        QCOMPARE(channel.invokeMethod("m", QStringLiteral("still here")).value(),
                 QVariant(QStringLiteral("still here")));
        // The removal takes effect for the next call, although the running one was still answered.
        QVERIFY(channel.invokeMethod("m").isNotImplemented());
    }
};

// Runs with a QCoreApplication and no GUI. The class is declared in a .cpp file, so its moc output
// has to be included after it.
QTEST_GUILESS_MAIN(TestPlatformChannel)
#include "tst_platform_channel.moc"
