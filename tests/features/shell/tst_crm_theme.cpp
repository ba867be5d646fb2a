#include "ui/crm_theme.h"

#include <QFontDatabase>
#include <QtTest>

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

    void halfwayEveryRoleIsBetweenTheThemes()
    {
        CrmTheme theme;
        QList<QList<QColor>> seen;
        connect(&theme, &CrmTheme::colorsChanged, this, [&] {
            if (theme.darkness() > 0 && theme.darkness() < 1)
                seen << roles(theme.colors());
        });
        theme.setIsDark(true);
        QTRY_COMPARE(theme.darkness(), 1.0);
        if (seen.isEmpty())
            QSKIP("the machine skipped every frame of the fade");
        const QList<QColor> light = roles(CrmTheme::light().colors);
        const QList<QColor> dark = roles(CrmTheme::dark().colors);
        const QList<QColor> &middle = seen.first();
        for (int i = 0; i < middle.size(); ++i) {
            const auto between = [](float a, float b, float x) {
                return x >= qMin(a, b) - 1e-4f && x <= qMax(a, b) + 1e-4f;
            };
            QVERIFY2(between(light[i].redF(), dark[i].redF(), middle[i].redF()) &&
                         between(light[i].greenF(), dark[i].greenF(), middle[i].greenF()) &&
                         between(light[i].blueF(), dark[i].blueF(), middle[i].blueF()) &&
                         between(light[i].alphaF(), dark[i].alphaF(), middle[i].alphaF()),
                     qPrintable(QStringLiteral("role %1").arg(i)));
        }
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
