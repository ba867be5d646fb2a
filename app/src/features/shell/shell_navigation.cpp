#include "shell_navigation.h"

#include "ui/text_case.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <cmath>

const QList<ShellNavigation::Section> &ShellNavigation::navigation()
{
    static const QList<Section> sections = {
        {QStringLiteral("Заказы"), QStringLiteral("clipboard")},
        {QStringLiteral("Онлайн-запись"), QStringLiteral("calendar")},
        {QStringLiteral("Клиенты"), QStringLiteral("addressBook")},
        {QStringLiteral("Кассы и платежи"), QStringLiteral("paymentCard")},
        {QStringLiteral("Склад"), QStringLiteral("storageBox")},
        {QStringLiteral("Отчёты"), QStringLiteral("barChart")},
        {QStringLiteral("Таблицы"), QStringLiteral("table")},
        {QStringLiteral("Команда и филиалы"), QStringLiteral("group")},
        {QStringLiteral("Настройки"), QStringLiteral("gear")},
    };
    return sections;
}

const QList<ShellNavigation::MobileDestination> &ShellNavigation::mobileNavigation()
{
    static const QList<MobileDestination> destinations = {
        {QStringLiteral("Заказы"), QStringLiteral("clipboard"), QStringLiteral("Заказы")},
        {QStringLiteral("Клиенты"), QStringLiteral("addressBook"), QStringLiteral("Клиенты")},
        {QStringLiteral("Кассы"), QStringLiteral("paymentCard"), QStringLiteral("Кассы и платежи")},
        {QStringLiteral("Склад"), QStringLiteral("storageBox"), QStringLiteral("Склад")},
        {QStringLiteral("Ещё"), QStringLiteral("moreHoriz"), QStringLiteral("Настройки")},
    };
    return destinations;
}

bool ShellNavigation::isWide(double width)
{
    return !std::isnan(width) && width >= wideMinimumWidth();
}

QString ShellNavigation::badgeFor(const QString &title, const QString &section)
{
    return title == section ? QStringLiteral("12") : QString();
}

int ShellNavigation::mobileIndex(const QString &section)
{
    const auto &destinations = mobileNavigation();
    // The last destination stands for every section without its own.
    for (int i = 0; i < destinations.size() - 1; ++i) {
        if (destinations[i].section == section)
            return i;
    }
    return int(destinations.size()) - 1;
}

QString ShellNavigation::mobileSection(int index)
{
    const auto &destinations = mobileNavigation();
    if (index < 0 || index >= destinations.size())
        return {};
    return destinations[index].section;
}

QString ShellNavigation::initials(const QString &name)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QStringList parts = name.trimmed().split(whitespace, Qt::SkipEmptyParts);
    QString result;
    for (int i = 0; i < parts.size() && i < 2; ++i)
        result += firstCharacterUpper(parts[i]);
    return result.isEmpty() ? QStringLiteral("П") : result;
}

QVariantList ShellNavigation::sectionsForViews()
{
    QVariantList list;
    for (const auto &section : navigation())
        list.append(
            QVariantMap{{QStringLiteral("title"), section.title}, {QStringLiteral("icon"), section.icon}});
    return list;
}

QVariantList ShellNavigation::mobileDestinationsForViews()
{
    QVariantList list;
    for (const auto &destination : mobileNavigation())
        list.append(QVariantMap{{QStringLiteral("label"), destination.label},
                                {QStringLiteral("icon"), destination.icon},
                                {QStringLiteral("section"), destination.section}});
    return list;
}
