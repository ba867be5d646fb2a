#include "workspace_generator.h"

#include "domain/identifiers.h"
#include "domain/order.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace testsupport {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;

// SplitMix64: small, fast, and the same on every platform and standard library.
class Random {
public:
    explicit Random(quint64 seed)
        : m_state(seed)
    {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < bound
    qint64 below(qint64 bound) { return qint64(next() % quint64(bound)); }
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double probability) { return unit() < probability; }
    template<typename List>
    const auto &pick(const List &list)
    {
        return list[below(qsizetype(std::size(list)))];
    }

private:
    quint64 m_state;
};

const char16_t *const maleSurnames[] = {
    u"Иванов",  u"Смирнов", u"Кузнецов", u"Попов",    u"Васильев", u"Петров",  u"Соколов", u"Михайлов",
    u"Новиков", u"Фёдоров", u"Морозов",  u"Волков",   u"Алексеев", u"Лебедев", u"Семёнов", u"Егоров",
    u"Павлов",  u"Козлов",  u"Степанов", u"Николаев", u"Орлов",    u"Андреев", u"Макаров", u"Никитин",
};
const char16_t *const maleNames[] = {
    u"Александр", u"Дмитрий", u"Максим", u"Сергей", u"Андрей", u"Алексей", u"Артём", u"Илья",
    u"Кирилл",    u"Михаил",  u"Никита", u"Матвей", u"Роман",  u"Егор",    u"Олег",  u"Павел",
};
const char16_t *const femaleNames[] = {
    u"Анастасия", u"Мария", u"Дарья",   u"Анна",  u"Елизавета", u"Полина", u"Виктория", u"Екатерина",
    u"Софья",     u"Ольга", u"Татьяна", u"Ирина", u"Наталья",   u"Юлия",   u"Светлана", u"Ксения",
};
const char16_t *const patronymicStems[] = {
    u"Александров", u"Дмитриев", u"Сергеев", u"Андреев", u"Алексеев", u"Михайлов", u"Николаев", u"Владимиров",
};
const char16_t *const devices[] = {
    u"iPhone 13",
    u"iPhone 14 Pro",
    u"iPhone 11",
    u"Samsung Galaxy A52",
    u"Samsung Galaxy S21",
    u"Xiaomi Redmi Note 10 Pro",
    u"Xiaomi Poco X3",
    u"Honor 50",
    u"Huawei P30 Lite",
    u"Realme 8",
    u"iPad Air 4",
    u"Samsung Galaxy Tab S7",
    u"Ноутбук Lenovo IdeaPad 3",
    u"Ноутбук ASUS VivoBook 15",
    u"MacBook Air M1",
    u"Ноутбук HP Pavilion 15",
    u"Apple Watch Series 7",
    u"Sony PlayStation 5",
    u"Nintendo Switch",
    u"Наушники AirPods Pro",
    u"Электросамокат Xiaomi Mi Pro 2",
    u"Телевизор LG 43UP7500",
};
const char16_t *const malfunctions[] = {
    u"Разбит экран",
    u"Не заряжается",
    u"Не включается после падения",
    u"Быстро разряжается батарея",
    u"Не работает микрофон, собеседник не слышит",
    u"Попала вода, после сушки не включается",
    u"Не ловит сеть",
    u"Треснула задняя крышка",
    u"Не работает Face ID",
    u"Перегревается и выключается под нагрузкой",
    u"Не фокусируется основная камера",
    u"Заедает кнопка питания",
    u"Сильно шумит вентилятор, нужна чистка",
    u"Не видит SIM-карту",
    u"Пропадает звук в разговорном динамике",
    u"Не работает клавиатура, часть клавиш залипает",
    u"Мерцает изображение, полосы на матрице",
    u"Не подключается к Wi-Fi",
    u"Дрифт левого стика",
    u"Не держит заряд, вздулся аккумулятор",
};
const char16_t *const staff[] = {
    u"Ковалёв Игорь", u"Белова Марина", u"Гусев Антон", u"Тарасова Елена", u"Жуков Денис",
};
const char16_t *const capacities[] = {u"", u"", u"64 ГБ", u"128 ГБ", u"256 ГБ", u"512 ГБ", u"1 ТБ"};
const char16_t *const completenesses[] = {u"", u"Только устройство", u"Устройство, чехол",
                                          u"Устройство, зарядка", u"Устройство, коробка, кабель"};
