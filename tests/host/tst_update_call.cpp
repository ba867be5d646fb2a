// The update channel's replies, as every host gives them, with the platform's actions recorded.
#include "core/platform/platform_channel.h"
#include "update_call.h"

#include <QQmlEngine>
#include <QtTest>

using platform::EncodableMap;
using platform::EncodableValue;
using platform::MethodReply;

// QMetaType probes the ordering of a type it registers, which recursive variants cannot answer.
struct Arguments {
    EncodableValue value;
};
struct Reply {
    MethodReply value;
};
// The macro specializes a Qt template, so it has to stay at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(Arguments)
Q_DECLARE_METATYPE(Reply)

namespace {

// Records what the handler asked of the platform and answers as told.
class RecordingInstaller : public host::UpdateInstaller {
public:
    bool updaterStarts = true;
    bool fileOpens = true;
    // Kept in call order and compared as a whole, so an extra, missing or reordered call fails the
    // row.
    QStringList actions; // "updater <path>", "open <path>", "close"

    bool startUpdater(const std::u16string &archivePath) override
    {
        // Recorded before the answer is given, so a refused start still leaves its entry.
        actions.append(QStringLiteral("updater ") + QString::fromStdU16String(archivePath));
        return updaterStarts;
    }
    bool openFile(const std::u16string &path) override
    {
        actions.append(QStringLiteral("open ") + QString::fromStdU16String(path));
        return fileOpens;
    }
    void closeMainWindow() override { actions.append(QStringLiteral("close")); }
};

// Takes any value, not just text, so that rows can also send a number, null or bytes as the path.
EncodableValue pathArgument(EncodableValue path)
{
    return EncodableMap{{std::string("path"), std::move(path)}};
}

MethodReply invalidPath(const char *message)
{
    return MethodReply::error("invalid_path", message);
}

const QString channelName = QStringLiteral("ru.quarnelo.crm/update");

} // namespace

