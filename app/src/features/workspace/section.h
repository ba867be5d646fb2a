#pragma once

// A section of the workspace screen and the registry of all of them. Each section folder defines
// its section and registers it with one SectionRegistration; the shell's navigation, the section
// frame and the dialog router read the registry, so no file lists every section.

#include "domain/workspace.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/section_view.h"
#include "json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class WorkspaceSession;

// The stable names of the sections; their order is the sidebar's. The Russian title is display
// text and the page's selection, never a key in code.
class SectionId : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enum is used")

public:
    enum Id {
        Orders,
        Booking,
        Clients,
        Payments,
        Stock,
        Reports,
        Spreadsheets,
        Team,
        Settings,
    };
    Q_ENUM(Id)
};

// What a section is built from: a view of the page's workspace and side lists.
struct SectionInputs {
    const Workspace &workspace;
    const QList<json::Object> &appointments;
    const json::Object &team;
    // False for a read-only workspace and for a section built without its page: nothing is
    // pressable or tappable then.
    bool editable = false;
    bool isDark = false;
};

// One section of one page. It keeps its handlers; build() draws it, activate() runs what the row
// or action with an id does.
class Section {
public:
    virtual ~Section() = default;

    // The view with every row and action keyed: rows by their record's id where they carry one.
    SectionView build(const SectionInputs &inputs);
    // Runs the row or action of the last build with this id; nothing for an unknown id or one
    // without a handler.
    virtual void activate(const QString &id);
    // The section's handlers, for tests and the screenshot scenes; null when it has none.
    virtual QObject *handlers() { return nullptr; }

protected:
    virtual SectionView compose(const SectionInputs &inputs) = 0;

private:
    QHash<QString, std::function<void()>> m_handlersById;
};

// A section whose handlers are one object of type Handlers (a PageHandlers) acting on the page.
template<class Handlers>
class SectionWith : public Section {
public:
    explicit SectionWith(WorkspaceSession *page) { m_handlers.setPage(page); }
    QObject *handlers() override { return &m_handlers; }

protected:
    // The handler `method` as a row's or action's callback; empty when the section may not act.
    template<class... Args>
    std::function<void(std::decay_t<Args>...)> on(const SectionInputs &inputs,
                                                  void (Handlers::*method)(Args...))
    {
        if (!inputs.editable)
            return {};
        return [handlers = QPointer<Handlers>(&m_handlers), method](std::decay_t<Args>... args) {
            if (handlers)
                (handlers.data()->*method)(args...);
        };
    }

    Handlers m_handlers;
};

// A dialog a section opens: its kind and its QML file, relative to the app's folder
// ("src/features/workspace/stock/StockItemDialog.qml").
struct SectionDialog {
    DialogKind::Kind kind;
    QString file;
};

struct SectionEntry {
    SectionId::Id id;
    QString title;
    // An icon subject of CrmIcons.
    QString icon;
    // The label of its own place in the narrow window's bottom bar; empty: reached through "Ещё".
    QString mobileLabel;
    // Makes the section for a page; empty for a section with a screen of its own ("Заказы").
    std::function<std::unique_ptr<Section>(WorkspaceSession *page)> make;
    QList<SectionDialog> dialogs;
};

class SectionRegistry {
public:
    // Every entry in the order of their ids.
    static QList<const SectionEntry *> entries();
    static const SectionEntry *find(SectionId::Id id);
    static const SectionEntry *findByTitle(const QString &title);
    // The QML file of a dialog kind, as a resource URL; empty for a kind no section registered.
    static QString dialogSource(DialogKind::Kind kind);

    // Adds an entry; one with an id already taken replaces it (a test's own section).
    static void add(SectionEntry entry);
    // Takes an entry out again.
    static void remove(SectionId::Id id);
};

// Registers a section when the library loads: one line in the section's folder.
struct SectionRegistration {
    explicit SectionRegistration(SectionEntry entry) { SectionRegistry::add(std::move(entry)); }
};
