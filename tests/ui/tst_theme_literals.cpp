#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Why a line of QML breaks the theme, or an empty string when it does not.
//  - a "#rrggbb"-style colour: colours are CrmTheme roles;
//  - a text size given as a number: sizes come from the type scale;
//  - a spacing, margin, padding or radius given as a number other than 0: they come from the
//    spacing scale and the radii.
// A number after `*` or `/` is a proportion (`height / 2`), and one after a comparison is a
// breakpoint (`width >= 760 ? ...`); neither is a length of its own.
QString themeFault(const QString &line)
{
    static const QRegularExpression comment(QStringLiteral("^\\s*//"));
    if (comment.match(line).hasMatch())
        return {};
    static const QRegularExpression hexColour(QStringLiteral("[\"']#[0-9A-Fa-f]{3,8}[\"']"));
    if (hexColour.match(line).hasMatch())
        return QStringLiteral("a colour literal");
    static const QRegularExpression property(QStringLiteral(
        "^\\s*(?:readonly\\s+)?(?:property\\s+\\w+\\s+)?(?:[\\w.]*\\.)?(pixelSize|spacing|rowSpacing|"
        "columnSpacing|margins?|\\w*Margin|padding|\\w*Padding|radius)\\s*:\\s*(.*)$"));
    const QRegularExpressionMatch found = property.match(line);
    if (!found.hasMatch())
        return {};
    const QString name = found.captured(1);
    const QString value = found.captured(2);
    static const QRegularExpression number(QStringLiteral("(?<![\\w.])\\d+(?:\\.\\d+)?(?![\\w.])"));
    for (auto it = number.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch literal = it.next();
        if (literal.captured().toDouble() == 0)
            continue;
        const QString before = value.left(literal.capturedStart()).trimmed();
        static const QRegularExpression operand(QStringLiteral("(\\*|/|<|>|<=|>=|==|===|!=|!==)$"));
        if (operand.match(before).hasMatch())
            continue;
        return name == u"pixelSize" ? QStringLiteral("a literal text size")
                                    : QStringLiteral("a literal %1").arg(name);
    }
    return {};
}

// Lines that may keep a number, each with its reason. A line is named by its file (relative to
// app/src) and its text, trimmed.
struct Exception {
    const char *file;
    const char *text;
};
const Exception exceptions[] = {
    // The sidebar's entries sit 5 apart, a step its drawing was made with and off the scale;
    // moving them would shift every entry below the first.
    {"features/shell/CrmSidebar.qml", "spacing: 5"},
    // The hero's headline grows with its panel, from 30 to 50, beyond the type scale's sizes.
    {"features/auth/AuthHero.qml", "font.pixelSize: Math.max(30, Math.min(50, Math.floor(width / 9.4)))"},
};

bool excepted(const QString &file, const QString &line)
{
    for (const Exception &exception : exceptions)
        if (file == QLatin1String(exception.file) && line.trimmed() == QLatin1String(exception.text))
            return true;
    return false;
}

} // namespace

// Keeps colours, text sizes, spacings and radii of the views in CrmTheme: one place to change
// them, and no near-duplicate drifting apart in some corner.
class TestThemeLiterals : public QObject {
    Q_OBJECT

private slots:
    void detector_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("fault");

        QTest::newRow("hex colour") << "color: \"#7A1B5E\"" << true;
        QTest::newRow("short hex colour") << "border.color: \"#fff\"" << true;
        QTest::newRow("hex colour with alpha") << "color: cond ? CrmTheme.surface : \"#80000000\"" << true;
        QTest::newRow("named colour") << "color: \"transparent\"" << false;
        QTest::newRow("theme colour") << "color: CrmTheme.primary" << false;
        QTest::newRow("literal text size") << "font.pixelSize: 17" << true;
        QTest::newRow("literal text size in a choice")
            << "font.pixelSize: wide ? CrmTheme.textBody : 12" << true;
        QTest::newRow("type scale") << "font.pixelSize: CrmTheme.textTitle" << false;
        QTest::newRow("spacing") << "spacing: 12" << true;
        QTest::newRow("zero spacing") << "spacing: 0" << false;
        QTest::newRow("anchored margin") << "anchors.leftMargin: 24" << true;
        QTest::newRow("all margins") << "anchors.margins: 8" << true;
        QTest::newRow("negative margin") << "anchors.margins: -3" << true;
        QTest::newRow("layout margin") << "Layout.topMargin: -14" << true;
        QTest::newRow("padding") << "padding: 6" << true;
        QTest::newRow("side padding in a choice") << "rightPadding: wide ? CrmTheme.spacing8 : 5" << true;
        QTest::newRow("padding from a sum") << "leftPadding: CrmTheme.fieldPaddingHorizontal + 28" << true;
        QTest::newRow("radius") << "radius: 16" << true;
        QTest::newRow("radius as a proportion") << "radius: height / 2" << false;
        QTest::newRow("scaled token") << "implicitHeight: 2 * CrmTheme.spacing4" << false;
        QTest::newRow("breakpoint")
            << "readonly property real sidePadding: width >= 760 ? CrmTheme.spacing24 : CrmTheme.spacing12"
            << false;
        QTest::newRow("declared padding") << "property real padding: 7" << true;
        QTest::newRow("tokens") << "anchors.margins: CrmTheme.spacing16 + CrmTheme.hairline" << false;
        QTest::newRow("a width is a layout dimension") << "implicitWidth: 460" << false;
        QTest::newRow("letter spacing is not a gap") << "font.letterSpacing: 0.6" << false;
        QTest::newRow("comment") << QStringLiteral("// spacing: 12 before the change") << false;
    }

    void detector()
    {
        QFETCH(QString, line);
        QFETCH(bool, fault);
        QCOMPARE(!themeFault(line).isEmpty(), fault);
    }

    void viewsTakeTheirLooksFromTheTheme()
    {
        const QString root = QStringLiteral(VELMORA_APP_SOURCE_DIR);
        QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList faults;
        int scanned = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = QDir(root).relativeFilePath(path);
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
            ++scanned;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (int i = 0; i < lines.size(); ++i) {
                const QString fault = themeFault(lines[i]);
                if (!fault.isEmpty() && !excepted(relative, lines[i]))
                    faults << QStringLiteral("%1:%2: %3: %4")
                                  .arg(path)
                                  .arg(i + 1)
                                  .arg(fault, lines[i].trimmed());
            }
        }
        QVERIFY2(scanned > 0, qPrintable(QStringLiteral("no QML under ") + root));
        QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestThemeLiterals)
#include "tst_theme_literals.moc"
