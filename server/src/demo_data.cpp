#include "demo_data.h"

#include "clock.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace crmserver {

namespace {

using Words = std::vector<QString>;

Words words(std::initializer_list<const char16_t *> texts)
{
    Words list;
    for (const char16_t *text : texts)
        list.push_back(QString::fromUtf16(text));
    return list;
}

class Dice {
public:
    explicit Dice(std::uint32_t seed)
        : m_engine(seed)
    {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    std::int64_t between64(std::int64_t low, std::int64_t high)
    {
        return std::uniform_int_distribution<std::int64_t>(low, high)(m_engine);
    }
    bool chance(double probability)
    {
        return std::uniform_real_distribution<double>(0, 1)(m_engine) < probability;
    }
    template<typename List>
    const auto &pick(const List &list)
    {
        return list[between(0, int(list.size()) - 1)];
    }

private:
    std::mt19937 m_engine;
};

const Words &maleNames()
{
    static const Words list =
        words({u"Александр", u"Сергей", u"Дмитрий",    u"Андрей",  u"Алексей", u"Максим", u"Евгений",
               u"Иван",      u"Михаил", u"Артём",      u"Николай", u"Павел",   u"Роман",  u"Владимир",
               u"Олег",      u"Денис",  u"Константин", u"Виктор",  u"Кирилл",  u"Юрий"});
    return list;
}

const Words &femaleNames()
{
    static const Words list = words({u"Елена", u"Ольга", u"Наталья", u"Татьяна", u"Ирина", u"Анна", u"Мария",
                                     u"Светлана", u"Екатерина", u"Юлия", u"Марина", u"Дарья", u"Алина",
                                     u"Ксения", u"Виктория", u"Полина", u"Людмила", u"Анастасия"});
    return list;
}

// Surnames whose feminine form adds "а".
const Words &surnames()
{
    static const Words list =
        words({u"Иванов",   u"Смирнов",    u"Кузнецов", u"Попов",    u"Васильев", u"Петров",   u"Соколов",
               u"Михайлов", u"Новиков",    u"Фёдоров",  u"Морозов",  u"Волков",   u"Алексеев", u"Лебедев",
               u"Семёнов",  u"Егоров",     u"Павлов",   u"Козлов",   u"Степанов", u"Николаев", u"Орлов",
               u"Андреев",  u"Макаров",    u"Никитин",  u"Захаров",  u"Зайцев",   u"Соловьёв", u"Борисов",
               u"Яковлев",  u"Григорьев",  u"Романов",  u"Воробьёв", u"Сергеев",  u"Фролов",   u"Александров",
               u"Дмитриев", u"Королёв",    u"Гусев",    u"Киселёв",  u"Ильин",    u"Максимов", u"Поляков",
               u"Сорокин",  u"Виноградов", u"Белов",    u"Медведев", u"Антонов",  u"Тарасов",  u"Жуков"});
    return list;
}

struct Part {
    const char16_t *sku;
    const char16_t *name;
    const char16_t *kind;
    const char16_t *category;
    int costRoubles;
    int priceRoubles;
};

// The stock catalogue; orders take their parts from it.
const std::vector<Part> &parts()
{
    static const std::vector<Part> list{
        {u"DSP-IP11", u"Дисплей iPhone 11", u"part", u"Дисплеи", 3900, 6500},
        {u"DSP-IP12", u"Дисплей iPhone 12 OLED", u"part", u"Дисплеи", 7800, 11900},
        {u"DSP-A52", u"Дисплей Samsung Galaxy A52 в рамке", u"part", u"Дисплеи", 5200, 8400},
        {u"DSP-RN10", u"Дисплей Xiaomi Redmi Note 10 Pro", u"part", u"Дисплеи", 3100, 5600},
        {u"BAT-IP11", u"Аккумулятор iPhone 11", u"part", u"Аккумуляторы", 1100, 2600},
        {u"BAT-IPXR", u"Аккумулятор iPhone XR", u"part", u"Аккумуляторы", 950, 2400},
        {u"BAT-A32", u"Аккумулятор Samsung Galaxy A32", u"part", u"Аккумуляторы", 900, 2200},
        {u"BAT-RN10", u"Аккумулятор Xiaomi BN59", u"part", u"Аккумуляторы", 800, 2000},
        {u"CON-USBC", u"Разъём зарядки USB Type-C", u"part", u"Разъёмы и шлейфы", 150, 900},
        {u"CON-LIGHT", u"Шлейф зарядки Lightning iPhone 11", u"part", u"Разъёмы и шлейфы", 650, 1900},
        {u"SPK-IP12", u"Слуховой динамик iPhone 12", u"part", u"Разъёмы и шлейфы", 450, 1500},
        {u"CAM-IP11", u"Основная камера iPhone 11", u"part", u"Камеры", 2300, 4500},
        {u"GLS-IP12", u"Заднее стекло iPhone 12", u"part", u"Корпуса", 700, 2500},
        {u"KB-IDEA3", u"Клавиатура Lenovo IdeaPad 3", u"part", u"Ноутбуки", 1700, 3500},
        {u"HNG-VB15", u"Петли матрицы ASUS VivoBook 15", u"part", u"Ноутбуки", 1200, 2800},
        {u"SSD-512", u"SSD-накопитель 512 ГБ", u"product", u"Накопители", 3200, 5200},
        {u"RAM-8", u"Модуль памяти DDR4 8 ГБ", u"product", u"Накопители", 1500, 2700},
        {u"FAN-PS4", u"Вентилятор охлаждения PlayStation 4", u"part", u"Игровые приставки", 900, 2300},
        {u"HDMI-PS5", u"HDMI-разъём PlayStation 5", u"part", u"Игровые приставки", 600, 2100},
        {u"GLS-PROT", u"Защитное стекло универсальное", u"product", u"Аксессуары", 90, 600},
        {u"CBL-USBC", u"Кабель USB Type-C, 1 м", u"product", u"Аксессуары", 150, 590},
        {u"TP-MX4", u"Термопаста, шприц 4 г", u"consumable", u"Расходники", 350, 700},
        {u"ADH-B7000", u"Клей для дисплеев B-7000", u"consumable", u"Расходники", 180, 400},
        {u"IPA-1L", u"Изопропиловый спирт, 1 л", u"consumable", u"Расходники", 420, 800},
    };
    return list;
}

struct Repair {
    const char16_t *malfunction;
    int partIndex; // -1: labour only
    int labourRoubles;
};

struct DeviceKind {
    Words devices;
    Words capacities;
    std::vector<Repair> repairs;
    Words completeness;
};

const std::vector<DeviceKind> &deviceKinds()
{
    static const std::vector<DeviceKind> list{
        {words({u"Apple iPhone 11", u"Apple iPhone 12", u"Apple iPhone XR", u"Apple iPhone 13 Pro"}),
         words({u"64 ГБ", u"128 ГБ", u"256 ГБ"}),
         {{u"Разбит экран, сенсор работает частично", 0, 1500},
          {u"Разбит экран после падения, изображения нет", 1, 1500},
          {u"Быстро садится аккумулятор, выключается на холоде", 4, 800},
          {u"Аккумулятор вздулся, отходит дисплей", 5, 900},
          {u"Не заряжается, кабель не фиксируется в разъёме", 9, 1200},
          {u"Не слышно собеседника при разговоре", 10, 1000},
          {u"Размытое фото, камера не фокусируется", 11, 1000},
          {u"Треснуло заднее стекло", 12, 2000},
          {u"Попала вода, не включается", -1, 2500}},
         words({u"Телефон", u"Телефон, чехол", u"Телефон, коробка, кабель", u"Телефон без SIM-лотка"})},
        {words({u"Samsung Galaxy A52", u"Samsung Galaxy A32", u"Xiaomi Redmi Note 10 Pro", u"Xiaomi Poco X3",
                u"Honor 10 Lite", u"Realme 8"}),
         words({u"64 ГБ", u"128 ГБ"}),
         {{u"Разбит экран, полосы на изображении", 2, 1500},
          {u"Разбит дисплей, не работает сенсор", 3, 1300},
          {u"Телефон разряжается за полдня", 6, 700},
          {u"Не держит заряд, греется при зарядке", 7, 700},
          {u"Не заряжается, разъём шатается", 8, 1100},
          {u"Не включается после обновления", -1, 1500},
          {u"Не ловит сеть, пропадает связь", -1, 1800}},
         words({u"Телефон", u"Телефон, чехол-книжка", u"Телефон, зарядное устройство"})},
        {words({u"Lenovo IdeaPad 3", u"ASUS VivoBook 15", u"HP Pavilion 15", u"Acer Aspire 5",
                u"Apple MacBook Air M1", u"Huawei MateBook D14"}),
         words({u"256 ГБ SSD", u"512 ГБ SSD", u"1 ТБ HDD"}),
         {{u"Сильно греется и шумит, выключается под нагрузкой", 21, 2500},
          {u"Залит чаем, не работают клавиши", 13, 1500},
          {u"Сломана петля, крышка не держится", 14, 2000},
          {u"Медленно работает, просят заменить диск на SSD", 15, 1200},
          {u"Не хватает памяти, нужна вторая планка", 16, 600},
          {u"Не включается, индикатор питания не горит", -1, 3500},
          {u"Не работает тачпад", -1, 1500}},
         words({u"Ноутбук, зарядное устройство", u"Ноутбук без зарядного устройства",
                u"Ноутбук, сумка, мышь"})},
        {words({u"Apple iPad 9", u"Samsung Galaxy Tab A7", u"Lenovo Tab M10"}),
         words({u"64 ГБ", u"32 ГБ"}),
         {{u"Разбит экран", -1, 2500},
          {u"Не заряжается", 8, 1300},
          {u"Не включается, была залита", -1, 3000}},
         words({u"Планшет", u"Планшет, чехол"})},
        {words({u"Sony PlayStation 4 Slim", u"Sony PlayStation 5", u"Microsoft Xbox Series S"}),
         words({u"500 ГБ", u"825 ГБ", u"1 ТБ"}),
         {{u"Гудит и перегревается, выключается через час игры", 17, 1800},
          {u"Нет изображения через HDMI", 18, 2200},
          {u"Не читает диски", -1, 2500},
          {u"Не видит геймпад", -1, 1200}},
         words({u"Приставка", u"Приставка, геймпад, кабель питания"})},
    };
    return list;
}

const Words &conditions()
{
    static const Words list =
        words({u"Потёртости на корпусе", u"Царапины на экране", u"Скол на углу корпуса", u"Следы влаги",
               u"Без видимых повреждений", u"Трещина на задней крышке", u"Погнут корпус"});
    return list;
}

const Words &notes()
{
    static const Words list =
        words({u"Клиент просит позвонить перед ремонтом", u"Пароль от устройства сообщён",
               u"Сохранить данные пользователя", u"Клиент ждёт к выходным", u"Согласовано по телефону",
               u"Повторное обращение"});
    return list;
}

const Words &sources()
{
    static const Words list = words({u"Прямой заказ", u"Прямой заказ", u"Прямой заказ", u"Онлайн-запись",
                                     u"Рекомендация", u"Повторный клиент", u"Сайт"});
    return list;
}

const Words &supplierNames()
{
    static const Words list = words({u"ООО «Деталь-Опт»", u"ИП Гришин А. В.", u"ООО «Мобайл Партс»"});
    return list;
}

QString micros(const QDateTime &moment)
{
    return QString::number(moment.toMSecsSinceEpoch() * 1000);
}

QString money(std::int64_t kopecks)
{
    return QString::number(kopecks / 100);
}

struct Client {
    QString name;
    QString phone;
    QString email;
};

struct Status {
    const char16_t *key;
    int weight;
};

// Share of orders per status, roughly what a busy month looks like.
const std::vector<Status> &statusWeights()
{
    static const std::vector<Status> list{
        {u"new", 8},          {u"diagnostics", 7}, {u"waiting_approval", 6}, {u"waiting_parts", 7},
        {u"in_progress", 12}, {u"ready", 9},       {u"completed", 43},       {u"cancelled", 8}};
    return list;
}

struct Dated {
    QDateTime at;
    json::Object record;
};

// Identifier suffixes are microsecond clock readings, as the client makes them; two records made
// in the same millisecond get neighbouring readings.
class Stamps {
public:
    QString take(const QDateTime &moment)
    {
        std::int64_t value = moment.toMSecsSinceEpoch() * 1000;
        while (!m_used.insert(value).second)
            ++value;
        return QString::number(value);
    }

private:
    std::set<std::int64_t> m_used;
};

struct StockState {
    int quantity = 0;
    int reserved = 0;
    int used = 0;
};

} // namespace

json::Object demoSnapshot(int orderCount, const QDateTime &nowLocal, std::uint32_t seed,
                          const DemoStaff &staff)
{
    Dice dice(seed);
    Stamps stamps;
    const QDateTime now = nowLocal.toUTC();

    // Clients: some come back, so there are fewer clients than orders.
    std::vector<Client> clients;
    const int clientCount = std::max(1, orderCount * 7 / 10);
    for (int i = 0; i < clientCount; ++i) {
        const bool female = dice.chance(0.45);
        const QString surname = dice.pick(surnames());
        const QString name = female ? dice.pick(femaleNames()) + u' ' + surname + u'а'
                                    : dice.pick(maleNames()) + u' ' + surname;
        const QString phone = QStringLiteral("+7 9%1 %2-%3-%4")
                                  .arg(dice.between(0, 99), 2, 10, QLatin1Char('0'))
                                  .arg(dice.between(100, 999))
                                  .arg(dice.between(0, 99), 2, 10, QLatin1Char('0'))
                                  .arg(dice.between(0, 99), 2, 10, QLatin1Char('0'));
        const QString email =
            dice.chance(0.25) ? QStringLiteral("client%1@example.ru").arg(i + 1) : QString();
        clients.push_back({name, phone, email});
    }

    // Statuses first, then a creation moment that fits each status.
    int weightSum = 0;
    for (const Status &status : statusWeights())
        weightSum += status.weight;
    struct Draft {
        QString status;
        QDateTime createdAt;
    };
    std::vector<Draft> drafts;
    for (const Status &status : statusWeights()) {
        const int count = std::max(1, int(std::lround(double(orderCount) * status.weight / weightSum)));
        for (int i = 0; i < count; ++i)
            drafts.push_back({QString::fromUtf16(status.key), {}});
    }
    while (int(drafts.size()) > orderCount)
        drafts.erase(drafts.begin() + std::ptrdiff_t(dice.between(0, int(drafts.size()) - 1)));
    while (int(drafts.size()) < orderCount)
        drafts.push_back({QStringLiteral("completed"), {}});
    for (Draft &draft : drafts) {
        std::int64_t maxAgeMinutes = 0;
        std::int64_t minAgeMinutes = 10;
        if (draft.status == u"new")
            maxAgeMinutes = 3 * 24 * 60;
        else if (draft.status == u"completed" || draft.status == u"cancelled")
            minAgeMinutes = 5 * 24 * 60, maxAgeMinutes = 180 * 24 * 60;
        else
            minAgeMinutes = 60, maxAgeMinutes = 21 * 24 * 60;
        QDateTime created = now.addSecs(-60 * dice.between64(minAgeMinutes, maxAgeMinutes));
        // Orders are taken in working hours, Moscow time (UTC+3).
        const int hour = created.time().hour();
        if (hour < 7 || hour > 16)
            created = created.addSecs(3600 * (dice.between(7, 16) - hour));
        if (created > now)
            created = now.addSecs(-600);
        draft.createdAt = created.addMSecs(dice.between(0, 999));
        if (draft.createdAt > now)
            draft.createdAt = now.addSecs(-60);
    }
    std::sort(drafts.begin(), drafts.end(),
              [](const Draft &a, const Draft &b) { return a.createdAt < b.createdAt; });

    const Words technicians{staff.technician, QStringLiteral("Сергей Волков")};
    const Words managers{staff.manager, staff.manager, staff.owner};
    std::vector<StockState> stock(parts().size());
    std::vector<Dated> payments;
    json::ArrayBuilder orders(orderCount);
    std::int64_t cashIncome = 0;
    std::int64_t cardIncome = 0;

    std::vector<json::Object> ordered;
    for (int index = 0; index < int(drafts.size()); ++index) {
        const Draft &draft = drafts[std::size_t(index)];
        const int number = index + 1;
        const QString suffix = stamps.take(draft.createdAt);
        const Client &client = clients[std::size_t(dice.between(0, int(clients.size()) - 1))];
        const DeviceKind &kind = deviceKinds()[std::size_t(dice.between(0, 100) < 45   ? 0
                                                           : dice.between(0, 100) < 50 ? 1
                                                                                       : dice.between(2, 4))];
        const Repair &repair = dice.pick(kind.repairs);
        const QString &status = draft.status;
        const bool active = status != u"completed" && status != u"cancelled";

        // Items: the part from stock and the work, for orders past diagnostics.
        const bool priced = status != u"new" && status != u"diagnostics" && status != u"cancelled";
        json::ArrayBuilder items;
        std::int64_t agreed = 0;
        if (priced && repair.partIndex >= 0 && dice.chance(0.7)) {
            const Part &part = parts()[std::size_t(repair.partIndex)];
            const std::int64_t partPrice = std::int64_t(part.priceRoubles) * 100;
            items.append(json::Object{{u"id", QStringLiteral("item-%1-1").arg(suffix)},
                                      {u"name", QString::fromUtf16(part.name)},
                                      {u"quantity", 1},
                                      {u"priceKopecks", partPrice}});
            agreed += partPrice;
            StockState &state = stock[std::size_t(repair.partIndex)];
            if (status == u"completed" || status == u"ready")
                state.used += 1;
            else if (status != u"cancelled")
                state.reserved += 1;
            if (dice.chance(0.3)) {
                // Hourly work, sometimes in halves of an hour.
                const double hours = dice.chance(0.5) ? 1.5 : 2.0;
                items.append(json::Object{{u"id", QStringLiteral("item-%1-2").arg(suffix)},
                                          {u"name", QStringLiteral("Работа мастера, ч")},
                                          {u"quantity", hours},
                                          {u"priceKopecks", 120000}});
                agreed += std::llround(hours * 120000);
            } else {
                const std::int64_t labour = std::int64_t(repair.labourRoubles) * 100;
                items.append(json::Object{{u"id", QStringLiteral("item-%1-2").arg(suffix)},
                                          {u"name", QStringLiteral("Замена и проверка")},
                                          {u"quantity", 1},
                                          {u"priceKopecks", labour}});
                agreed += labour;
            }
        } else if (priced) {
            const int extra =
                repair.partIndex >= 0 ? parts()[std::size_t(repair.partIndex)].priceRoubles : 1500;
            agreed = (std::int64_t(repair.labourRoubles + extra) / 100 * 100) * 100;
        } else if (status == u"diagnostics" && dice.chance(0.5)) {
            agreed = 50000; // diagnostics fee agreed at intake
        }
        if (status == u"cancelled")
            agreed = dice.chance(0.5) ? 0 : 50000;

        // Deadlines: active orders have one, a fair share of them already passed.
        json::Value deadline;
        if (active || dice.chance(0.6)) {
            const QDateTime due = draft.createdAt.addSecs(3600 * 24 * dice.between(1, 10));
            deadline = isoUtc(QDateTime(due.date(), QTime(16, 0), Qt::UTC));
        }
        QDateTime updated = draft.createdAt.addSecs(60 * dice.between(5, 60 * 24 * (active ? 3 : 8)));
        if (updated > now)
            updated = now.addSecs(-dice.between(1, 600));
        if (updated < draft.createdAt)
            updated = draft.createdAt;

        // Payments: paid in full when collected, prepayments on some running repairs.
        std::int64_t paid = 0;
        auto pay = [&](std::int64_t amount, const QDateTime &at, const QString &basis) {
            const QString method = dice.chance(0.5)   ? QStringLiteral("cash")
                                   : dice.chance(0.8) ? QStringLiteral("card")
                                                      : QStringLiteral("qr");
            const bool cash = method == u"cash";
            (cash ? cashIncome : cardIncome) += amount;
            payments.push_back({at, json::Object{{u"id", QStringLiteral("payment-%1").arg(stamps.take(at))},
                                                 {u"occurredAt", isoUtc(at)},
                                                 {u"amountKopecks", amount},
                                                 {u"direction", u"income"},
                                                 {u"method", method},
                                                 {u"cashbox", cash ? QStringLiteral("Основная касса")
                                                                   : QStringLiteral("Безналичные")},
                                                 {u"basis", basis},
                                                 {u"counterparty", client.name},
                                                 {u"orderNumber", number},
                                                 {u"employee", dice.pick(managers)},
                                                 {u"comment", u""}}});
            paid += amount;
        };
        if (agreed > 0 && (status == u"in_progress" || status == u"waiting_parts" || status == u"ready") &&
            dice.chance(0.4)) {
            const std::int64_t prepayment = agreed / 2 / 10000 * 10000;
            if (prepayment > 0)
                pay(prepayment, draft.createdAt.addSecs(120),
                    QStringLiteral("Предоплата по заказу №%1").arg(number));
        }
        if (status == u"completed" && agreed > 0) {
            if (dice.chance(0.3)) {
                const std::int64_t prepayment = agreed / 2 / 10000 * 10000;
                if (prepayment > 0)
                    pay(prepayment, draft.createdAt.addSecs(120),
                        QStringLiteral("Предоплата по заказу №%1").arg(number));
            }
            if (agreed - paid > 0)
                pay(agreed - paid, updated, QStringLiteral("Оплата заказа №%1").arg(number));
        }

        const bool hasTechnician = status != u"new";
        json::Object order{
            {u"id", QStringLiteral("order-%1").arg(suffix)},
            {u"number", number},
            {u"createdAt", isoUtc(draft.createdAt)},
            {u"updatedAt", isoUtc(updated)},
            {u"status", status},
            {u"deadlineAt", deadline},
            {u"client", json::Object{{u"id", QStringLiteral("client-%1").arg(suffix)},
                                     {u"name", client.name},
                                     {u"phone", client.phone},
                                     {u"email", client.email}}},
            {u"device", dice.pick(kind.devices)},
            {u"storageCapacity", dice.chance(0.7) ? dice.pick(kind.capacities) : QString()},
            {u"serialNumber",
             dice.chance(0.6) ? QStringLiteral("SN%1").arg(dice.between64(100000000, 999999999)) : QString()},
            {u"malfunction", QString::fromUtf16(repair.malfunction)},
            {u"completeness", dice.pick(kind.completeness)},
            {u"condition", dice.pick(conditions())},
            {u"notes", dice.chance(0.3) ? dice.pick(notes()) : QString()},
            {u"kind", dice.chance(0.06) ? u"warranty" : u"paid"},
            {u"agreedAmountKopecks", agreed},
            {u"paidKopecks", paid},
            {u"manager", dice.pick(managers)},
            {u"technician", hasTechnician ? dice.pick(technicians) : QString()},
            {u"source", dice.pick(sources())},
            {u"location", dice.pick(staff.branches)},
            {u"deliveryRequired", dice.chance(0.08)},
            {u"items", items.build()},
            {u"attachments", json::Array()}};
        ordered.push_back(order);
    }
    // Newest first, as the client keeps them.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        orders.append(*it);

    // Expenses of the last months.
    std::int64_t cashExpense = 0;
    std::int64_t cardExpense = 0;
    const Words monthNames = words({u"январь", u"февраль", u"март", u"апрель", u"май", u"июнь", u"июль",
                                    u"август", u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"});
    for (int month = 0; month < 4; ++month) {
        const QDateTime rentAt = now.addDays(-30 * month - dice.between(1, 5));
        const std::int64_t rent = 4500000;
        cardExpense += rent;
        payments.push_back(
            {rentAt, json::Object{{u"id", QStringLiteral("payment-%1").arg(stamps.take(rentAt))},
                                  {u"occurredAt", isoUtc(rentAt)},
                                  {u"amountKopecks", rent},
                                  {u"direction", u"expense"},
                                  {u"method", u"bank_transfer"},
                                  {u"cashbox", u"Безналичные"},
                                  {u"basis", QStringLiteral("Аренда помещения за %1")
                                                 .arg(monthNames[rentAt.date().month() - 1])},
                                  {u"counterparty", u"ООО «Садовая недвижимость»"},
                                  {u"employee", staff.owner},
                                  {u"comment", u""}}});
        const QDateTime suppliesAt = now.addDays(-30 * month - dice.between(6, 20));
        const std::int64_t supplies = std::int64_t(dice.between(150, 600)) * 10000;
        cashExpense += supplies;
        payments.push_back(
            {suppliesAt, json::Object{{u"id", QStringLiteral("payment-%1").arg(stamps.take(suppliesAt))},
                                      {u"occurredAt", isoUtc(suppliesAt)},
                                      {u"amountKopecks", supplies},
                                      {u"direction", u"expense"},
                                      {u"method", u"cash"},
                                      {u"cashbox", u"Основная касса"},
                                      {u"basis", u"Закупка запчастей"},
                                      {u"counterparty", dice.pick(supplierNames())},
                                      {u"employee", staff.manager},
                                      {u"comment", u""}}});
    }
    std::sort(payments.begin(), payments.end(), [](const Dated &a, const Dated &b) { return a.at > b.at; });
    json::ArrayBuilder paymentList;
    for (const Dated &payment : payments)
        paymentList.append(payment.record);

    const std::int64_t openingCash = 1000000;
    const json::Array cashboxes{
        json::Object{{u"id", QStringLiteral("cashbox-%1").arg(micros(now.addDays(-200)))},
                     {u"name", u"Основная касса"},
                     {u"balanceKopecks", openingCash + cashIncome - cashExpense}},
        json::Object{{u"id", QStringLiteral("cashbox-%1").arg(micros(now.addDays(-200).addMSecs(1)))},
                     {u"name", u"Безналичные"},
                     {u"balanceKopecks", cardIncome - cardExpense}}};

    // Stock: each part was received, some went into orders, some is held for running orders.
    json::ArrayBuilder catalog;
    std::vector<Dated> movements;
    for (std::size_t i = 0; i < parts().size(); ++i) {
        const Part &part = parts()[i];
        StockState &state = stock[i];
        const int onHand =
            std::max(state.reserved, dice.between(0, 8)) + (dice.chance(0.2) ? 0 : dice.between(0, 3));
        state.quantity = onHand;
        const QString itemId =
            QStringLiteral("catalog-%1").arg(micros(now.addDays(-190).addMSecs(qint64(i))));
        const QString name = QString::fromUtf16(part.name);
        const std::int64_t cost = std::int64_t(part.costRoubles) * 100;
        catalog.append(
            json::Object{{u"id", itemId},
                         {u"sku", QString::fromUtf16(part.sku)},
                         {u"barcode", u""},
                         {u"name", name},
                         {u"kind", QString::fromUtf16(part.kind)},
                         {u"category", QString::fromUtf16(part.category)},
                         {u"unit", u"шт."},
                         {u"location", u"Основной склад"},
                         {u"supplier", dice.pick(supplierNames())},
                         {u"quantity", state.quantity},
                         {u"reserved", state.reserved},
                         {u"reorderPoint", part.kind == std::u16string_view(u"consumable") ? 2 : 1},
                         {u"costKopecks", cost},
                         {u"priceKopecks", std::int64_t(part.priceRoubles) * 100},
                         {u"active", true}});
        int quantity = 0;
        int reserved = 0;
        auto move = [&](const QDateTime &at, const QString &kind, int quantityDelta, int reservedDelta,
                        const QString &reason, const QString &employee) {
            quantity += quantityDelta;
            reserved += reservedDelta;
            movements.push_back({at, json::Object{{u"id", QStringLiteral("movement-%1").arg(stamps.take(at))},
                                                  {u"itemId", itemId},
                                                  {u"itemName", name},
                                                  {u"occurredAt", isoUtc(at)},
                                                  {u"kind", kind},
                                                  {u"quantityDelta", quantityDelta},
                                                  {u"reservedDelta", reservedDelta},
                                                  {u"quantityAfter", quantity},
                                                  {u"reservedAfter", reserved},
                                                  {u"unitCostKopecks", cost},
                                                  {u"reason", reason},
                                                  {u"employee", employee}}});
        };
        const QDateTime received = now.addDays(-dice.between(40, 90)).addMSecs(qint64(i));
        move(received, QStringLiteral("receipt"), state.quantity + state.used, 0,
             QStringLiteral("Поставка от %1").arg(dice.pick(supplierNames())), staff.manager);
        if (state.used > 0)
            move(received.addDays(dice.between(5, 30)), QStringLiteral("writeoff"), -state.used, 0,
                 QStringLiteral("Установлено в заказы"), staff.technician);
        if (state.reserved > 0)
            move(now.addDays(-dice.between(1, 4)).addMSecs(qint64(i)), QStringLiteral("reserve"), 0,
                 state.reserved, QStringLiteral("Резерв под текущие ремонты"), staff.manager);
    }
    std::sort(movements.begin(), movements.end(), [](const Dated &a, const Dated &b) { return a.at > b.at; });
    json::ArrayBuilder movementList;
    for (const Dated &movement : movements)
        movementList.append(movement.record);

    // A purchase plan with formulas, as a manager would keep it.
    const QDateTime sheetMoment = now.addDays(-12);
    json::ObjectBuilder cells;
    const Words header = words({u"Позиция", u"Кол-во", u"Цена, ₽", u"Сумма, ₽", u"Поставщик"});
    for (int column = 0; column < int(header.size()); ++column)
        cells.insert(QStringLiteral("0:%1").arg(column), header[std::size_t(column)]);
    const int planRows = 6;
    for (int row = 1; row <= planRows; ++row) {
        const Part &part = parts()[std::size_t((row * 3) % int(parts().size()))];
        cells.insert(QStringLiteral("%1:0").arg(row), QString::fromUtf16(part.name));
        cells.insert(QStringLiteral("%1:1").arg(row), QString::number(dice.between(2, 10)));
        cells.insert(QStringLiteral("%1:2").arg(row), money(std::int64_t(part.costRoubles) * 100));
        cells.insert(QStringLiteral("%1:3").arg(row), QStringLiteral("=B%1*C%1").arg(row + 1));
        cells.insert(QStringLiteral("%1:4").arg(row), dice.pick(supplierNames()));
    }
    cells.insert(QStringLiteral("%1:0").arg(planRows + 1), QStringLiteral("Итого"));
    cells.insert(QStringLiteral("%1:3").arg(planRows + 1), QStringLiteral("=SUM(D2:D%1)").arg(planRows + 1));
    const json::Object sheet{{u"id", QStringLiteral("sheet-%1").arg(micros(sheetMoment))},
                             {u"name", u"Лист 1"},
                             {u"rowCount", 30},
                             {u"columnCount", 12},
                             {u"cells", cells.build()},
                             {u"styles", json::Object()},
                             {u"merges", json::Array()}};
    const json::Array spreadsheets{
        json::Object{{u"id", QStringLiteral("spreadsheet-%1").arg(micros(sheetMoment))},
                     {u"title", u"План закупок"},
                     {u"createdAt", isoUtc(sheetMoment)},
                     {u"updatedAt", isoUtc(now.addDays(-2))},
                     {u"sheets", json::Array{sheet}}}};

    auto service = [&](int offset, const char16_t *name, int minutes, int roubles, bool serviceActive) {
        return json::Object{
            {u"id", QStringLiteral("service-%1").arg(micros(now.addDays(-150).addMSecs(offset)))},
            {u"name", QString::fromUtf16(name)},
            {u"durationMinutes", minutes},
            {u"priceKopecks", std::int64_t(roubles) * 100},
            {u"active", serviceActive}};
    };
    json::ArrayBuilder schedule;
    for (int weekday = 0; weekday <= 6; ++weekday) {
        const bool saturday = weekday == 6;
        schedule.append(json::Object{{u"weekday", weekday},
                                     {u"enabled", weekday != 0},
                                     {u"start", saturday ? u"11:00" : u"10:00"},
                                     {u"end", saturday ? u"18:00" : u"20:00"}});
    }
    const json::Object bookingSettings{
        {u"enabled", true},
        {u"title", u"Запись в Сервис Velmora"},
        {u"description",
         u"Ремонт смартфонов, ноутбуков, планшетов и игровых приставок. Диагностика бесплатно."},
        {u"address", u"г. Москва, ул. Садовая, 12"},
        {u"phone", u"+7 495 123-45-67"},
        {u"slotIntervalMinutes", 30},
        {u"horizonDays", 30},
        {u"services", json::Array{service(0, u"Диагностика", 30, 0, true),
                                  service(1, u"Замена экрана смартфона", 90, 3500, true),
                                  service(2, u"Замена аккумулятора", 60, 1500, true),
                                  service(3, u"Чистка ноутбука от пыли", 90, 2500, true),
                                  service(4, u"Ремонт игровой приставки", 120, 3000, false)}},
        {u"schedule", schedule.build()}};

    const json::Object profile{{u"name", demoOrganizationName},
                               {u"tagline", u"Ремонт цифровой техники"},
                               {u"address", u"г. Москва, ул. Садовая, 12"},
                               {u"phone", u"+7 495 123-45-67"},
                               {u"workHours", u"Пн–Пт 10:00–20:00, Сб 11:00–18:00"}};

    return json::Object{{u"orders", orders.build()},        {u"organizationProfile", profile},
                        {u"payments", paymentList.build()}, {u"cashboxes", cashboxes},
                        {u"catalog", catalog.build()},      {u"stockMovements", movementList.build()},
                        {u"spreadsheets", spreadsheets},    {u"bookingSettings", bookingSettings}};
}

} // namespace crmserver