const char16_t *const conditions[] = {u"", u"Б/у, царапины на корпусе", u"Потёртости на углах",
                                      u"Скол на рамке", u"Как новый"};
const char16_t *const notes[] = {u"",
                                 u"",
                                 u"Позвонить перед выдачей",
                                 u"Клиент просит сохранить данные",
                                 u"Согласовать стоимость по телефону",
                                 u"Срочный ремонт"};
const char16_t *const sources[] = {u"Прямой заказ",  u"Прямой заказ", u"Прямой заказ",
                                   u"Онлайн-запись", u"Звонок",       u"Рекомендация"};
const char16_t *const branches[] = {u"Центральный филиал", u"Филиал на Ленина"};

struct Part {
    const char16_t *name;
    qint64 priceKopecks;
};
const Part parts[] = {
    {u"Дисплейный модуль", 650000}, {u"Аккумулятор", 240000},   {u"Разъём зарядки", 90000},
    {u"Задняя крышка", 180000},     {u"Термопаста", 35000},     {u"Кнопка питания", 60000},
    {u"Защитное стекло", 50000},    {u"Шлейф динамика", 75050}, {u"Работа мастера, час", 150000},
    {u"Модуль камеры", 420000},
};

QString clientName(Random &random)
{
    const bool female = random.chance(0.5);
    QString surname = QString::fromUtf16(random.pick(maleSurnames));
    if (female)
        surname += u'а';
    const QString name = QString::fromUtf16(female ? random.pick(femaleNames) : random.pick(maleNames));
    if (random.chance(0.3))
        return name + u' ' + surname;
    const QString patronymic = QString::fromUtf16(random.pick(patronymicStems)) +
                               (female ? QStringView(u"на") : QStringView(u"ич")).toString();
    return surname + u' ' + name + u' ' + patronymic;
}

QString phone(Random &random)
{
    return QStringLiteral("+7 9%1 %2-%3-%4")
        .arg(random.below(100), 2, 10, QChar(u'0'))
        .arg(random.below(1000), 3, 10, QChar(u'0'))
        .arg(random.below(100), 2, 10, QChar(u'0'))
        .arg(random.below(100), 2, 10, QChar(u'0'));
}

QString serialNumber(Random &random)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    QString serial;
    for (int i = 0; i < 12; ++i)
        serial += QChar(alphabet[random.below(sizeof alphabet - 1)]);
    return serial;
}

// Older orders are mostly finished; the last weeks hold the work in progress.
QStringView statusFor(Random &random, qsizetype index, Instant createdAt, Instant now)
{
    if (index < qsizetype(orderStatusCodes.size()))
        return orderStatusCodes[std::size_t(index)];
    if (now - createdAt < days(30))
        return random.pick(orderStatusCodes);
    const double roll = random.unit();
    return roll < 0.85 ? u"completed" : roll < 0.95 ? u"cancelled" : u"ready";
}

bool isActive(QStringView status)
{
    return status != u"ready" && status != u"completed" && status != u"cancelled";
}

json::Array items(Random &random, Instant createdAt, qint64 &total)
{
    json::ArrayBuilder list;
    const qint64 count = 1 + random.below(3);
    total = 0;
    for (qint64 i = 0; i < count; ++i) {
        const Part &part = random.pick(parts);
        // Hours of work come in halves; parts in whole pieces.
        const json::Value quantity = part.priceKopecks == 150000 && random.chance(0.5)
                                         ? json::Value(0.5 + double(random.below(4)))
                                         : json::Value(1 + random.below(2));
        total += qint64(std::round(quantity.toDouble() * double(part.priceKopecks)));
        list.append(json::Object{
            {u"id", makeId(QLatin1StringView("item-"), idStamp(createdAt) + u'-' + QString::number(i))},
            {u"name", QStringView(part.name)},
            {u"quantity", quantity},
            {u"priceKopecks", part.priceKopecks},
        });
    }
    return list.build();
}

