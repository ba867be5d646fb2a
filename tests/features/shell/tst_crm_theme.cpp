#include "ui/crm_theme.h"

#include <QAnimationDriver>
#include <QFontDatabase>
#include <QVariantAnimation>
#include <QtTest>

namespace {

// The clock of every animation of the process, moved by hand: while it is installed, an animation
// advances only by runTo, never by the wall clock, so a loaded machine cannot skip a frame. An
// endless animation of its own keeps it running from the start, so that it never starts again
// from the wall clock when the animations it drives stop and start.
class ManualAnimationClock : public QAnimationDriver {
public:
    ManualAnimationClock()
    {
        install();
        m_keepRunning.setStartValue(0.0);
        m_keepRunning.setEndValue(1.0);
        m_keepRunning.setDuration(1000);
        m_keepRunning.setLoopCount(-1);
        m_keepRunning.start();
        runTo(0);
    }
    ~ManualAnimationClock() override
    {
        m_keepRunning.stop();
        uninstall();
    }

    // Lets the animations started since the last call join, then moves the clock to
    // `milliseconds` after it was made: each running animation moves on by the difference.
    void runTo(qint64 milliseconds)
    {
        // An animation joins the clock in two queued steps; only those calls run, no timer.
        for (int step = 0; step < 3; ++step)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        m_elapsed = milliseconds;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
    QVariantAnimation m_keepRunning;
};

} // namespace

// The two themes: their colour roles, the shapes they share, the context colours, and the
// switch that moves every role at once.
class TestCrmTheme : public QObject {
    Q_OBJECT

private:
    static QColor rgba(QRgb rgb, qreal opacity = 1.0)
    {
        QColor color = QColor::fromRgb(rgb);
        color.setAlphaF(opacity);
        return color;
    }

    static QList<QColor> roles(const CrmColorScheme &c)
    {
        return {c.primary,
                c.onPrimary,
                c.secondary,
                c.onSecondary,
                c.error,
                c.onError,
                c.surface,
                c.onSurface,
                c.onSurfaceVariant,
                c.primaryContainer,
                c.onPrimaryContainer,
                c.secondaryContainer,
                c.onSecondaryContainer,
                c.errorContainer,
                c.onErrorContainer,
                c.outline,
                c.outlineVariant,
                c.shadow,
                c.scrim,
                c.inverseSurface,
                c.onInverseSurface,
                c.inversePrimary,
                c.surfaceTint,
                c.background,
                c.chipBackground};
    }

    // Every role of `colors` is `t` of the way from the light theme to the dark one, to 16-bit
    // colour precision.
    static void expectBlend(const CrmColorScheme &colors, qreal t)
    {
        const QList<QColor> light = roles(CrmTheme::light().colors);
        const QList<QColor> dark = roles(CrmTheme::dark().colors);
        const QList<QColor> actual = roles(colors);
        for (int i = 0; i < actual.size(); ++i) {
            const auto near = [t](float from, float to, float x) {
                return qAbs(from + (to - from) * float(t) - x) <= 1.0f / 65535;
            };
            QVERIFY2(
                near(light[i].redF(), dark[i].redF(), actual[i].redF()) &&
                    near(light[i].greenF(), dark[i].greenF(), actual[i].greenF()) &&
                    near(light[i].blueF(), dark[i].blueF(), actual[i].blueF()) &&
                    near(light[i].alphaF(), dark[i].alphaF(), actual[i].alphaF()),
                qPrintable(
                    QStringLiteral("role %1 at %2: %3").arg(i).arg(t).arg(actual[i].name(QColor::HexArgb))));
        }
    }

private slots:
    void colourRoles_data()
    {
        QTest::addColumn<QColor>("actual");
        QTest::addColumn<QColor>("expected");
        const CrmColorScheme light = CrmTheme::light().colors;
        const CrmColorScheme dark = CrmTheme::dark().colors;
        QTest::newRow("light primary") << light.primary << rgba(0x7A1B5E);
        QTest::newRow("dark primary") << dark.primary << rgba(0xDD82C0);
        QTest::newRow("light error") << light.error << rgba(0xD92D20);
        QTest::newRow("dark error") << dark.error << rgba(0xFF776D);
        QTest::newRow("dark surface") << dark.surface << rgba(0x1B1821);
        QTest::newRow("light on surface") << light.onSurface << rgba(0x1A1525);
        QTest::newRow("light primary container") << light.primaryContainer << rgba(0x9B2D7A, 0.09);
        QTest::newRow("dark primary container") << dark.primaryContainer << rgba(0xDD82C0, 0.13);
        QTest::newRow("dark error container") << dark.errorContainer << rgba(0xFF776D, 0.12);
        QTest::newRow("light outline") << light.outline << rgba(0x3D2E4C, 0.10);
        QTest::newRow("dark outline variant") << dark.outlineVariant << rgba(0xF4E8F8, 0.09);
        QTest::newRow("light inverse primary") << light.inversePrimary << rgba(0xDD82C0);
        QTest::newRow("dark on inverse surface") << dark.onInverseSurface << rgba(0x1B1821);
        QTest::newRow("surface tint") << light.surfaceTint << QColor(Qt::transparent);
        QTest::newRow("light background") << light.background << QColor(Qt::white);
        QTest::newRow("dark background") << dark.background << rgba(0x100E15);
        QTest::newRow("light chips") << light.chipBackground << rgba(0xF6F6F7);
        QTest::newRow("dark chips") << dark.chipBackground << rgba(0x25212D);
    }

