#include "stock_item_dialog_state.h"

#include "domain/identifiers.h"
#include "features/workspace/dialog_field_rules.h"
#include "features/workspace/dialog_host.h"
#include "stock_fields.h"

#include <array>

namespace {

struct ItemType {
    const char16_t *code;
    const char16_t *label;
};

constexpr std::array<ItemType, 3> itemTypes{
    {{u"part", u"Запчасть"}, {u"product", u"Товар"}, {u"consumable", u"Расходник"}}};

} // namespace

QStringList StockItemDialogState::typeLabels()
{
    QStringList labels;
    for (const ItemType &type : itemTypes)
        labels << QString::fromUtf16(type.label);
    return labels;
}

void StockItemDialogState::chooseType(int index)
{
    if (index < 0 || index >= int(itemTypes.size()) || index == m_typeIndex)
        return;
    m_typeIndex = index;
    emit typeChanged();
}

void StockItemDialogState::setText(QString &field, const QString &text)
{
    if (field == text)
        return;
    field = text;
    emit textsChanged();
}

bool StockItemDialogState::validate()
{
    m_nameError = dialogFieldError(m_name, 2, false);
    m_categoryError = dialogFieldError(m_category, 1, false);
    m_quantityError = stock::integerFieldError(m_quantity);
    m_reorderPointError = stock::integerFieldError(m_reorderPoint);
    m_costError = moneyFieldError(m_cost);
    m_priceError = moneyFieldError(m_price);
    emit errorsChanged();
    for (const QString *error : {&m_nameError, &m_categoryError, &m_quantityError, &m_reorderPointError,
                                 &m_costError, &m_priceError}) {
        if (!error->isEmpty())
            return false;
    }
    return true;
}

std::optional<json::Object> StockItemDialogState::buildItem(Instant now)
{
    if (!validate())
        return std::nullopt;
    return json::Object{{u"id", makeId(IdPrefix::catalog, idStamp(now))},
                        {u"sku", m_sku.trimmed()},
                        {u"barcode", u""},
                        {u"name", m_name.trimmed()},
                        {u"kind", QStringView(itemTypes[std::size_t(m_typeIndex)].code)},
                        {u"category", m_category.trimmed()},
                        {u"unit", u"шт."},
                        {u"location", u"Основной склад"},
                        {u"supplier", u""},
                        {u"quantity", *stock::parseWholeNumber(m_quantity)},
                        {u"reserved", 0},
                        {u"reorderPoint", *stock::parseWholeNumber(m_reorderPoint)},
                        {u"costKopecks", *moneyFieldKopecks(m_cost)},
                        {u"priceKopecks", *moneyFieldKopecks(m_price)},
                        {u"active", true}};
}

QVariant StockItemDialogState::item()
{
    const std::optional<json::Object> built = buildItem(currentInstant());
    return built ? DialogHost::wrap(*built) : QVariant();
}
