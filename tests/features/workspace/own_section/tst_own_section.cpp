// A section defined here and nowhere else: registered with one line, it appears in the real
// shell's sidebar, gets its page, and a tap on its row reaches its own handler by the row's id.

#include "features/workspace/section.h"
#include "json.h"
#include "quick_engine.h"
#include "views_fixture.h"

#include <QQmlEngine>
#include <QtQuickTest>

namespace {

const QString ownTitle = QStringLiteral("Гарантийные случаи");
const auto ownId = SectionId::Id(100);

QStringList g_activated;

// Two records; the second comes first on the card, so that a row's place and its id differ.
class WarrantySection final : public Section {
protected:
    SectionView compose(const SectionInputs &inputs) override
    {
        SectionView view;
        view.icon = QStringLiteral("badge");
        view.subtitle = QStringLiteral("Раздел из теста");
        view.emptyText = QStringLiteral("Нет случаев");
        const auto record = [&inputs](const QString &id) -> std::function<void()> {
            if (!inputs.editable)
                return {};
            return [id] {
                g_activated.append(id);
            };
        };
        view.rows = {{QStringLiteral("Случай 9"), QStringLiteral("Дисплей"), QStringLiteral("badge"),
                      record(QStringLiteral("case-9")), QStringLiteral("case-9")},
                     {QStringLiteral("Случай 7"), QStringLiteral("Батарея"), QStringLiteral("badge"),
                      record(QStringLiteral("case-7")), QStringLiteral("case-7")}};
        view.actions = {
            {QStringLiteral("Новый случай"), QStringLiteral("addBox"), record(QStringLiteral("new"))}};
        return view;
    }
};

} // namespace

class OwnSectionFixture : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE CrmApi *serve()
    {
        return m_served.add(views::workspaceServer(json::Object{{u"orders", json::Array()}}), this);
    }
    Q_INVOKABLE QStringList activated() const { return g_activated; }
    Q_INVOKABLE void clearActivated() { g_activated.clear(); }

private:
    views::ServedWorkspaces m_served;
};

class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
    {
        SectionRegistry::add({ownId,
                              ownTitle,
                              QStringLiteral("badge"),
                              {},
                              [](WorkspaceSession *) { return std::make_unique<WarrantySection>(); },
                              {}});
    }
    ~Setup() override { SectionRegistry::remove(ownId); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { prepareQuickEngine(engine, &m_fixture); }

private:
    OwnSectionFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(own_section, Setup)
#include "tst_own_section.moc"