    void colourRoles()
    {
        QFETCH(QColor, actual);
        QFETCH(QColor, expected);
        QCOMPARE(actual.rgba(), expected.rgba());
    }

    void bothThemesShareEveryShape()
    {
        QCOMPARE(CrmTheme::light().shapes, CrmTheme::dark().shapes);
        const CrmShapes shapes = CrmTheme::light().shapes;
        QCOMPARE(shapes.fontFamily, QStringLiteral("Roboto"));
        QCOMPARE(shapes.cardRadius, 10);
        QCOMPARE(shapes.fieldRadius, 9);
        QCOMPARE(shapes.buttonRadius, 7);
        QCOMPARE(shapes.chipRadius, 7);
        QVERIFY(!CrmTheme::light().colors.dark);
        QVERIFY(CrmTheme::dark().colors.dark);
    }

    void contextColours()
    {
        CrmTheme theme;
        theme.setTransitionDuration(0);
        CrmContextColors context(&theme);
        QVERIFY(!context.isDark());
        QCOMPARE(context.crmSoftSurface(), theme.secondaryContainer());
        QCOMPARE(context.crmSoftSurface().rgba(), rgba(0xF6F6F7).rgba());
        QCOMPARE(context.crmMuted().rgba(), rgba(0x8A839A).rgba());
        theme.setIsDark(true);
        QVERIFY(context.isDark());
        QCOMPARE(context.crmSoftSurface(), theme.secondaryContainer());
        QCOMPARE(context.crmSoftSurface().rgba(), rgba(0x25212D).rgba());
        QCOMPARE(context.crmMuted().rgba(), rgba(0x8D8495).rgba());
    }

    void switchMovesEveryRoleTogether()
    {
        CrmTheme theme;
        QSignalSpy changes(&theme, &CrmTheme::colorsChanged);
        QCOMPARE(theme.colors(), CrmTheme::light().colors);
        theme.setIsDark(true);
        QVERIFY(theme.isDark());
        // The colours fade rather than jump...
        QCOMPARE(theme.darkness(), 0.0);
        QTRY_COMPARE(theme.darkness(), 1.0);
        QVERIFY(changes.count() > 1);
        // ...and arrive at the dark theme in every role.
        QCOMPARE(theme.colors(), CrmTheme::dark().colors);
        const QString fontBefore = theme.fontFamily();
        const int radiusBefore = theme.cardRadius();
        theme.setIsDark(false);
        QTRY_COMPARE(theme.colors(), CrmTheme::light().colors);
        QCOMPARE(theme.fontFamily(), fontBefore);
        QCOMPARE(theme.cardRadius(), radiusBefore);
    }