json::Object order(Random &random, qsizetype index, qint64 number, Instant createdAt, const QString &idSuffix,
                   bool imported, const WorkspaceOptions &options)
{
    const QStringView status = statusFor(random, index, createdAt, options.now);
    const Instant updatedAt =
        std::min(options.now, createdAt + microseconds(random.below(3LL * 86400 * 1000000)));

    json::Value deadline;
    const double deadlineRoll = random.unit();
    const bool omitDeadline = deadlineRoll < 0.05;
    if (deadlineRoll >= 0.05 && deadlineRoll < 0.65) {
        // Recent active orders with a deadline in the past are the overdue ones.
        deadline =
            formatIsoTimestamp(std::chrono::floor<days>(createdAt) + days(1 + random.below(14)) + hours(18));
    }

    qint64 agreed = random.chance(0.1) ? 0 : (5 + random.below(400)) * 5000;
    json::Array itemList;
    if (random.chance(0.25)) {
        qint64 total = 0;
        itemList = items(random, createdAt, total);
        agreed = random.chance(0.8) ? total : agreed;
    }
    qint64 paid = 0;
    if (status == u"completed")
        paid = agreed;
    else if (!isActive(status) || random.chance(0.2))
        paid = random.chance(0.5) ? agreed / 2 : 0;

    const QString manager = QString::fromUtf16(random.pick(staff));
    const QString technician = random.chance(0.8) ? QString::fromUtf16(random.pick(staff)) : QString();
    const QString location =
        random.chance(0.6) ? options.organizationName : QString::fromUtf16(random.pick(branches));

    json::ArrayBuilder attachments;
    if (random.chance(0.05))
        attachments.append(
            json::Object{{u"name", u"фото_до_ремонта.jpg"}, {u"size", 1 + random.below(4000000)}});

    json::ObjectBuilder record;
    record.insert(u"id", makeId(IdPrefix::order, idSuffix))
        .insert(u"number", number)
        .insert(u"createdAt", formatIsoTimestamp(createdAt))
        .insert(u"updatedAt", formatIsoTimestamp(updatedAt))
        .insert(u"status", status);
    if (!omitDeadline)
        record.insert(u"deadlineAt", deadline);
    record
        .insert(u"client",
                json::Object{{u"id", makeId(IdPrefix::client, idSuffix)},
                             {u"name", clientName(random)},
                             {u"phone", phone(random)},
                             {u"email", random.chance(0.2) ? QStringLiteral("client%1@example.ru").arg(number)
                                                           : QString()}})
        .insert(u"device", QStringView(random.pick(devices)))
        .insert(u"storageCapacity", QStringView(random.pick(capacities)))
        .insert(u"serialNumber", random.chance(0.7) ? serialNumber(random) : QString())
        .insert(u"malfunction", QStringView(random.pick(malfunctions)))
        .insert(u"completeness", QStringView(random.pick(completenesses)))
        .insert(u"condition", QStringView(random.pick(conditions)))
        .insert(u"notes", QStringView(random.pick(notes)))
        .insert(u"kind", random.chance(0.9) ? u"paid" : u"warranty")
        .insert(u"agreedAmountKopecks", agreed)
        .insert(u"paidKopecks", paid)
        .insert(u"manager", manager)
        .insert(u"technician", technician)
        .insert(u"source", imported ? QStringView(u"Импорт CSV") : QStringView(random.pick(sources)))
        .insert(u"location", location)
        .insert(u"deliveryRequired", random.chance(0.1))
        .insert(u"items", itemList)
        .insert(u"attachments", attachments.build());
    return record.build();
}

json::Array orders(Random &random, const WorkspaceOptions &options, std::vector<json::Object> &paidOrders)
{
    // Two years of orders, newest first as the client keeps them; a few arrived by CSV import
    // in batches that share one moment and number their ids by row.
    const qint64 span = microseconds(days(730)).count();
    json::ArrayBuilder list(options.orders);
    qsizetype index = 0;
    while (index < options.orders) {
        const qint64 offset = qint64((double(index) + random.unit()) / double(options.orders) * double(span));
        Instant createdAt = options.now - microseconds(offset);
        // The client writes milliseconds, and microseconds when there are any.
        if (random.chance(0.5))
            createdAt = std::chrono::floor<std::chrono::milliseconds>(createdAt);
        const bool batch = index >= qsizetype(orderStatusCodes.size()) && random.chance(0.01);
        const qsizetype batchSize =
            batch ? std::min<qsizetype>(3 + random.below(8), options.orders - index) : 1;
        for (qsizetype row = 1; row <= batchSize; ++row, ++index) {
            const QString suffix = batch ? csvIdStamp(createdAt, row) : idStamp(createdAt);
            json::Object record =
                order(random, index, qint64(options.orders - index), createdAt, suffix, batch, options);
            if (record.get(u"paidKopecks").toInt() > 0 && random.chance(0.5))
                paidOrders.push_back(record);
            list.append(record);
        }
    }
    return list.build();
}

