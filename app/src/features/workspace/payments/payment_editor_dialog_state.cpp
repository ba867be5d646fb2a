/*
 * Keeps the fields of a payment being entered and builds the payment record from them. makeInputs
 * packs the cashboxes, a short form of the orders and the user name; readInputs unpacks them into
 * the drop-down models and then defines the fields. Drop-down fields hold indexes, not values, so
 * the label lists, the code tables and m_orderNumbers must keep matching positions. paymentAt
 * turns the indexes back into codes, a cashbox name and an order number, and gives nothing while a
 * required field fails.
 */
#include "payment_editor_dialog_state.h"

#include "domain/identifiers.h"
#include "features/workspace/dialog_field_rules.h"
#include "payments_section.h"

#include <array>

namespace {

struct Choice {
    QStringView label;
    QStringView code;
};

// The position in each table is what the field stores, and entry 0 is the initial choice.
// Reordering changes the default; the label is shown and the code is written to the payment.
constexpr std::array<Choice, 2> directions{{{u"Приход", u"income"}, {u"Расход", u"expense"}}};
constexpr std::array<Choice, 4> methods{{{u"Наличные", u"cash"},
                                         {u"Карта", u"card"},
                                         {u"Банковский перевод", u"bank_transfer"},
                                         {u"QR-код", u"qr"}}};

template<std::size_t N>
QStringList labelsOf(const std::array<Choice, N> &choices)
{
    QStringList labels;
    for (const Choice &choice : choices)
        labels << choice.label.toString();
    return labels;
}

} // namespace

int PaymentChoicesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: an entry has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_labels.size());
}

QVariant PaymentChoicesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == LabelRole)
        return m_labels[index.row()];
    return {};
}

QHash<int, QByteArray> PaymentChoicesModel::roleNames() const
{
    return {{LabelRole, "label"}};
}

// Replaces the list as a removal followed by an insertion, so attached views are told of both.
// Either step is skipped when its list is empty, because the last row would then be -1, an invalid
// range for the begin calls.
void PaymentChoicesModel::setLabels(QStringList labels)
{
    if (!m_labels.isEmpty()) {
        beginRemoveRows({}, 0, int(m_labels.size()) - 1);
        m_labels.clear();
        endRemoveRows();
    }
    if (!labels.isEmpty()) {
        beginInsertRows({}, 0, int(labels.size()) - 1);
        m_labels = std::move(labels);
        endInsertRows();
    }
    emit countChanged();
}

// Only the number and client name of each order go to the dialog, which is all its labels need.
json::Object PaymentEditorDialogState::makeInputs(const json::Array &cashboxes, const QList<Order> &orders,
                                                  const QString &userName)
{
    json::ArrayBuilder choices(orders.size());
    for (const Order &order : orders)
        choices.append(json::Object{{u"number", order.number()}, {u"clientName", order.clientName()}});
    return json::Object{{u"cashboxes", cashboxes}, {u"orders", choices.build()}, {u"userName", userName}};
}

void PaymentEditorDialogState::readInputs(const json::Object &inputs)
{
    m_userName = inputs.get(u"userName").toString();

    QStringList cashboxNames;
    for (const json::Value &cashbox : inputs.get(u"cashboxes").toArray()) {
        const json::Value &name = cashbox.toObject().get(u"name");
        // Entries without a text name are left out, so an index counts the offered names and not
        // the positions in the input array. Nothing is lost by that, as the payment stores the
        // name.
        if (name.isString())
            cashboxNames << name.toString();
    }
    m_cashboxes.setLabels(std::move(cashboxNames));

    const json::Array orders = inputs.get(u"orders").toArray();
    QStringList orderLabels{noOrderLabel};
    orderLabels.reserve(orders.size() + 1);
    m_orderNumbers.clear();
    m_orderNumbers.reserve(orders.size());
    for (const json::Value &order : orders) {
        const json::Object fields = order.toObject();
        // Skipped before either list grows, so label i keeps belonging to m_orderNumbers[i - 1];
        // label 0 is the "no order" entry.
        if (!fields.get(u"number").isInt())
            continue;
        const qint64 number = fields.get(u"number").toInt();
        m_orderNumbers << number;
        // One allocation per label: a workspace may list a hundred thousand orders.
        const QString digits = QString::number(number);
        const QStringView clientName = fields.get(u"clientName").toStringView();
        QString label;
        // The 3 covers "№", ":" and the space. Number 1042 and client "Анна" need 4 + 4 + 3 = 11
        // characters, as in "№1042: Анна".
        label.reserve(digits.size() + clientName.size() + 3);
        label.append(u'№').append(digits).append(u": ").append(clientName);
        orderLabels.append(std::move(label));
    }
    m_orders.setLabels(std::move(orderLabels));

    // In the order of the view; the choices are entries of their drop-downs.
    defineField(directionKey, 0);
    defineField(amountKey, QString(), amountRule());
    // With no cashbox to offer the index is -1; cashbox() then returns a null string and paymentAt
    // yields no payment. The models must be filled before this line, since it reads their row
    // count.
    defineField(cashboxKey, m_cashboxes.rowCount() > 0 ? 0 : -1);
    defineField(methodKey, 0);
    defineField(basisKey, QString(), requiredTextRule(2));
    defineField(orderKey, 0);
    // Sent once, after all fields are defined, so listeners that read the choices find a complete
    // set.
    emit choiceChanged();
}