    // The fade, driven by an animation clock that moves only when the test says: a quarter of
    // the way and halfway every role is that share of the way from one theme to the other, the
    // roles that do not blend flip at the middle, and the end is the other theme exactly. A switch
    // back halfway turns from where the colours are, over half the time.
    void fadeFollowsTheAnimationClock_data()
    {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<qreal>("darkness");
        QTest::newRow("start") << 0 << 0.0;
        QTest::newRow("a quarter") << 50 << 0.25;
        QTest::newRow("halfway") << 100 << 0.5;
        QTest::newRow("three quarters") << 150 << 0.75;
        QTest::newRow("end") << 200 << 1.0;
        QTest::newRow("past the end") << 260 << 1.0;
    }
    void fadeFollowsTheAnimationClock()
    {
        QFETCH(int, elapsed);
        QFETCH(qreal, darkness);
        ManualAnimationClock clock;
        CrmTheme theme;
        QCOMPARE(theme.transitionDuration(), 200);
        theme.setIsDark(true);
        clock.runTo(elapsed);
        QCOMPARE(theme.darkness(), darkness);
        expectBlend(theme.colors(), darkness);
        if (QTest::currentTestFailed())
            return;
        // The flag of the scheme, which cannot blend, is the nearer theme's.
        QCOMPARE(theme.colors().dark, darkness >= 0.5);
        if (darkness == 1.0)
            QCOMPARE(theme.colors(), CrmTheme::dark().colors);
    }

    void halfwayTheSwitchBackTurnsFromWhereTheColoursAre()
    {
        ManualAnimationClock clock;
        CrmTheme theme;
        theme.setIsDark(true);
        clock.runTo(100);
        QCOMPARE(theme.darkness(), 0.5);
        const CrmColorScheme middle = theme.colors();
        theme.setIsDark(false);
        QVERIFY(!theme.isDark());
        // Nothing jumps when the direction turns.
        QCOMPARE(theme.darkness(), 0.5);
        QCOMPARE(theme.colors(), middle);
        // Half the way back takes half the time.
        clock.runTo(150);
        QCOMPARE(theme.darkness(), 0.25);
        // Wherever the fade is, every role follows it.
        expectBlend(theme.colors(), theme.darkness());
        clock.runTo(200);
        QCOMPARE(theme.darkness(), 0.0);
        QCOMPARE(theme.colors(), CrmTheme::light().colors);
        // Done: time going on changes nothing.
        QSignalSpy changes(&theme, &CrmTheme::colorsChanged);
        clock.runTo(400);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(theme.colors(), CrmTheme::light().colors);
    }

    // Halfway between the light and the dark primary, spelled out: #7A1B5E and #DD82C0 meet at
    // (171.5, 78.5, 143) of 255.
    void halfwayPrimaryIsTheMeanOfBothThemes()
    {
        ManualAnimationClock clock;
        CrmTheme theme;
        theme.setIsDark(true);
        clock.runTo(100);
        const QColor primary = theme.primary();
        const auto near = [](float actual, double expected) {
            return qAbs(actual - expected) <= 1.0 / 65535;
        };
        QVERIFY2(near(primary.redF(), 171.5 / 255) && near(primary.greenF(), 78.5 / 255) &&
                     near(primary.blueF(), 143.0 / 255) && primary.alphaF() == 1.0f,
                 qPrintable(primary.name(QColor::HexArgb)));
    }

    void fontsAreBundled()
    {
        CrmTheme::registerFonts();
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Roboto")));
        QVERIFY(QFontDatabase::families().contains(CrmTheme::iconFontFamily()));
        QVERIFY(QFile::exists(QStringLiteral(":/Velmora/assets/fonts/Roboto-Regular.ttf")));
        QVERIFY(QFile::exists(QStringLiteral(":/Velmora/assets/fonts/MaterialIcons-Regular.ttf")));
        QImage brand(QStringLiteral(":/Velmora/assets/brand/brand-mark.png"));
        QVERIFY(!brand.isNull());
        QCOMPARE(brand.size(), QSize(256, 256));
        QVERIFY(brand.hasAlphaChannel());
    }
};

QTEST_MAIN(TestCrmTheme)
#include "tst_crm_theme.moc"
