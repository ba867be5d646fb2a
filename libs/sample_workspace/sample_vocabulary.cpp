/*
 * Supplies the fixed vocabulary for generated repair-shop data: Russian names, short texts, a
 * table of parts, device kinds with their usual faults, and order statuses with weights. Each
 * function keeps its table in static storage and returns a Words or a span made from it, so
 * repeated calls refer to the same constant data. Some tables are tied together by position alone:
 * a repair names its part by row number in parts(), and the months follow the calendar. Order and
 * repetition therefore carry meaning and have to survive edits.
 */
#include "sample_vocabulary.h"

#include <array>

namespace sample {

namespace {

// Passes on the array's address and its length, which is deduced, so a word can be added to a list
// without updating a count. The array has to be static: a temporary would also bind to this
// parameter, but would be gone once the full expression ends.
template<std::size_t N>
Words words(const std::array<const char16_t *, N> &list)
{
    return Words(list.data(), list.size());
}

} // namespace

Words maleNames()
{
    // The element type is deduced from the literals, which decay to const char16_t * whatever
    // their length. An entry without the u prefix would have another type and break the deduction.
    // The compiler must read this source as UTF-8, or the Cyrillic text comes out garbled.
    static constexpr std::array list{u"Александр", u"Сергей", u"Дмитрий", u"Андрей", u"Алексей",
                                     u"Максим",    u"Иван",   u"Михаил",  u"Артём",  u"Николай",
                                     u"Павел",     u"Роман",  u"Олег",    u"Денис",  u"Константин",
                                     u"Виктор",    u"Кирилл", u"Юрий",    u"Матвей", u"Егор"};
    return words(list);
}

Words femaleNames()
{
    static constexpr std::array list{u"Елена", u"Ольга",    u"Наталья",   u"Татьяна", u"Ирина",     u"Анна",
                                     u"Мария", u"Светлана", u"Екатерина", u"Юлия",    u"Марина",    u"Дарья",
                                     u"Алина", u"Ксения",   u"Виктория",  u"Полина",  u"Анастасия", u"Софья"};
    return words(list);
}

Words surnames()
{
    // Masculine forms ending in -ов, -ев, -ёв or -ин, which become feminine by adding "а", as
    // Иванов becomes Иванова. A surname in -ский changes its ending instead and would not fit that
    // pattern.
    static constexpr std::array list{
        u"Иванов",   u"Смирнов",    u"Кузнецов", u"Попов",    u"Васильев", u"Петров",   u"Соколов",
        u"Михайлов", u"Новиков",    u"Фёдоров",  u"Морозов",  u"Волков",   u"Алексеев", u"Лебедев",
        u"Семёнов",  u"Егоров",     u"Павлов",   u"Козлов",   u"Степанов", u"Николаев", u"Орлов",
        u"Андреев",  u"Макаров",    u"Никитин",  u"Захаров",  u"Зайцев",   u"Соловьёв", u"Борисов",
        u"Яковлев",  u"Григорьев",  u"Романов",  u"Воробьёв", u"Сергеев",  u"Фролов",   u"Александров",
        u"Дмитриев", u"Королёв",    u"Гусев",    u"Киселёв",  u"Ильин",    u"Максимов", u"Поляков",
        u"Сорокин",  u"Виноградов", u"Белов",    u"Медведев", u"Антонов",  u"Тарасов",  u"Жуков"};
    return words(list);
}

// Neither a first name nor a finished patronymic: each stem takes "ич" for a man and "на" for a
// woman, so Сергеев gives Сергеевич and Сергеевна. A new entry has to work with both endings,
// which a patronymic such as Ильич does not.
Words patronymicStems()
{
    static constexpr std::array list{u"Александров", u"Дмитриев", u"Сергеев",  u"Андреев",
                                     u"Алексеев",    u"Михайлов", u"Николаев", u"Владимиров"};
    return words(list);
}

Words conditions()
{
    // Two of the eight entries describe an undamaged device, so an even pick gives one of them a
    // quarter of the time. Nothing here ties an entry to a device kind, so the wording has to suit
    // more than phones.
    static constexpr std::array list{
        u"Потёртости на корпусе",   u"Царапины на экране",       u"Скол на углу корпуса", u"Следы влаги",
        u"Без видимых повреждений", u"Трещина на задней крышке", u"Погнут корпус",        u"Как новый"};
    return words(list);
}

Words notes()
{
    // Free-standing remarks without a closing full stop; none names a device or a part, so they
    // can stand beside different repairs.
    static constexpr std::array list{u"Клиент просит позвонить перед ремонтом",
                                     u"Пароль от устройства сообщён",
                                     u"Сохранить данные пользователя",
                                     u"Клиент ждёт к выходным",
                                     u"Согласовано по телефону",
                                     u"Повторное обращение",
                                     u"Срочный ремонт"};
    return words(list);
}

Words sources()
{
    // The repeated entry is a weight: an even pick returns it in 3 of 8 cases, or 37.5 percent,
    // and each of the other five in 12.5 percent. Removing the repeats would make all six equally
    // likely.
    static constexpr std::array list{u"Прямой заказ", u"Прямой заказ",     u"Прямой заказ", u"Онлайн-запись",
                                     u"Рекомендация", u"Повторный клиент", u"Звонок",       u"Сайт"};
    return words(list);
}

Words suppliers()
{
    // Complete display names, with the legal form and quotation marks already in the text.
    static constexpr std::array list{u"ООО «Деталь-Опт»", u"ИП Гришин А. В.", u"ООО «Мобайл Партс»"};
    return words(list);
}

Words monthNames()
{
    // January is at index 0, while monthOf() counts from 1, so its result needs 1 subtracted:
    // March is month 3 and stands at index 2. The names are in the nominative, fit for standing
    // alone but not for a date with a day, which takes the genitive.
    static constexpr std::array list{u"январь", u"февраль", u"март",     u"апрель",  u"май",    u"июнь",
                                     u"июль",   u"август",  u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
    return words(list);
}

Words otherTechnicians()
{
    // Whole names, first name before surname, with the surname already in the right gender; they
    // need no ending added, unlike entries of surnames().
    static constexpr std::array list{u"Сергей Волков", u"Марина Белова"};
    return words(list);
}

// The row order is part of the contract: the repairs in deviceKinds() refer to these rows by
// zero-based position, from 0 for DSP-IP11 to 24 for STK-XM. Add new rows at the end. One inserted
// further up would still compile, but would shift the later rows and leave repairs pointing at the
// wrong parts; removing or sorting rows does the same.
std::span<const Part> parts()
{
    static constexpr std::array list{
        Part{u"DSP-IP11", u"Дисплей iPhone 11", u"part", u"Дисплеи", 3900, 6500},
        Part{u"DSP-IP12", u"Дисплей iPhone 12 OLED", u"part", u"Дисплеи", 7800, 11900},
        Part{u"DSP-A52", u"Дисплей Samsung Galaxy A52 в рамке", u"part", u"Дисплеи", 5200, 8400},
        Part{u"DSP-RN10", u"Дисплей Xiaomi Redmi Note 10 Pro", u"part", u"Дисплеи", 3100, 5600},
        Part{u"BAT-IP11", u"Аккумулятор iPhone 11", u"part", u"Аккумуляторы", 1100, 2600},
        Part{u"BAT-IPXR", u"Аккумулятор iPhone XR", u"part", u"Аккумуляторы", 950, 2400},
        Part{u"BAT-A32", u"Аккумулятор Samsung Galaxy A32", u"part", u"Аккумуляторы", 900, 2200},
        Part{u"BAT-RN10", u"Аккумулятор Xiaomi BN59", u"part", u"Аккумуляторы", 800, 2000},
        Part{u"CON-USBC", u"Разъём зарядки USB Type-C", u"part", u"Разъёмы и шлейфы", 150, 900},
        Part{u"CON-LIGHT", u"Шлейф зарядки Lightning iPhone 11", u"part", u"Разъёмы и шлейфы", 650, 1900},
        Part{u"SPK-IP12", u"Слуховой динамик iPhone 12", u"part", u"Разъёмы и шлейфы", 450, 1500},
        Part{u"CAM-IP11", u"Основная камера iPhone 11", u"part", u"Камеры", 2300, 4500},
        Part{u"GLS-IP12", u"Заднее стекло iPhone 12", u"part", u"Корпуса", 700, 2500},
        Part{u"KB-IDEA3", u"Клавиатура Lenovo IdeaPad 3", u"part", u"Ноутбуки", 1700, 3500},
        Part{u"HNG-VB15", u"Петли матрицы ASUS VivoBook 15", u"part", u"Ноутбуки", 1200, 2800},
        Part{u"SSD-512", u"SSD-накопитель 512 ГБ", u"product", u"Накопители", 3200, 5200},
        Part{u"RAM-8", u"Модуль памяти DDR4 8 ГБ", u"product", u"Накопители", 1500, 2700},
        Part{u"FAN-PS4", u"Вентилятор охлаждения PlayStation 4", u"part", u"Игровые приставки", 900, 2300},
        Part{u"HDMI-PS5", u"HDMI-разъём PlayStation 5", u"part", u"Игровые приставки", 600, 2100},
        Part{u"GLS-PROT", u"Защитное стекло универсальное", u"product", u"Аксессуары", 90, 600},
        Part{u"CBL-USBC", u"Кабель USB Type-C, 1 м", u"product", u"Аксессуары", 150, 590},
        Part{u"TP-MX4", u"Термопаста, шприц 4 г", u"consumable", u"Расходники", 350, 700},
        Part{u"ADH-B7000", u"Клей для дисплеев B-7000", u"consumable", u"Расходники", 180, 400},
        Part{u"IPA-1L", u"Изопропиловый спирт, 1 л", u"consumable", u"Расходники", 420, 800},
        Part{u"STK-XM", u"Стик джойстика Joy-Con", u"part", u"Игровые приставки", 250, 900},
    };
    // The span holds just an address and a length, so the array must be static; with an ordinary
    // local array the caller would be left with a dangling view.
    return list;
}

// Groups the lists by kind of device, so that a laptop does not get a phone's fault or capacity.
// Within a kind the lists are independent of each other: their lengths differ, and equal positions
// do not belong together.
std::span<const DeviceKind> deviceKinds()
{
    static constexpr std::array iphones{u"Apple iPhone 11", u"Apple iPhone 12", u"Apple iPhone XR",
                                        u"Apple iPhone 13 Pro", u"Apple iPhone 14 Pro"};
    static constexpr std::array iphoneCapacities{u"", u"64 ГБ", u"128 ГБ", u"256 ГБ", u"512 ГБ"};
    // The second value is a row in parts(): 4 leads to BAT-IP11 and 12 to GLS-IP12. Where no row
    // applies it is -1, as for the Face ID fault, so it must be tested before it is used as an
    // index.
    static constexpr std::array iphoneRepairs{
        Repair{u"Разбит экран, сенсор работает частично", 0, 1500},
        Repair{u"Разбит экран после падения, изображения нет", 1, 1500},
        Repair{u"Быстро садится аккумулятор, выключается на холоде", 4, 800},
        Repair{u"Аккумулятор вздулся, отходит дисплей", 5, 900},
        Repair{u"Не заряжается, кабель не фиксируется в разъёме", 9, 1200},
        Repair{u"Не слышно собеседника при разговоре", 10, 1000},
        Repair{u"Размытое фото, камера не фокусируется", 11, 1000},
        Repair{u"Треснуло заднее стекло", 12, 2000},
        Repair{u"Не работает Face ID", -1, 3000},
        Repair{u"Попала вода, после сушки не включается", -1, 2500}};
    static constexpr std::array iphoneCompleteness{u"", u"Телефон", u"Телефон, чехол",
                                                   u"Телефон, коробка, кабель", u"Телефон без SIM-лотка"};

    static constexpr std::array androids{u"Samsung Galaxy A52",
                                         u"Samsung Galaxy S21",
                                         u"Xiaomi Redmi Note 10 Pro",
                                         u"Xiaomi Poco X3",
                                         u"Honor 50",
                                         u"Huawei P30 Lite",
                                         u"Realme 8"};
    static constexpr std::array androidCapacities{u"", u"64 ГБ", u"128 ГБ", u"256 ГБ"};
    // Rows 2 and 3 are displays, 6 and 7 batteries and 8 the USB Type-C connector; the last three
    // faults name no part.
    static constexpr std::array androidRepairs{Repair{u"Разбит экран, полосы на изображении", 2, 1500},
                                               Repair{u"Разбит дисплей, не работает сенсор", 3, 1300},
                                               Repair{u"Телефон разряжается за полдня", 6, 700},
                                               Repair{u"Не держит заряд, греется при зарядке", 7, 700},
                                               Repair{u"Не заряжается, разъём шатается", 8, 1100},
                                               Repair{u"Не включается после обновления", -1, 1500},
                                               Repair{u"Не видит SIM-карту", -1, 1200},
                                               Repair{u"Не ловит сеть, пропадает связь", -1, 1800}};
    static constexpr std::array androidCompleteness{u"", u"Телефон", u"Телефон, чехол-книжка",
                                                    u"Телефон, зарядное устройство"};

    static constexpr std::array laptops{u"Ноутбук Lenovo IdeaPad 3", u"Ноутбук ASUS VivoBook 15",
                                        u"Ноутбук HP Pavilion 15",   u"Ноутбук Acer Aspire 5",
                                        u"Apple MacBook Air M1",     u"Huawei MateBook D14"};
    static constexpr std::array laptopCapacities{u"256 ГБ SSD", u"512 ГБ SSD", u"1 ТБ HDD"};
    // A repair can name a row of any type: 21 is thermal paste, a consumable, and 15 and 16 are
    // the SSD and the memory module, both listed as products.
    static constexpr std::array laptopRepairs{
        Repair{u"Сильно греется и шумит, выключается под нагрузкой", 21, 2500},
        Repair{u"Залит чаем, не работают клавиши", 13, 1500},
        Repair{u"Сломана петля, крышка не держится", 14, 2000},
        Repair{u"Медленно работает, просят заменить диск на SSD", 15, 1200},
        Repair{u"Не хватает памяти, нужна вторая планка", 16, 600},
        Repair{u"Не включается, индикатор питания не горит", -1, 3500},
        Repair{u"Мерцает изображение, полосы на матрице", -1, 2500},
        Repair{u"Не работает тачпад", -1, 1500}};
    static constexpr std::array laptopCompleteness{
        u"Ноутбук, зарядное устройство", u"Ноутбук без зарядного устройства", u"Ноутбук, сумка, мышь"};

    static constexpr std::array tablets{u"Apple iPad 9", u"Apple iPad Air 4", u"Samsung Galaxy Tab S7",
                                        u"Lenovo Tab M10"};
    static constexpr std::array tabletCapacities{u"32 ГБ", u"64 ГБ", u"128 ГБ"};
    // Row 8 is the connector that the Android phones use as well, so a change to that row shows up
    // in both kinds.
    static constexpr std::array tabletRepairs{Repair{u"Разбит экран", -1, 2500},
                                              Repair{u"Не заряжается", 8, 1300},
                                              Repair{u"Не включается, была залита", -1, 3000}};
    static constexpr std::array tabletCompleteness{u"Планшет", u"Планшет, чехол"};

    static constexpr std::array consoles{u"Sony PlayStation 4 Slim", u"Sony PlayStation 5",
                                         u"Microsoft Xbox Series S", u"Nintendo Switch"};
    static constexpr std::array consoleCapacities{u"", u"500 ГБ", u"825 ГБ", u"1 ТБ"};
    // Rows 17, 18 and 24 are the parts filed under consoles; the last of them sits at the end of
    // the table, apart from the other two.
    static constexpr std::array consoleRepairs{
        Repair{u"Гудит и перегревается, выключается через час игры", 17, 1800},
        Repair{u"Нет изображения через HDMI", 18, 2200}, Repair{u"Дрифт левого стика", 24, 800},
        Repair{u"Не читает диски", -1, 2500}, Repair{u"Не видит геймпад", -1, 1200}};
    static constexpr std::array consoleCompleteness{u"Приставка", u"Приставка, геймпад, кабель питания"};

    static constexpr std::array others{u"Apple Watch Series 7", u"Наушники AirPods Pro",
                                       u"Электросамокат Xiaomi Mi Pro 2", u"Телевизор LG 43UP7500"};
    static constexpr std::array otherCapacities{u""};
    // No repair here names a part, since parts() has no rows made for these devices.
    static constexpr std::array otherRepairs{Repair{u"Не заряжается", -1, 1500},
                                             Repair{u"Не включается после падения", -1, 2000},
                                             Repair{u"Пропадает звук, хрипит динамик", -1, 1800},
                                             Repair{u"Не подключается к Wi-Fi и Bluetooth", -1, 1500}};
    static constexpr std::array otherCompleteness{u"", u"Только устройство", u"Устройство, зарядка",
                                                  u"Устройство, коробка, кабель"};

    // Built at run time on the first call, because words() is not constexpr; C++ guarantees that
    // this happens once, even with several threads. The arrays it is made from are static too and
    // outlast the call. The closing numbers add up to 100 (40 + 28 + 14 + 6 + 7 + 5), so each
    // reads as a percentage; raising one means lowering another to keep that.
    static const std::array list{
        DeviceKind{words(iphones), words(iphoneCapacities), iphoneRepairs, words(iphoneCompleteness), 40},
        DeviceKind{words(androids), words(androidCapacities), androidRepairs, words(androidCompleteness), 28},
        DeviceKind{words(laptops), words(laptopCapacities), laptopRepairs, words(laptopCompleteness), 14},
        DeviceKind{words(tablets), words(tabletCapacities), tabletRepairs, words(tabletCompleteness), 6},
        DeviceKind{words(consoles), words(consoleCapacities), consoleRepairs, words(consoleCompleteness), 7},
        DeviceKind{words(others), words(otherCapacities), otherRepairs, words(otherCompleteness), 5},
    };
    return list;
}

std::span<const StatusShare> recentStatuses()
{
    // The weights add up to 100. Laid end to end, "new" covers 1 to 8, "diagnostics" 9 to 15, and
    // so on up to "cancelled" at 93 to 100. Completed and cancelled together take 51, which leaves
    // 49 for the other six.
    static constexpr std::array list{StatusShare{u"new", 8},
                                     StatusShare{u"diagnostics", 7},
                                     StatusShare{u"waiting_approval", 6},
                                     StatusShare{u"waiting_parts", 7},
                                     StatusShare{u"in_progress", 12},
                                     StatusShare{u"ready", 9},
                                     StatusShare{u"completed", 43},
                                     StatusShare{u"cancelled", 8}};
    return list;
}

} // namespace sample
