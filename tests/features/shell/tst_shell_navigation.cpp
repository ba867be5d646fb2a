/*
 * Calls the ShellNavigation functions with fixed inputs and compares the results with literal
 * values. The slots share no state, so each can run alone; one with a `_data` partner runs once
 * per row of its table.
 */
#include "features/shell/shell_navigation.h"

#include <QtTest>

#include <limits>

// The shell's rules without a window: layout choice, badge, bottom bar mapping, initials.
class TestShellNavigation : public QObject {
    Q_OBJECT

private slots:
    void layoutChoice_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("979") << 979.0 << false;
        // Rounding the width to a whole number first would turn 979.5 into 980 and wrongly choose
        // the wide layout.
        QTest::newRow("979.5") << 979.5 << false;
        QTest::newRow("980") << 980.0 << true;
        QTest::newRow("1920") << 1920.0 << true;
        // Every ordered comparison with NaN is false, so `width >= 980` gives the expected narrow
        // layout, while `!(width < 980)` would give the wide one.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true;
    }

    void layoutChoice()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QCOMPARE(ShellNavigation::isWide(width), wide);
    }

    void navigationListInOrder()
    {
        QStringList titles;
        for (const auto &section : ShellNavigation::navigation())
            titles << section.title;
        // The order counts as well as the titles, so adding, renaming or moving a section means
        // changing this list too.
        QCOMPARE(titles, QStringList({"Заказы", "Онлайн-запись", "Клиенты", "Кассы и платежи", "Склад",
                                      "Отчёты", "Таблицы", "Команда и филиалы", "Настройки"}));
    }

    void badgeFollowsTheSelection()
    {
        QCOMPARE(ShellNavigation::badgeFor(QStringLiteral("Клиенты"), QStringLiteral("Клиенты")),
                 QStringLiteral("12"));
        QCOMPARE(ShellNavigation::badgeFor(QStringLiteral("Заказы"), QStringLiteral("Клиенты")), QString());
        // Exact comparison: no badge for a title that only differs in case or spaces.
        QCOMPARE(ShellNavigation::badgeFor(QStringLiteral("Склад"), QStringLiteral("склад")), QString());
        QCOMPARE(ShellNavigation::badgeFor(QStringLiteral("Склад"), QStringLiteral("Склад ")), QString());
    }

    void mobileHighlight_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("index");
        QTest::newRow("Заказы") << "Заказы" << 0;
        QTest::newRow("Клиенты") << "Клиенты" << 1;
        QTest::newRow("Кассы и платежи") << "Кассы и платежи" << 2;
        QTest::newRow("Склад") << "Склад" << 3;
        QTest::newRow("Настройки") << "Настройки" << 4;
        // A section without a place of its own in the bottom bar shares index 4 with "Настройки",
        // so an index does not always lead back to the section it came from.
        QTest::newRow("Онлайн-запись") << "Онлайн-запись" << 4;
        QTest::newRow("Кассы (the label, not a section)") << "Кассы" << 4;
        QTest::newRow("unknown") << "Что-то ещё" << 4;
        QTest::newRow("empty") << "" << 4;
    }

    void mobileHighlight()
    {
        QFETCH(QString, section);
        QFETCH(int, index);
        QCOMPARE(ShellNavigation::mobileIndex(section), index);
    }

    void mobileTargets()
    {
        QStringList sections;
        // For these five indexes the mapping does go both ways: mobileHighlight() expects each
        // section returned here to give the same index again.
        for (int i = 0; i < 5; ++i)
            sections << ShellNavigation::mobileSection(i);
        QCOMPARE(sections, QStringList({"Заказы", "Клиенты", "Кассы и платежи", "Склад", "Настройки"}));
        // Index 5 is the first past the end and gives an empty title.
        QCOMPARE(ShellNavigation::mobileSection(5), QString());
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Runs of spaces and a tab count as one separator, and the third word adds no letter.
        QTest::newRow("three words, extra spaces everywhere") << "  анна   мария\t смирнова  "
                                                              << "АМ";
        QTest::newRow("one word") << "ольга"
                                  << "О";
        QTest::newRow("two words") << "Анна Смирнова"
                                   << "АС";
        QTest::newRow("empty") << ""
                               << "П";
        // Text made only of white space has no words, so it gets the same fallback letter as an
        // empty name.
        QTest::newRow("blank") << " \t\n "
                               << "П";
        // Splitting on the plain space alone would see one word here and give just "А".
        QTest::newRow("no-break space between words") << QStringLiteral("анна\u00A0смирнова") << "АС";
        QTest::newRow("Latin") << "john smith"
                               << "JS";
        QTest::newRow("digits stay") << "7 гномов"
                                     << "7Г";
        // The first letter takes two UTF-16 units, so taking a single QChar would cut it in half.
        QTest::newRow("outside the basic plane")
            << QStringLiteral("\U00010428x y") << QStringLiteral("\U00010400Y");
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(ShellNavigation::initials(name), initials);
    }
};

QTEST_GUILESS_MAIN(TestShellNavigation)
#include "tst_shell_navigation.moc"