json::Array payments(Random &random, const std::vector<json::Object> &paidOrders)
{
    json::ArrayBuilder list(qsizetype(paidOrders.size()));
    for (const json::Object &paid : paidOrders) {
        const Instant occurredAt = *parseIsoDateTime(paid.get(u"updatedAt").toStringView());
        const qint64 number = paid.get(u"number").toInt();
        list.append(json::Object{
            {u"id", makeId(IdPrefix::payment, idStamp(occurredAt))},
            {u"occurredAt", formatIsoTimestamp(occurredAt)},
            {u"amountKopecks", paid.get(u"paidKopecks")},
            {u"direction", u"income"},
            {u"method", QStringView(random.pick(std::array{u"cash", u"card", u"bank_transfer", u"qr"}))},
            {u"cashbox", random.chance(0.7) ? u"Основная касса" : u"Терминал"},
            {u"basis", QStringLiteral("Оплата заказа №%1").arg(number)},
            {u"counterparty", u""},
            {u"orderNumber", number},
            {u"employee", QStringView(random.pick(staff))},
            {u"comment", u""},
        });
    }
    return list.build();
}

json::Array catalog(Random &random, Instant now, std::vector<json::Object> &items)
{
    json::ArrayBuilder list;
    qint64 serial = 0;
    for (const Part &part : parts) {
        const qint64 quantity = random.below(30);
        json::Object item{
            {u"id", makeId(IdPrefix::catalog, idStamp(now - days(400) + microseconds(++serial)))},
            {u"sku", QStringLiteral("SKU-%1").arg(1000 + serial)},
            {u"barcode", u""},
            {u"name", QStringView(part.name)},
            {u"kind", part.priceKopecks == 150000 ? u"product"
                      : part.priceKopecks < 50000 ? u"consumable"
                                                  : u"part"},
            {u"category", u"Запчасти"},
            {u"unit", u"шт."},
            {u"location", u"Основной склад"},
            {u"supplier", random.chance(0.5) ? u"ООО «Деталь-Опт»" : u""},
            {u"quantity", quantity},
            {u"reserved", quantity > 0 ? random.below(quantity + 1) : 0},
            {u"reorderPoint", 3 + random.below(5)},
            {u"costKopecks", part.priceKopecks / 2},
            {u"priceKopecks", part.priceKopecks},
            {u"active", true},
        };
        items.push_back(item);
        list.append(item);
    }
    return list.build();
}

json::Array stockMovements(Random &random, Instant now, const std::vector<json::Object> &items)
{
    json::ArrayBuilder list;
    for (int i = 0; i < 40; ++i) {
        const json::Object &item = items[std::size_t(random.below(qsizetype(items.size())))];
        const Instant occurredAt = now - microseconds(qint64(i + 1) * 7200 * 1000000 + random.below(1000000));
        const qint64 quantity = item.get(u"quantity").toInt();
        const qint64 reserved = item.get(u"reserved").toInt();
        list.append(json::Object{
            {u"id", makeId(IdPrefix::movement, idStamp(occurredAt))},
            {u"itemId", item.get(u"id")},
            {u"itemName", item.get(u"name")},
            {u"occurredAt", formatIsoTimestamp(occurredAt)},
            {u"kind", u"receipt"},
            {u"quantityDelta", 1 + random.below(5)},
            {u"reservedDelta", 0},
            {u"quantityAfter", quantity},
            {u"reservedAfter", reserved},
            {u"unitCostKopecks", item.get(u"costKopecks")},
            {u"reason", u"Поступление от поставщика"},
            {u"employee", QStringView(random.pick(staff))},
        });
    }
    return list.build();
}

json::Array spreadsheets(Instant now)
{
    json::ArrayBuilder list;
    for (int i = 0; i < 2; ++i) {
        const Instant createdAt = now - days(60 * (i + 1));
        const QString stamp = idStamp(createdAt);
        json::ObjectBuilder cells;
        cells.insert(u"0:0", i == 0 ? u"Поставщик" : u"Мастер")
            .insert(u"0:1", i == 0 ? u"Телефон" : u"Выработка, ч")
            .insert(u"1:0", i == 0 ? u"ООО «Деталь-Опт»" : u"Ковалёв Игорь")
            .insert(u"1:1", i == 0 ? u"+7 495 000-00-00" : u"164")
            .insert(u"2:1", u"=SUM(B2:B2)");
        list.append(json::Object{
            {u"id", makeId(IdPrefix::spreadsheet, stamp)},
            {u"title", i == 0 ? u"Поставщики" : u"Выработка мастеров"},
            {u"createdAt", formatIsoTimestamp(createdAt)},
            {u"updatedAt", formatIsoTimestamp(createdAt + days(3))},
            {u"sheets", json::Array{json::Object{
                            {u"id", makeId(IdPrefix::sheet, stamp)},
                            {u"name", u"Лист 1"},
                            {u"rowCount", 30},
                            {u"columnCount", 12},
                            {u"cells", cells.build()},
                            {u"styles", json::Object()},
                            {u"merges", json::Array()},
                        }}},
        });
    }
    return list.build();
}

