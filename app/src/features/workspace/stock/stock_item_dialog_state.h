#pragma once

#include "domain/date_time.h"
#include "features/workspace/form_state.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <optional>

// The working state of "Новая складская позиция": its texts and the chosen type with their rules,
// and the catalog item it answers with.
class StockItemDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    // "Запчасть", "Товар", "Расходник".
    Q_PROPERTY(QStringList typeLabels READ typeLabels CONSTANT)
    Q_PROPERTY(int typeIndex READ typeIndex NOTIFY typeChanged)

public:
    using FormState::FormState;

    static inline const QString nameKey = QStringLiteral("name");
    static inline const QString categoryKey = QStringLiteral("category");
    static inline const QString typeKey = QStringLiteral("type");
    static inline const QString skuKey = QStringLiteral("sku");
    static inline const QString quantityKey = QStringLiteral("quantity");
    static inline const QString reorderPointKey = QStringLiteral("reorderPoint");
    static inline const QString costKey = QStringLiteral("cost");
    static inline const QString priceKey = QStringLiteral("price");

    static QStringList typeLabels();
    int typeIndex() const { return value(typeKey).toInt(); }
    // A drop-down entry; any other index keeps the current type.
    Q_INVOKABLE void chooseType(int index);

    // The item for the fields as they stand, its id from `now`; nothing while a field fails its
    // check.
    std::optional<json::Object> itemAt(Instant now) const;

signals:
    void typeChanged();

protected:
    void readInputs(const json::Object &inputs) override;
    std::optional<json::Value> buildAnswer() const override;
};
