#pragma once

// The sections of one page, each with its handlers, made from the registry when first needed.

#include "section.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <map>
#include <memory>

class WorkspaceSession;

class WorkspaceSections : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WorkspaceSession *page READ page WRITE setPage NOTIFY pageChanged)

public:
    explicit WorkspaceSections(QObject *parent = nullptr);
    ~WorkspaceSections() override;

    WorkspaceSession *page() const { return m_page; }
    void setPage(WorkspaceSession *page);

    // The page's instance of the registered section; null for none, or one with a screen of its
    // own.
    Section *section(SectionId::Id id);
    // The section's handlers, for tests and the screenshot scenes.
    Q_INVOKABLE QObject *handlers(SectionId::Id id);
    // The resource URL of the dialog of `kind`; empty when no section registered it.
    Q_INVOKABLE static QString dialogSource(DialogKind::Kind kind);

signals:
    void pageChanged();

private:
    QPointer<WorkspaceSession> m_page;
    std::map<SectionId::Id, std::unique_ptr<Section>> m_sections;
};