// replies() and unreadableCall() hand encoded bytes straight to the handler; fromTheApp() sends
// the same kind of call through the app's own channel classes.
class TestUpdateCall : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before replies() because of the shared name. The column names and types
    // have to match the QFETCH lines there.
    void replies_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<bool>("updaterStarts");
        QTest::addColumn<bool>("fileOpens");
        QTest::addColumn<Reply>("expected");
        QTest::addColumn<QStringList>("actions");

        // The values must be streamed in the order of the addColumn calls above. Both platform
        // actions succeed unless a row says otherwise.
        auto row = [](const char *name, const char *method, EncodableValue arguments, MethodReply expected,
                      QStringList actions, bool updaterStarts = true, bool fileOpens = true) {
            QTest::newRow(name) << QString::fromLatin1(method) << Arguments{std::move(arguments)}
                                << updaterStarts << fileOpens << Reply{std::move(expected)} << actions;
        };
        const MethodReply ok = MethodReply::success();
        const MethodReply missing = invalidPath("Update path is missing");
        const MethodReply invalid = invalidPath("Update path is invalid");
        const QStringList none;
        // An archive needs both steps in this order: the updater is started first, and only then
        // is the window closed.
        auto zip = [](const QString &path) {
            return QStringList{"updater " + path, "close"};
        };
        // The installer route expects no "close": the program's window is left alone.
        auto open = [](const QString &path) {
            return QStringList{"open " + path};
        };

        // Method names are matched exactly, so even a valid path brings no action under another
        // name or spelling.
        row("other method", "install", pathArgument("C:/u.zip"), MethodReply::notImplemented(), none);
        row("method name in another case", "OpenInstaller", pathArgument("C:/u.zip"),
            MethodReply::notImplemented(), none);
        row("method name in lower case", "openinstaller", pathArgument("C:/u.zip"),
            MethodReply::notImplemented(), none);

        // "Missing" covers arguments that are not a map as well as a map without the exact key
        // "path".
        row("no arguments", "openInstaller", EncodableValue(), missing, none);
        row("arguments a list", "openInstaller", platform::EncodableList{"C:/u.zip"}, missing, none);
        row("arguments a text", "openInstaller", "C:/u.zip", missing, none);
        row("no path key", "openInstaller", EncodableMap{{std::string("file"), "C:/u.zip"}}, missing, none);
        row("path key in another case", "openInstaller", EncodableMap{{std::string("Path"), "C:/u.zip"}},
            missing, none);

        // Once the key is there the answer changes to "invalid", even for a null value.
        row("path a number", "openInstaller", pathArgument(std::int64_t(42)), invalid, none);
        row("path null", "openInstaller", pathArgument(EncodableValue()), invalid, none);
        row("path bytes", "openInstaller", pathArgument(platform::Bytes{'a', '.', 'z', 'i', 'p'}), invalid,
            none);
        row("empty path", "openInstaller", pathArgument(""), invalid, none);
        row("invalid UTF-8 byte", "openInstaller", pathArgument("C:/u\xff.zip"), invalid, none);
        // C0 AF spreads the slash over two bytes: the payload bits 00000 and 101111 give 0x2F.
        // UTF-8 allows only the shortest form, so the path is refused.
        row("overlong UTF-8 slash", "openInstaller", pathArgument("C:\xc0\xafu.zip"), invalid, none);
        // ED A0 80 works out as 0xD000 + 0x800 + 0 = 0xD800, a lone surrogate, which UTF-8 may not
        // encode.
        row("UTF-8 of a surrogate", "openInstaller", pathArgument("C:/\xed\xa0\x80.zip"), invalid, none);
        // E2 announces three bytes, but the text ends after the second.
        row("truncated UTF-8", "openInstaller", pathArgument("C:/u.zip\xe2\x82"), invalid, none);

        row(".zip", "openInstaller", pathArgument("C:/Temp/crm-update-1/Velmora.zip"), ok,
            zip("C:/Temp/crm-update-1/Velmora.zip"));
        // Case is ignored when choosing the route, while the path itself is passed on as spelled.
        row(".ZIP", "openInstaller", pathArgument("C:\\Temp\\U.ZIP"), ok, zip("C:\\Temp\\U.ZIP"));
        row(".Zip, other arguments beside", "openInstaller",
            EncodableMap{{std::string("other"), std::int64_t(1)}, {std::string("path"), "C:/u.Zip"}}, ok,
            zip("C:/u.Zip"));
        // The four bytes are U+1F600, which in UTF-16 must become the pair D83D DE00.
        row("Unicode path", "openInstaller", pathArgument("C:/Пользователи/O’Brien/\xf0\x9f\x98\x80.zip"), ok,
            zip(u"C:/Пользователи/O’Brien/\U0001F600.zip"_qs));
        // Without a running updater there must be no "close", or the user would lose the program
        // and get no update.
        row("updater does not start", "openInstaller", pathArgument("C:/u.zip"),
            MethodReply::error("open_failed", "Unable to start the Windows updater"), {"updater C:/u.zip"},
            false);

        row("installer", "openInstaller", pathArgument("C:/Temp/setup.exe"), ok, open("C:/Temp/setup.exe"));
        row("installer the shell cannot open", "openInstaller", pathArgument("C:/Temp/setup.msi"),
            MethodReply::error("open_failed", "Unable to open the Windows installer"),
            open("C:/Temp/setup.msi"), true, false);
        row("dotted folder, file without extension", "openInstaller", pathArgument("C:/Updates/0.3.4/setup"),
            ok, open("C:/Updates/0.3.4/setup"));
        // The extension is taken from the file name alone; ".zip" on a folder does not select the
        // updater.
        row("zip folder, file without extension", "openInstaller", pathArgument("C:/Updates/v.zip/setup"), ok,
            open("C:/Updates/v.zip/setup"));
        row("no dot at all", "openInstaller", pathArgument("C:/Updates/setup"), ok, open("C:/Updates/setup"));
        // The trailing blank is not trimmed, so the extension is ".zip " and the file is opened
        // like an installer.
        row("zip followed by a blank", "openInstaller", pathArgument("C:/u.zip "), ok, open("C:/u.zip "));
    }

    void replies()
    {
        QFETCH(QString, method);
        QFETCH(Arguments, arguments);
        QFETCH(bool, updaterStarts);
        QFETCH(bool, fileOpens);
        QFETCH(Reply, expected);
        QFETCH(QStringList, actions);

        RecordingInstaller installer;
        installer.updaterStarts = updaterStarts;
        installer.fileOpens = fileOpens;
        // The call and the reply both pass through the codec, so the encoded form is tested along
        // with the handler's decisions.
        const platform::Bytes encoded = host::handleUpdateMessage(
            platform::encodeMethodCall({method.toStdString(), arguments.value}), installer);
        const std::optional<MethodReply> reply = platform::decodeReply(encoded);
        // A failed check leaves the function here, which keeps the dereferences below valid.
        QVERIFY(reply);
        QCOMPARE(int(reply->kind), int(expected.value.kind));
        QCOMPARE(QString::fromStdString(reply->errorCode), QString::fromStdString(expected.value.errorCode));
        // Compared separately because value_or("") below would make an absent message equal to an
        // empty one.
        QCOMPARE(reply->errorMessage.has_value(), expected.value.errorMessage.has_value());
        QCOMPARE(QString::fromStdString(reply->errorMessage.value_or("")),
                 QString::fromStdString(expected.value.errorMessage.value_or("")));
        QVERIFY(reply->value.isNull()); // success carries no value, errors no details
        QCOMPARE(installer.actions, actions);
    }

    // A message that is not a method call at all.
    void unreadableCall()
    {
        RecordingInstaller installer;
        const platform::Bytes garbage{0xff, 0x00};
        // When no call can be decoded, the reply is empty bytes rather than an encoded error.
        QVERIFY(host::handleUpdateMessage(garbage, installer).empty());
        QVERIFY(installer.actions.isEmpty());
    }

    // The app's side: a PlatformChannel on the engine's messenger reaches the host's handler.
    void fromTheApp()
    {
        QQmlEngine engine;
        auto installer = std::make_shared<RecordingInstaller>();
        // Only opening fails, so one installer serves both outcomes: the archive succeeds and the
        // .exe is refused.
        installer->fileOpens = false;
        // The lambda holds its own shared_ptr, so the installer lives as long as the stored
        // handler.
        PlatformMessenger::of(engine).setMessageHandler(channelName, [installer](const QByteArray &call) {
            return platform::toByteArray(host::handleUpdateMessage(platform::byteSpan(call), *installer));
        });
        const PlatformChannel channel(PlatformMessenger::of(engine), channelName);

        PlatformReply reply =
            channel.invokeMethod(QStringLiteral("openInstaller"),
                                 QVariantMap{{QStringLiteral("path"), u"C:/Обновления/u.ZIP"_qs}});
        QVERIFY(reply.isSuccess());
        // The null value of a success reply reaches the app as an invalid QVariant.
        QVERIFY(!reply.value().isValid());
        reply = channel.invokeMethod(QStringLiteral("openInstaller"),
                                     QVariantMap{{QStringLiteral("path"), QStringLiteral("C:/setup.exe")}});
        QVERIFY(reply.isError());
        QCOMPARE(reply.errorCode(), QStringLiteral("open_failed"));
        QCOMPARE(reply.errorMessage(), QStringLiteral("Unable to open the Windows installer"));
        QVERIFY(channel.invokeMethod(QStringLiteral("openInstaller")).isError());
        // The list spans all three calls; the last one, without arguments, added nothing.
        QCOMPARE(installer->actions,
                 (QStringList{u"updater C:/Обновления/u.ZIP"_qs, "close", "open C:/setup.exe"}));
    }
};

QTEST_GUILESS_MAIN(TestUpdateCall)
#include "tst_update_call.moc"
