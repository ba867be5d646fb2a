#pragma once

#include "domain/date_time.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <optional>

// The working state of "Новая складская позиция": the texts of its fields, the chosen type, each
// field's message after a check, and the catalog item it closes with.
class StockItemDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY textsChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY textsChanged)
    Q_PROPERTY(QString sku READ sku WRITE setSku NOTIFY textsChanged)
    Q_PROPERTY(QString quantity READ quantity WRITE setQuantity NOTIFY textsChanged)
    Q_PROPERTY(QString reorderPoint READ reorderPoint WRITE setReorderPoint NOTIFY textsChanged)
    Q_PROPERTY(QString cost READ cost WRITE setCost NOTIFY textsChanged)
    Q_PROPERTY(QString price READ price WRITE setPrice NOTIFY textsChanged)
    // "Запчасть", "Товар", "Расходник".
    Q_PROPERTY(QStringList typeLabels READ typeLabels CONSTANT)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE chooseType NOTIFY typeChanged)

    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    Q_PROPERTY(QString categoryError READ categoryError NOTIFY errorsChanged)
    Q_PROPERTY(QString quantityError READ quantityError NOTIFY errorsChanged)
    Q_PROPERTY(QString reorderPointError READ reorderPointError NOTIFY errorsChanged)
    Q_PROPERTY(QString costError READ costError NOTIFY errorsChanged)
    Q_PROPERTY(QString priceError READ priceError NOTIFY errorsChanged)

public:
    using QObject::QObject;

    QString name() const { return m_name; }
    void setName(const QString &text) { setText(m_name, text); }
    QString category() const { return m_category; }
    void setCategory(const QString &text) { setText(m_category, text); }
    QString sku() const { return m_sku; }
    void setSku(const QString &text) { setText(m_sku, text); }
    QString quantity() const { return m_quantity; }
    void setQuantity(const QString &text) { setText(m_quantity, text); }
    QString reorderPoint() const { return m_reorderPoint; }
    void setReorderPoint(const QString &text) { setText(m_reorderPoint, text); }
    QString cost() const { return m_cost; }
    void setCost(const QString &text) { setText(m_cost, text); }
    QString price() const { return m_price; }
    void setPrice(const QString &text) { setText(m_price, text); }
    static QStringList typeLabels();
    int typeIndex() const { return m_typeIndex; }
    // A drop-down entry; any other index keeps the current type.
    void chooseType(int index);

    QString nameError() const { return m_nameError; }
    QString categoryError() const { return m_categoryError; }
    QString quantityError() const { return m_quantityError; }
    QString reorderPointError() const { return m_reorderPointError; }
    QString costError() const { return m_costError; }
    QString priceError() const { return m_priceError; }

    // Checks every field, so that each shows its own message; true when all pass.
    Q_INVOKABLE bool validate();
    // The new item, stamped now, wrapped for the router; undefined while a field is invalid.
    Q_INVOKABLE QVariant item();
    // The item with its id from `now`; nothing while a field is invalid.
    std::optional<json::Object> buildItem(Instant now);

signals:
    void textsChanged();
    void typeChanged();
    void errorsChanged();

private:
    void setText(QString &field, const QString &text);

    QString m_name;
    QString m_category = QStringLiteral("Запчасти");
    QString m_sku;
    QString m_quantity = QStringLiteral("0");
    QString m_reorderPoint = QStringLiteral("0");
    QString m_cost = QStringLiteral("0");
    QString m_price = QStringLiteral("0");
    int m_typeIndex = 0;

    QString m_nameError;
    QString m_categoryError;
    QString m_quantityError;
    QString m_reorderPointError;
    QString m_costError;
    QString m_priceError;
};
