#include "booking_settings_models.h"

#include "booking_settings.h"
#include "domain/money.h"
#include "features/workspace/dialog_field_rules.h"

#include <QHash>

namespace {

QString positionKey(qsizetype position)
{
    return QStringLiteral("#") + QString::number(position);
}

} // namespace

int BookingServicesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BookingServicesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !valid(index.row()))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KeyRole:
        return row.key;
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case DurationRole:
        return row.duration;
    case PriceRole:
        return row.price;
    case ActiveRole:
        return row.active;
    case NameErrorRole:
        return row.nameError;
    case DurationErrorRole:
        return row.durationError;
    case PriceErrorRole:
        return row.priceError;
    case RemovableRole:
        return m_rows.size() > 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> BookingServicesModel::roleNames() const
{
    return {{KeyRole, "fieldKey"},
            {NameRole, "name"},
            {DurationRole, "duration"},
            {PriceRole, "price"},
            {ActiveRole, "active"},
            {NameErrorRole, "nameError"},
            {DurationErrorRole, "durationError"},
            {PriceErrorRole, "priceError"},
            {RemovableRole, "removable"}};
}

BookingServicesModel::Row BookingServicesModel::rowOf(const json::Object &service, QString key)
{
    Row row;
    row.stored = service;
    row.key = std::move(key);
    row.name = booking::storedText(service.get(u"name"));
    row.duration = QString::number(booking::durationOf(service.get(u"durationMinutes")));
    row.price = kopecksToDecimalText(booking::priceOf(service.get(u"priceKopecks")));
    row.active = service.get(u"active") == json::Value(true);
    return row;
}

void BookingServicesModel::reset(const QList<json::Object> &services)
{
    QHash<QString, int> uses;
    for (const json::Object &service : services) {
        if (service.get(u"id").isString())
            ++uses[service.get(u"id").toString()];
    }
    beginResetModel();
    m_rows.clear();
    for (qsizetype i = 0; i < services.size(); ++i) {
        const json::Value &id = services[i].get(u"id");
        const bool ownKey = id.isString() && !id.toStringView().isEmpty() && uses.value(id.toString()) == 1 &&
                            !id.toStringView().startsWith(u'#');
        m_rows.append(rowOf(services[i], ownKey ? id.toString() : positionKey(i)));
    }
    endResetModel();
    emit countChanged();
}

void BookingServicesModel::append(const json::Object &service)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    // New ids are made unique within the list, so the id names the fields.
    m_rows.append(rowOf(service, service.get(u"id").toString()));
    endInsertRows();
    emit countChanged();
    // The first row becomes removable once it is not the only one.
    if (row == 1)
        changed(0, {RemovableRole});
}

void BookingServicesModel::changed(int row, QList<int> roles)
{
    emit dataChanged(index(row), index(row), roles);
}

void BookingServicesModel::setName(int row, const QString &text)
{
    if (!valid(row) || m_rows[row].name == text)
        return;
    m_rows[row].name = text;
    changed(row, {NameRole});
}

void BookingServicesModel::setDuration(int row, const QString &text)
{
    if (!valid(row) || m_rows[row].duration == text)
        return;
    m_rows[row].duration = text;
    changed(row, {DurationRole});
}

void BookingServicesModel::setPrice(int row, const QString &text)
{
    if (!valid(row) || m_rows[row].price == text)
        return;
    m_rows[row].price = text;
    changed(row, {PriceRole});
}

void BookingServicesModel::setActive(int row, bool active)
{
    if (!valid(row) || m_rows[row].active == active)
        return;
    m_rows[row].active = active;
    changed(row, {ActiveRole});
}

bool BookingServicesModel::remove(int row)
{
    if (!valid(row) || m_rows.size() < 2)
        return false;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit countChanged();
    if (m_rows.size() == 1)
        changed(0, {RemovableRole});
    return true;
}

QString BookingServicesModel::check()
{
    QString first;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        row.nameError = booking::serviceNameError(row.name);
        row.durationError = booking::durationError(row.duration);
        row.priceError = booking::priceError(row.price);
        if (first.isEmpty()) {
            if (!row.nameError.isEmpty())
                first = row.key + QStringLiteral("-name");
            else if (!row.durationError.isEmpty())
                first = row.key + QStringLiteral("-duration");
            else if (!row.priceError.isEmpty())
                first = row.key + QStringLiteral("-price");
        }
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1),
                         {NameErrorRole, DurationErrorRole, PriceErrorRole});
    return first;
}

