/*
 * Fills a database with one demo organisation: three accounts with random passwords, two branches,
 * an invitation, booking requests and a generated snapshot. All rows go in through one write
 * transaction, and a row in settings marks the organisation as created. That marker is looked up
 * twice, first without the write lock and then under it, so two processes starting together make
 * one demo. The database gets only password hashes; the plain passwords go to a text file, which
 * later calls read back and return.
 */
#include "demo_seed.h"

#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "log.h"
#include "roles.h"
#include "secrets.h"
#include "validation.h"
#include "workspace_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace crmserver {

namespace {

// Key of the settings row whose value is the organisation's id. Changing it would make the next
// start miss an existing demo and try to create a second one.
const QString demoMarker = QStringLiteral("demo_organization_id");
const QString fileName = QStringLiteral("demo-accounts.txt");

struct DemoAccount {
    QString email;
    QString name;
    QString role;
    QString label;
    QString password;
};

// Returns the id stored under the marker, or an empty string when there is no such row; callers
// test for empty to learn whether the demo exists.
QString existingOrganization(Connection &connection)
{
    auto row = connection.query("SELECT value FROM settings WHERE key = ?", demoMarker);
    return row.next() ? row.text(0) : QString();
}

// A missing or unreadable file gives a notice to print instead of an error: the hashes cannot be
// turned back into passwords, and the server can start without them.
QString readCredentials(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Демо-организация уже создана, но файл %1 с паролями не найден.\n").arg(path);
    return QString::fromUtf8(file.readAll());
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so an interrupted write
// leaves the previous file whole. A failed write() also makes commit() return false, which is why
// its own result is not checked.
void writeCredentials(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(text.toUtf8());
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
    // Only the server's own user may read the demo passwords.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString seedDemo(Database &database, const QString &dataDir)
{
    const QString path = QDir(dataDir).filePath(fileName);
    {
        // The inner block ends this lease before the slow part, so the connection is back in the
        // pool when a second one is asked for below.
        auto connection = database.connection();
        if (!existingOrganization(*connection).isEmpty())
            return readCredentials(path);
    }

    const DemoStaff staff;
    std::vector<DemoAccount> accounts{
        {demoOwnerEmail, staff.owner, role::owner, QStringLiteral("Владелец"), randomPassword(16)},
        {QStringLiteral("manager@velmora.local"), staff.manager, role::manager, QStringLiteral("Менеджер"),
         randomPassword(16)},
        {QStringLiteral("master@velmora.local"), staff.technician, role::technician,
         QStringLiteral("Мастер, только просмотр"), randomPassword(16)},
    };
    // hashes[i] belongs to accounts[i]. Hashing is done before the transaction begins, so other
    // writers do not wait for it.
    std::vector<QString> hashes;
    for (const DemoAccount &account : accounts)
        hashes.push_back(hashPassword(account.password));

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The seed is fixed but the moment is not: the 200 orders are generated relative to the time
    // of the first start.
    const json::Object snapshot = demoSnapshot(200, now, 20240611u, staff);

    auto connection = database.connection();
    WriteTransaction transaction(*connection);
    // BEGIN IMMEDIATE has the write lock by now, so this answer stays true until the transaction
    // ends. Returning here drops the transaction, which rolls back with nothing written.
    if (!existingOrganization(*connection).isEmpty())
        return readCredentials(path); // another process was quicker
    // All three addresses are checked before the first insert, to fail with a message that names
    // the address. The exception leaves through the transaction's destructor, so the data stays as
    // it was.
    for (const DemoAccount &account : accounts) {
        auto taken = connection->query("SELECT 1 FROM accounts WHERE email_key = ?", emailKey(account.email));
        if (taken.next())
            throw std::runtime_error("the demo e-mail " + account.email.toStdString() +
                                     " already belongs to an account of this data folder");
    }

    const QString organizationId = foundOrganization(*connection, demoOrganizationName, snapshot);
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const DemoAccount &account = accounts[i];
        const QString accountId = newId(QStringLiteral("account"));
        // Accounts are dated 200 days back and one second apart: the owner at +0 s, the manager at
        // +1 s, the technician at +2 s. Sorting by creation time therefore keeps the order of the
        // list.
        const QString created = isoUtc(now.addDays(-200).addSecs(qint64(i)));
        connection->execute(
            "INSERT INTO accounts (id, email, email_key, password_hash, created_at) VALUES (?, ?, ?, ?, ?)",
            accountId, account.email, emailKey(account.email), hashes[i], created);
        // The member row ties the account to the organisation and carries the role. The phone ends
        // in i + 1, so the three members get 01, 02 and 03.
        connection->execute(
            "INSERT INTO members (id, organization_id, account_id, name, phone, role, active, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
            newId(QStringLiteral("member")), organizationId, accountId, account.name,
            QStringLiteral("+7 916 000-00-0%1").arg(i + 1), account.role, created);
    }

    struct Branch {
        QString address;
        QString phone;
        QString hours;
    };
    const Branch branches[] = {
        {QStringLiteral("г. Москва, ул. Садовая, 12"), QStringLiteral("+7 495 123-45-67"),
         QStringLiteral("Пн–Пт 10:00–20:00, Сб 11:00–18:00")},
        {QStringLiteral("г. Москва, ул. Профсоюзная, 56"), QStringLiteral("+7 495 765-43-21"),
         QStringLiteral("Ежедневно 10:00–21:00")},
    };
    // The names come from the staff options and the addresses from the table above, paired by
    // index, so both need two entries in the same order. The creation dates are 190 and 130 days
    // ago.
    for (int i = 0; i < 2; ++i) {
        connection->execute(
            "INSERT INTO branches (id, organization_id, name, address, phone, work_hours, active, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
            newId(QStringLiteral("branch")), organizationId, staff.branches[i], branches[i].address,
            branches[i].phone, branches[i].hours, isoUtc(now.addDays(-190 + 60 * i)));
    }
    connection->execute("INSERT INTO invitations (id, organization_id, email, email_key, role, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?)",
                        newId(QStringLiteral("invitation")), organizationId,
                        QStringLiteral("kassa@velmora.local"), QStringLiteral("kassa@velmora.local"),
                        role::cashier, isoUtc(now.addDays(-1)));

    // Booking requests: two fresh ones not yet seen, the rest handled.
    const json::Array services = snapshot.get(u"bookingSettings").toObject().get(u"services").toArray();
    // The requests below use indexes 0 to 3, so the snapshot's booking settings must list at least
    // four services.
    auto serviceAt = [&](int index) {
        return services.at(index).toObject();
    };
    // dayOffset counts days from today and may be negative for past visits; hoursAgo dates the
    // request itself. The service is an index into the snapshot's list, not an id.
    struct Request {
        int dayOffset;
        const char *time;
        int service;
        QString client;
        QString phone;
        QString status;
        bool read;
        QString comment;
        int hoursAgo;
    };
    const Request requests[] = {
        {1, "11:30", 1, QStringLiteral("Ольга Сорокина"), QStringLiteral("+7 926 410-22-19"),
         QStringLiteral("new"), false, QStringLiteral("Разбит экран на Samsung Galaxy A52"), 2},
        {2, "15:00", 0, QStringLiteral("Павел Григорьев"), QStringLiteral("+7 903 771-05-44"),
         QStringLiteral("new"), false, QString(), 5},
        {3, "12:00", 3, QStringLiteral("Марина Белова"), QStringLiteral("+7 985 130-67-02"),
         QStringLiteral("new"), true, QStringLiteral("Ноутбук сильно шумит"), 20},
        {1, "17:30", 2, QStringLiteral("Константин Жуков"), QStringLiteral("+7 916 555-18-90"),
         QStringLiteral("confirmed"), true, QString(), 30},
        {-3, "10:30", 0, QStringLiteral("Алина Тарасова"), QStringLiteral("+7 977 802-33-61"),
         QStringLiteral("completed"), true, QString(), 120},
        {-1, "16:00", 1, QStringLiteral("Юрий Медведев"), QStringLiteral("+7 915 246-80-13"),
         QStringLiteral("cancelled"), true, QStringLiteral("Перенесу на следующую неделю"), 70},
    };
    for (const Request &request : requests) {
        const json::Object service = serviceAt(request.service);
        QDate date = QDate::currentDate().addDays(request.dayOffset);
        // Moves away from today in the direction of the offset, so a future visit stays in the
        // future and a past one in the past. With offset 1 on a Saturday, Sunday becomes Monday;
        // with -1 on a Monday, Sunday becomes Saturday.
        if (date.dayOfWeek() == 7) // the centre is closed on Sundays
            date = date.addDays(request.dayOffset >= 0 ? 1 : -1);
        // The service's name is copied beside its id, both taken from the snapshot, so the row
        // agrees with the services the organisation offers.
        connection->execute(
            "INSERT INTO appointments (id, organization_id, status, is_read, date, time, service_id, "
            "service_name, client_name, client_phone, comment, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            newId(QStringLiteral("appointment")), organizationId, request.status, request.read,
            date.toString(Qt::ISODate), request.time, service.get(u"id").toString(),
            service.get(u"name").toString(), request.client, request.phone, request.comment,
            isoUtc(now.addSecs(-3600 * request.hoursAgo)));
    }

    QString text =
        QStringLiteral("Демо-организация «%1» (id %2)\n").arg(demoOrganizationName, organizationId);
    for (const DemoAccount &account : accounts)
        text += QStringLiteral("  %1: %2  пароль: %3\n").arg(account.label, account.email, account.password);
    text +=
        QStringLiteral("  Публичная онлайн-запись: POST /api/public/%1/appointments\n").arg(organizationId);
    // The file is written before the commit: a failed commit leaves a stale file that the next
    // start overwrites, never a demo whose passwords are lost.
    writeCredentials(path, text);
    // The marker is in the same transaction as the rest: it becomes visible together with the
    // complete demo, and a rollback takes it away with everything else.
    connection->execute("INSERT INTO settings (key, value) VALUES (?, ?)", demoMarker, organizationId);
    transaction.commit();
    logLine(QStringLiteral("demo organisation created"));
    return text;
}

} // namespace crmserver
