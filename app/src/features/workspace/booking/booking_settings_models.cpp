/*
 * Two flat list models behind the booking form, one row per service and one per schedule day. Each
 * row pairs the stored object with a key that names the row's form fields; the key is settled when
 * the row enters the model and does not change when other rows come or go. Switch states are not
 * held here: data() fetches them through the reader, and the owner calls activeChanged or
 * enabledChanged after changing a field so that views read it again.
 */
#include "booking_settings_models.h"

#include "booking_settings.h"

#include <QHash>

namespace {

// The "#" keeps these keys apart from the others: reset takes no service id that begins with it,
// and weekday keys are bare digits.
QString positionKey(qsizetype position)
{
    return QStringLiteral("#") + QString::number(position);
}

} // namespace

BookingServicesModel::BookingServicesModel(FieldReader reader, QObject *parent)
    : QAbstractListModel(parent)
    , m_reader(std::move(reader))
{}

int BookingServicesModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent gets 0; otherwise a view that understands trees
    // would find the whole list again under each row.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BookingServicesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !valid(index.row()))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case KeyRole:
        return row.key;
    case ActiveRole:
        return m_reader(row.key + QStringLiteral("-active")).toBool();
    case RemovableRole:
        // The answer is the same for all rows and flips only between one row and two, which is why
        // append and remove announce this role at that point alone.
        return m_rows.size() > 1;
    default:
        return {};
    }
}

// Replaces the base class's names, so QML reaches a row only through these three and has no name
// for the display role.
QHash<int, QByteArray> BookingServicesModel::roleNames() const
{
    return {{KeyRole, "fieldKey"}, {ActiveRole, "active"}, {RemovableRole, "removable"}};
}

QStringList BookingServicesModel::reset(const QList<json::Object> &services)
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
        // Two rows with one key would share their fields, so an id must be a non-empty text used
        // once. Ids "a", "b", "a" give the keys "#0", "b", "#2": both duplicates lose theirs, not
        // just the later one.
        const bool ownKey = id.isString() && !id.toStringView().isEmpty() && uses.value(id.toString()) == 1 &&
                            !id.toStringView().startsWith(u'#');
        m_rows.append({services[i], ownKey ? id.toString() : positionKey(i)});
    }
    endResetModel();
    emit countChanged();
    return keys();
}

void BookingServicesModel::append(const json::Object &service)
{
    const int row = int(m_rows.size());
    // Qt needs the announcement before the list grows; first and last are equal because one row is
    // added.
    beginInsertRows({}, row, row);
    // New ids are made unique within the list, so the id names the fields.
    m_rows.append({service, service.get(u"id").toString()});
    endInsertRows();
    emit countChanged();
    // The first row becomes removable once it is not the only one.
    if (row == 1)
        emit dataChanged(index(0), index(0), {RemovableRole});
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
        emit dataChanged(index(0), index(0), {RemovableRole});
    return true;
}

void BookingServicesModel::activeChanged(int row)
{
    if (valid(row))
        emit dataChanged(index(row), index(row), {ActiveRole});
}

QString BookingServicesModel::keyAt(int row) const
{
    return valid(row) ? m_rows[row].key : QString();
}

// The form's service rules take -1 to mean that the service was removed.
int BookingServicesModel::rowOf(const QString &key) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].key == key)
            return row;
    }
    return -1;
}

QStringList BookingServicesModel::keys() const
{
    QStringList keys;
    keys.reserve(m_rows.size());
    for (const Row &row : m_rows)
        keys.append(row.key);
    return keys;
}

// These are the entries as read or appended; edits stay in the form's fields and do not show here.
QList<json::Object> BookingServicesModel::stored() const
{
    QList<json::Object> services;
    services.reserve(m_rows.size());
    for (const Row &row : m_rows)
        services.append(row.stored);
    return services;
}

BookingScheduleModel::BookingScheduleModel(FieldReader reader, QObject *parent)
    : QAbstractListModel(parent)
    , m_reader(std::move(reader))
{}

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
        return m_reader(row.key + QStringLiteral("-enabled")).toBool();
    default:
        return {};
    }
}

QHash<int, QByteArray> BookingScheduleModel::roleNames() const
{
    return {{KeyRole, "fieldKey"}, {DayRole, "day"}, {EnabledRole, "dayEnabled"}};
}

void BookingScheduleModel::reset(const QList<json::Object> &schedule)
{
    QList<Row> rows;
    QHash<int, int> uses;
    for (qsizetype i = 0; i < schedule.size(); ++i) {
        Row row;
        row.stored = schedule[i];
        row.weekday = booking::weekdayOf(schedule[i].get(u"weekday"), i);
        // Counts the day as resolved, fallback included: an entry storing 1, followed by one
        // without a weekday at position 1, makes two uses of day 1, and they get the keys "#0" and
        // "#1".
        ++uses[row.weekday];
        rows.append(row);
    }
    // A separate pass, because whether a day is unique is known only after all entries are
    // counted.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].key = uses.value(rows[i].weekday) == 1 ? QString::number(rows[i].weekday) : positionKey(i);
    beginResetModel();
    m_rows = rows;
    endResetModel();
    emit countChanged();
}

void BookingScheduleModel::enabledChanged(int row)
{
    if (valid(row))
        emit dataChanged(index(row), index(row), {EnabledRole});
}

QString BookingScheduleModel::keyAt(int row) const
{
    return valid(row) ? m_rows[row].key : QString();
}

int BookingScheduleModel::rowOf(const QString &key) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].key == key)
            return row;
    }
    return -1;
}