QStringList PaymentEditorDialogState::directionLabels()
{
    return labelsOf(directions);
}

QStringList PaymentEditorDialogState::methodLabels()
{
    return labelsOf(methods);
}

void PaymentEditorDialogState::choose(const QString &key, int index, int count)
{
    // Drops an index outside the list and a repeat of the current choice, so choiceChanged is sent
    // only for a real change. With 4 methods, 0 to 3 are accepted and 4 or -1 is ignored.
    if (index < 0 || index >= count || value(key).toInt() == index)
        return;
    resetValue(key, index);
    emit choiceChanged();
}

void PaymentEditorDialogState::chooseDirection(int index)
{
    choose(directionKey, index, int(directions.size()));
}

void PaymentEditorDialogState::chooseMethod(int index)
{
    choose(methodKey, index, int(methods.size()));
}

void PaymentEditorDialogState::chooseCashbox(int index)
{
    choose(cashboxKey, index, m_cashboxes.rowCount());
}

void PaymentEditorDialogState::chooseOrder(int index)
{
    choose(orderKey, index, m_orders.rowCount());
}

QString PaymentEditorDialogState::direction() const
{
    // No range check of its own: it relies on the field starting at 0 and on choose() keeping the
    // index within the table.
    return directions[std::size_t(directionIndex())].code.toString();
}

QString PaymentEditorDialogState::method() const
{
    return methods[std::size_t(methodIndex())].code.toString();
}

QString PaymentEditorDialogState::cashbox() const
{
    const int index = cashboxIndex();
    // Unlike the direction and the method, this index may be -1, so it is checked before use.
    return index < 0 || index >= m_cashboxes.rowCount() ? QString() : m_cashboxes.labels()[index];
}

std::optional<qint64> PaymentEditorDialogState::orderNumber() const
{
    const int index = orderIndex();
    // Index 0 is the "no order" label, so the numbers are shifted by one: index 1 reads
    // m_orderNumbers[0], and an index equal to the size reads the last number.
    if (index <= 0 || index > m_orderNumbers.size())
        return std::nullopt;
    return m_orderNumbers[index - 1];
}

std::optional<json::Object> PaymentEditorDialogState::paymentAt(Instant now) const
{
    const QString basis = text(basisKey);
    const std::optional<qint64> kopecks = dialogAmountKopecks(text(amountKey));
    // The amount must parse, the basis must pass the same minimum of 2 as its field rule, and a
    // cashbox must be chosen. The order is optional and does not block the payment.
    if (!kopecks || !dialogFieldError(basis, 2, false).isEmpty() || cashbox().isNull())
        return std::nullopt;
    json::ObjectBuilder payment;
    // The id and the time of the payment come from the same `now`, so they refer to one instant.
    payment.insert(u"id", makeId(IdPrefix::payment, idStamp(now)));
    payment.insert(u"occurredAt", formatIsoTimestamp(now));
    payment.insert(u"amountKopecks", *kopecks);
    payment.insert(u"direction", direction());
    payment.insert(u"method", method());
    payment.insert(u"cashbox", cashbox());
    payment.insert(u"basis", basis.trimmed());
    payment.insert(u"counterparty", u"");
    // Left out entirely when no order is chosen.
    if (const std::optional<qint64> number = orderNumber())
        payment.insert(u"orderNumber", *number);
    // The name received with the inputs, not a field the user can edit here.
    payment.insert(u"employee", m_userName);
    payment.insert(u"comment", u"");
    return payment.build();
}

std::optional<json::Value> PaymentEditorDialogState::buildAnswer() const
{
    const std::optional<json::Object> payment = paymentAt(currentInstant());
    return payment ? std::optional<json::Value>(*payment) : std::nullopt;
}
