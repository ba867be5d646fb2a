#include "domain/order_status.h"
#include "ui/crm_theme.h"

#include <QSignalSpy>
#include <QtTest>

// The status badge roles of the theme: a status's colours follow the theme on screen, whatever
// the status.
class TestThemeRoles : public QObject {
    Q_OBJECT

private slots:
    void statusTone_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tone");

        QTest::newRow("new") << "new"
                             << "new";
        QTest::newRow("ready") << "ready"
                               << "ready";
        QTest::newRow("cancelled") << "cancelled"
                                   << "cancelled";
        // Codes the client does not know look like the quietest status.
        QTest::newRow("unknown") << "on_hold"
                                 << "cancelled";
        QTest::newRow("blank") << ""
                               << "cancelled";
        QTest::newRow("other case") << "READY"
                                    << "cancelled";
    }

    void statusTone()
    {
        QFETCH(QString, status);
        QFETCH(QString, tone);
        QCOMPARE(CrmTheme::statusTone(status), tone);
        // Every tone is a key of the colour maps, so a badge always finds its colours.
        CrmTheme theme;
        QVERIFY(theme.statusBackgrounds().contains(tone));
        QVERIFY(theme.statusTexts().contains(tone));
    }

    void statusColoursFollowTheTheme_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("lightBackground");
        QTest::addColumn<QColor>("lightText");
        QTest::addColumn<QColor>("darkBackground");
        QTest::addColumn<QColor>("darkText");

        QTest::newRow("new") << "new" << QColor(0xFEF3F2) << QColor(0xB42318) << QColor(0x3B2023)
                             << QColor(0xFFA39C);
        QTest::newRow("in progress") << "in_progress" << QColor(0xEFF8FF) << QColor(0x175CD3)
                                     << QColor(0x172F40) << QColor(0x84CAFF);
        QTest::newRow("ready") << "ready" << QColor(0xECFDF3) << QColor(0x027A48) << QColor(0x16372A)
                               << QColor(0x75E0A7);
        QTest::newRow("cancelled") << "cancelled" << QColor(0xF2F4F7) << QColor(0x667085) << QColor(0x2D2934)
                                   << QColor(0xC8C0CF);
    }

    void statusColoursFollowTheTheme()
    {
        QFETCH(QString, status);
        QFETCH(QColor, lightBackground);
        QFETCH(QColor, lightText);
        QFETCH(QColor, darkBackground);
        QFETCH(QColor, darkText);

        CrmTheme theme;
        theme.setTransitionDuration(0);
        QSignalSpy changed(&theme, &CrmTheme::colorsChanged);
        QCOMPARE(theme.statusBackgrounds().value(status).value<QColor>(), lightBackground);
        QCOMPARE(theme.statusTexts().value(status).value<QColor>(), lightText);
        theme.setIsDark(true);
        // The views bind to the maps: a switch must tell them.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(theme.statusBackgrounds().value(status).value<QColor>(), darkBackground);
        QCOMPARE(theme.statusTexts().value(status).value<QColor>(), darkText);
        theme.setIsDark(false);
        QCOMPARE(theme.statusBackgrounds().value(status).value<QColor>(), lightBackground);
    }

    // Each known status has its own pair; none is left out of the maps.
    void everyKnownStatusHasItsColours()
    {
        CrmTheme theme;
        for (const OrderStatus &status : orderStatuses) {
            const QString code = status.code.toString();
            QCOMPARE(theme.statusBackgrounds().value(code).value<QColor>(), QColor(status.lightBackground));
            QCOMPARE(theme.statusTexts().value(code).value<QColor>(), QColor(status.lightText));
        }
    }

    // Halfway through a switch a badge is halfway too, like every other themed colour.
    void statusColoursBlendDuringTheSwitch()
    {
        const auto [background, text] = CrmTheme::statusColors(u"new", 0.5);
        const auto mid = [](int from, int to, int value) {
            return qAbs((from + to) / 2.0 - value) <= 1;
        };
        QVERIFY(mid(0xFE, 0x3B, background.red()) && mid(0xF3, 0x20, background.green()) &&
                mid(0xF2, 0x23, background.blue()));
        QVERIFY(mid(0xB4, 0xFF, text.red()) && mid(0x23, 0xA3, text.green()) && mid(0x18, 0x9C, text.blue()));
        QCOMPARE(CrmTheme::statusColors(u"new", 0).first, QColor(0xFEF3F2));
        QCOMPARE(CrmTheme::statusColors(u"new", 1).second, QColor(0xFFA39C));
    }
};

QTEST_MAIN(TestThemeRoles)
#include "tst_theme_roles.moc"
