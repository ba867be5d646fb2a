#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

// The navigation rules of the shell: the section list, the layout choice, the badge, the bottom
// bar's mapping and the avatar's initials. Views ask; nothing here keeps state.
class ShellNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // [{title, icon}] in sidebar order; icon names a subject of CrmIcons.
    Q_PROPERTY(QVariantList sections READ sectionsForViews CONSTANT)
    // [{label, icon, section}] in bottom bar order.
    Q_PROPERTY(QVariantList mobileDestinations READ mobileDestinationsForViews CONSTANT)
    Q_PROPERTY(int wideMinimumWidth READ wideMinimumWidth CONSTANT)

public:
    struct Section {
        QString title;
        QString icon;
    };
    struct MobileDestination {
        QString label;
        QString icon;
        QString section;
    };

    using QObject::QObject;

    // Both read the section registry: every registered section, in the order of their ids.
    static QList<Section> navigation();
    static QList<MobileDestination> mobileNavigation();
    static int wideMinimumWidth() { return 980; }

    // Wide from 980 on; any width that is not a number counts as narrow.
    Q_INVOKABLE static bool isWide(double width);
    // "12" beside the selected entry, nothing elsewhere: a fixed text that follows the selection.
    Q_INVOKABLE static QString badgeFor(const QString &title, const QString &section);
    // The bottom bar highlights the section's own destination, or "Ещё" for any other section.
    Q_INVOKABLE static int mobileIndex(const QString &section);
    Q_INVOKABLE static QString mobileSection(int index);
    // Up to two upper-cased first letters of the first words, or "П" for a blank name.
    Q_INVOKABLE static QString initials(const QString &name);

    static QVariantList sectionsForViews();
    static QVariantList mobileDestinationsForViews();
};