json::Object bookingSettings(Instant now)
{
    json::ArrayBuilder schedule;
    for (int weekday = 0; weekday < 7; ++weekday) {
        schedule.append(json::Object{
            {u"weekday", weekday},
            {u"enabled", weekday != 0},
            {u"start", weekday == 6 ? u"11:00" : u"10:00"},
            {u"end", weekday == 6 ? u"17:00" : u"19:00"},
        });
    }
    json::ArrayBuilder services;
    const char16_t *const names[] = {u"Диагностика", u"Замена экрана", u"Замена аккумулятора"};
    for (int i = 0; i < 3; ++i) {
        services.append(json::Object{
            {u"id", makeId(IdPrefix::service, idStamp(now - days(90) + microseconds(i)))},
            {u"name", QStringView(names[i])},
            {u"durationMinutes", i == 0 ? 30 : 60},
            {u"priceKopecks", i == 0 ? 0 : 150000 * i},
            {u"active", true},
        });
    }
    return json::Object{
        {u"enabled", true},
        {u"title", u"Запись на ремонт"},
        {u"description", u"Выберите удобное время, мастер проведёт диагностику при вас"},
        {u"address", u"г. Казань, ул. Баумана, 12"},
        {u"phone", u"+7 843 000-00-00"},
        {u"slotIntervalMinutes", 30},
        {u"horizonDays", 30},
        {u"services", services.build()},
        {u"schedule", schedule.build()},
    };
}

} // namespace

json::Object generateWorkspaceDocument(const WorkspaceOptions &options)
{
    Random random(options.seed);
    std::vector<json::Object> paidOrders;
    const json::Array orderList = orders(random, options, paidOrders);
    std::vector<json::Object> items;
    const json::Array catalogList = catalog(random, options.now, items);

    const json::Object snapshot{
        {u"orders", orderList},
        {u"organizationProfile", json::Object{{u"name", options.organizationName},
                                              {u"tagline", u"Ремонт цифровой техники"},
                                              {u"address", u"г. Казань, ул. Баумана, 12"},
                                              {u"phone", u"+7 843 000-00-00"},
                                              {u"workHours", u"Пн–Сб 10:00–19:00"}}},
        {u"payments", payments(random, paidOrders)},
        {u"cashboxes", json::Array{json::Object{{u"id", makeId(IdPrefix::cashbox, u"1700000000000000")},
                                                {u"name", u"Основная касса"},
                                                {u"balanceKopecks", 1250000}},
                                   json::Object{{u"id", makeId(IdPrefix::cashbox, u"1700000000000001")},
                                                {u"name", u"Терминал"},
                                                {u"balanceKopecks", 0}}}},
        {u"catalog", catalogList},
        {u"stockMovements", stockMovements(random, options.now, items)},
        {u"spreadsheets", spreadsheets(options.now)},
        {u"bookingSettings", bookingSettings(options.now)},
        // A key this client does not know: it must survive every save untouched.
        {u"warrantyTemplates",
         json::Array{json::Object{{u"days", 90}, {u"text", u"Гарантия на работы 90 дней"}}}},
    };
    return json::Object{
        {u"snapshot", snapshot},
        {u"version", options.version},
        {u"readOnly", options.readOnly},
    };
}

QByteArray generateWorkspaceBytes(const WorkspaceOptions &options)
{
    return json::serialize(generateWorkspaceDocument(options));
}

const QByteArray &cachedWorkspaceBytes(qsizetype orders)
{
    static std::map<qsizetype, QByteArray> cache;
    auto found = cache.find(orders);
    if (found == cache.end()) {
        WorkspaceOptions options;
        options.orders = orders;
        found = cache.emplace(orders, generateWorkspaceBytes(options)).first;
    }
    return found->second;
}

} // namespace testsupport
