/*
 * Derives the sidebar and bottom bar from the section registry and translates between section
 * titles and bar positions. The lists are rebuilt on each call, and titles serve as the keys that
 * link them. The bottom bar ends with a catch-all entry, and the index mapping depends on that
 * entry staying last.
 */
#include "shell_navigation.h"

#include "features/workspace/section.h"
#include "ui/text_case.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <cmath>

QList<ShellNavigation::Section> ShellNavigation::navigation()
{
    QList<Section> sections;
    for (const SectionEntry *entry : SectionRegistry::entries())
        sections.append({entry->title, entry->icon});
    return sections;
}

QList<ShellNavigation::MobileDestination> ShellNavigation::mobileNavigation()
{
    QList<MobileDestination> destinations;
    for (const SectionEntry *entry : SectionRegistry::entries()) {
        // A section with no mobile label gets no button of its own; mobileIndex() then maps it to
        // the last entry.
        if (!entry->mobileLabel.isEmpty())
            destinations.append({entry->mobileLabel, entry->icon, entry->title});
    }
    // The last destination stands for every section without its own; it opens the settings.
    const SectionEntry *settings = SectionRegistry::find(SectionId::Settings);
    // If the settings section is not registered, the button remains but its section title is
    // empty.
    destinations.append(
        {QStringLiteral("Ещё"), QStringLiteral("moreHoriz"), settings ? settings->title : QString()});
    return destinations;
}

bool ShellNavigation::isWide(double width)
{
    // The limit itself is wide: 980 passes, 979.5 does not.
    return !std::isnan(width) && width >= wideMinimumWidth();
}

QString ShellNavigation::badgeFor(const QString &title, const QString &section)
{
    return title == section ? QStringLiteral("12") : QString();
}

// With four destinations, positions 0 to 2 are compared and 3 is the answer for everything else,
// unknown titles included.
int ShellNavigation::mobileIndex(const QString &section)
{
    const QList<MobileDestination> destinations = mobileNavigation();
    // The last destination stands for every section without its own.
    for (int i = 0; i < destinations.size() - 1; ++i) {
        if (destinations[i].section == section)
            return i;
    }
    // Never -1, because mobileNavigation() appends at least the catch-all entry.
    return int(destinations.size()) - 1;
}

// Not a full inverse of mobileIndex(): a section without its own button maps to the last index,
// which leads back to the settings. An index outside the bar gives an empty title.
QString ShellNavigation::mobileSection(int index)
{
    const QList<MobileDestination> destinations = mobileNavigation();
    if (index < 0 || index >= destinations.size())
        return {};
    return destinations[index].section;
}

QString ShellNavigation::initials(const QString &name)
{
    // Static, so the pattern is built once. The Unicode option lets \s match separators beyond
    // ASCII, such as a no-break space.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QStringList parts = name.trimmed().split(whitespace, Qt::SkipEmptyParts);
    QString result;
    // Words after the second are ignored: "ada king lovelace" gives "AK".
    for (int i = 0; i < parts.size() && i < 2; ++i)
        result += firstCharacterUpper(parts[i]);
    return result.isEmpty() ? QStringLiteral("П") : result;
}

// Repacks the sections as maps for QML; the key strings are what views read, so renaming one
// breaks them without a compile error.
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