json::Array BookingServicesModel::entries() const
{
    json::ArrayBuilder entries(m_rows.size());
    for (const Row &row : m_rows) {
        entries.append(row.stored.inserted(u"name", row.name.trimmed())
                           .inserted(u"durationMinutes", booking::wholeNumber(row.duration).value_or(0))
                           .inserted(u"priceKopecks", dialogAmountKopecks(row.price.trimmed()).value_or(0))
                           .inserted(u"active", row.active));
    }
    return entries.build();
}

QList<json::Object> BookingServicesModel::stored() const
{
    QList<json::Object> services;
    services.reserve(m_rows.size());
    for (const Row &row : m_rows)
        services.append(row.stored);
    return services;
}

QString BookingServicesModel::keyAt(int row) const
{
    return valid(row) ? m_rows[row].key : QString();
}

int BookingScheduleModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BookingScheduleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !valid(index.row()))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KeyRole:
        return row.key;
    case Qt::DisplayRole:
    case DayRole:
        return booking::dayLabel(row.weekday);
    case EnabledRole:
        return row.enabled;
    case StartRole:
        return row.start;
    case EndRole:
        return row.end;
    case StartErrorRole:
        return row.startError;
    case EndErrorRole:
        return row.endError;
    default:
        return {};
    }
}

QHash<int, QByteArray> BookingScheduleModel::roleNames() const
{
    return {{KeyRole, "fieldKey"},     {DayRole, "day"}, {EnabledRole, "dayEnabled"},
            {StartRole, "start"},      {EndRole, "end"}, {StartErrorRole, "startError"},
            {EndErrorRole, "endError"}};
}

void BookingScheduleModel::reset(const QList<json::Object> &schedule)
{
    QList<Row> rows;
    QHash<int, int> uses;
    for (qsizetype i = 0; i < schedule.size(); ++i) {
        const json::Object &entry = schedule[i];
        Row row;
        row.stored = entry;
        row.weekday = booking::weekdayOf(entry.get(u"weekday"), i);
        row.enabled = entry.get(u"enabled") == json::Value(true);
        const json::Value &start = entry.get(u"start");
        const json::Value &end = entry.get(u"end");
        row.start = start.isNull() ? QStringLiteral("10:00") : booking::storedText(start);
        row.end = end.isNull() ? QStringLiteral("19:00") : booking::storedText(end);
        ++uses[row.weekday];
        rows.append(row);
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].key = uses.value(rows[i].weekday) == 1 ? QString::number(rows[i].weekday) : positionKey(i);
    beginResetModel();
    m_rows = rows;
    endResetModel();
    emit countChanged();
}

void BookingScheduleModel::changed(int row, QList<int> roles)
{
    emit dataChanged(index(row), index(row), roles);
}

void BookingScheduleModel::setEnabled(int row, bool enabled)
{
    if (!valid(row) || m_rows[row].enabled == enabled)
        return;
    Row &day = m_rows[row];
    day.enabled = enabled;
    if (!enabled) {
        day.startError.clear();
        day.endError.clear();
    }
    changed(row, {EnabledRole, StartErrorRole, EndErrorRole});
}

void BookingScheduleModel::setStart(int row, const QString &text)
{
    if (!valid(row) || m_rows[row].start == text)
        return;
    m_rows[row].start = text;
    changed(row, {StartRole});
}

void BookingScheduleModel::setEnd(int row, const QString &text)
{
    if (!valid(row) || m_rows[row].end == text)
        return;
    m_rows[row].end = text;
    changed(row, {EndRole});
}

QString BookingScheduleModel::check()
{
    QString first;
    for (Row &row : m_rows) {
        row.startError = row.enabled ? booking::timeError(row.start) : QString();
        row.endError = row.enabled ? booking::timeError(row.end) : QString();
        if (first.isEmpty()) {
            if (!row.startError.isEmpty())
                first = row.key + QStringLiteral("-start");
            else if (!row.endError.isEmpty())
                first = row.key + QStringLiteral("-end");
        }
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {StartErrorRole, EndErrorRole});
    return first;
}

json::Array BookingScheduleModel::entries() const
{
    json::ArrayBuilder entries(m_rows.size());
    for (const Row &row : m_rows) {
        entries.append(row.stored.inserted(u"weekday", row.weekday)
                           .inserted(u"enabled", row.enabled)
                           .inserted(u"start", row.start.trimmed())
                           .inserted(u"end", row.end.trimmed()));
    }
    return entries.build();
}

QString BookingScheduleModel::keyAt(int row) const
{
    return valid(row) ? m_rows[row].key : QString();
}
