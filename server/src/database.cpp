/*
 * Wraps SQLite in owning types that report failures as exceptions. Database keeps a pool of
 * connections and lends them out as leases that return themselves when destroyed. On a connection,
 * a Statement is prepared, bound in placeholder order and stepped, and a WriteTransaction groups
 * changes and rolls back unless committed. Constructing a Database brings the schema up to date
 * before any connection can be borrowed.
 */
#include "database.h"

#include <sqlite3.h>

#include <utility>

namespace crmserver {

namespace {

[[noreturn]] void fail(sqlite3 *db, int code, const char *what)
{
    std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    // Extended result codes carry the primary code in their low byte. A unique violation is 2067,
    // and 2067 & 0xff = 19, which is SQLITE_CONSTRAINT. Comparing the full code would miss it, and
    // the HTTP layer would answer 500 instead of 409.
    if ((code & 0xff) == SQLITE_CONSTRAINT)
        throw ConstraintError(message);
    throw DatabaseError(message);
}

// Schema version 1, brought up to date by the upgrades below. Texts are UTF-8; times are ISO 8601
// UTC text where they are shown to clients and Unix seconds where they are only compared.
const char *const schema = R"sql(
CREATE TABLE organizations (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE workspaces (
    organization_id TEXT PRIMARY KEY REFERENCES organizations(id),
    version INTEGER NOT NULL CHECK (version >= 1),
    snapshot BLOB NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE accounts (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL,
    email_key TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE members (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    account_id TEXT NOT NULL UNIQUE REFERENCES accounts(id),
    name TEXT NOT NULL,
    phone TEXT NOT NULL,
    role TEXT NOT NULL,
    active INTEGER NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX members_by_organization ON members(organization_id, created_at);
CREATE TABLE sessions (
    token_hash BLOB PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(id),
    expires_at INTEGER NOT NULL
);
CREATE INDEX sessions_by_account ON sessions(account_id);
CREATE TABLE branches (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    name TEXT NOT NULL,
    address TEXT NOT NULL,
    phone TEXT NOT NULL,
    work_hours TEXT NOT NULL,
    active INTEGER NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX branches_by_organization ON branches(organization_id, created_at);
CREATE TABLE invitations (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    email TEXT NOT NULL,
    email_key TEXT NOT NULL,
    role TEXT NOT NULL,
    created_at TEXT NOT NULL,
    UNIQUE (organization_id, email_key)
);
CREATE INDEX invitations_by_email ON invitations(email_key, created_at);
CREATE TABLE appointments (
    id TEXT PRIMARY KEY,
    organization_id TEXT NOT NULL REFERENCES organizations(id),
    status TEXT NOT NULL,
    is_read INTEGER NOT NULL,
    date TEXT NOT NULL,
    time TEXT NOT NULL,
    service_id TEXT NOT NULL,
    service_name TEXT NOT NULL,
    client_name TEXT NOT NULL,
    client_phone TEXT NOT NULL,
    comment TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX appointments_by_organization ON appointments(organization_id, created_at);
CREATE TABLE password_resets (
    token_hash BLOB PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(id),
    expires_at INTEGER NOT NULL,
    used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
PRAGMA user_version = 1;
)sql";

// Version 2: an invitation is accepted through its one-time link, and the public booking form
// reads a small record of its own instead of the whole workspace. The records of workspaces
// written before are made when the server starts (WorkspaceStore).
const char *const upgradeTo2 = R"sql(
ALTER TABLE invitations ADD COLUMN token_hash BLOB;
ALTER TABLE invitations ADD COLUMN expires_at INTEGER NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX invitations_by_token ON invitations(token_hash);
CREATE TABLE booking_forms (
    organization_id TEXT PRIMARY KEY REFERENCES organizations(id),
    settings BLOB
);
PRAGMA user_version = 2;
)sql";

} // namespace

// ---- Statement ----

Statement::Statement(sqlite3 *db, std::string_view sql)
    : m_db(db)
{
    // The length is passed, so the text need not end in a zero byte. Only the first statement of
    // the text is compiled; executeScript() is for several.
    int code = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &m_statement, nullptr);
    if (code != SQLITE_OK)
        fail(db, code, "prepare");
}

// The source is left with a null handle, which sqlite3_finalize accepts, so the statement is
// finalized once.
Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db)
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_nextParameter(other.m_nextParameter)
{}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

// Each bind call fills the next placeholder, so calls must follow the order of the SQL. Returning
// the statement lets them be chained.
Statement &Statement::bind(std::int64_t value)
{
    int code = sqlite3_bind_int64(m_statement, m_nextParameter++, value);
    if (code != SQLITE_OK)
        fail(m_db, code, "bind");
    return *this;
}

Statement &Statement::bind(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because `utf8` is gone when this
    // function returns.
    int code = sqlite3_bind_text64(m_statement, m_nextParameter++, utf8.constData(),
                                   sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK)
        fail(m_db, code, "bind");
    return *this;
}

Statement &Statement::bind(std::nullptr_t)
{
    int code = sqlite3_bind_null(m_statement, m_nextParameter++);
    if (code != SQLITE_OK)
        fail(m_db, code, "bind");
    return *this;
}

Statement &Statement::bindBlob(const QByteArray &bytes)
{
    // An empty QByteArray has no data pointer; SQLite would store NULL for it.
    static const char empty = 0;
    const char *data = bytes.isEmpty() ? &empty : bytes.constData();
    int code = sqlite3_bind_blob64(m_statement, m_nextParameter++, data, sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        fail(m_db, code, "bind");
    return *this;
}

// True means a row is ready and its columns may be read; false means the statement has finished.
// Columns hold values only after a true result.
bool Statement::next()
{
    int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    fail(m_db, code, "step");
}

// Steps to the end and discards any rows, for statements run only for their effect.
void Statement::run()
{
    while (next()) {
    }
}

// SQL NULL reads as 0 here; isNull() tells the two apart.
std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString Statement::text(int column) const
{
    // The text is fetched before its size because the first call may convert the value to UTF-8,
    // and the size must be that of the converted text.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

QByteArray Statement::blob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    // Copies the bytes, since SQLite's pointer stops being valid at the next step or when the
    // statement is finalized.
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

// Ask this before reading the column as another type: after a conversion SQLite no longer defines
// the reported type.
bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

// ---- Connection ----

Connection::Connection(const std::string &path)
{
    // NOMUTEX drops SQLite's own locking of the connection, so one thread at a time may use it.
    // The leases arrange that by lending each connection to a single holder.
    int code = sqlite3_open_v2(path.c_str(), &m_db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        std::string message = std::string("open ") + path + ": " + sqlite3_errstr(code);
        // SQLite usually hands back a handle even when opening fails, and it has to be closed;
        // closing a null one does nothing.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Waits for another connection's write instead of failing at once.
    sqlite3_busy_timeout(m_db, 30000);
    // FULL makes every commit durable once it returns, not only across a crash of this process.
    executeScript("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;");
}

Connection::~Connection()
{
    sqlite3_close_v2(m_db);
}

// Runs the statements in turn and stops at the first error. Those before it stay in effect unless
// an open transaction is rolled back.
void Connection::executeScript(const char *sql)
{
    char *error = nullptr;
    int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        // The message is copied before its SQLite-allocated buffer is freed.
        std::string message = error ? error : sqlite3_errstr(code);
        sqlite3_free(error);
        if ((code & 0xff) == SQLITE_CONSTRAINT)
            throw ConstraintError(message);
        throw DatabaseError("exec: " + message);
    }
}

// Counts the rows of the latest INSERT, UPDATE or DELETE on this connection, so read it before
// running another.
int Connection::changes() const
{
    return sqlite3_changes(m_db);
}

// ---- WriteTransaction ----

WriteTransaction::WriteTransaction(Connection &connection)
    : m_connection(connection)
{
    // IMMEDIATE takes the write lock at the start, waiting up to the 30-second busy timeout. What
    // is then read inside the transaction cannot be changed by another writer before the commit.
    m_connection.executeScript("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction()
{
    // Leaving the scope without commit(), as an exception does, undoes the changes.
    if (!m_done) {
        try {
            m_connection.executeScript("ROLLBACK");
        } catch (const DatabaseError &) {
            // The transaction may already have been rolled back by SQLite itself.
        }
    }
}

void WriteTransaction::commit()
{
    m_connection.executeScript("COMMIT");
    // Set only after COMMIT succeeds; if it throws, the destructor still tries to roll back.
    m_done = true;
}

// ---- Database ----

Database::Database(std::string path)
    : m_path(std::move(path))
{
    // The first connection is migrated before it joins the pool, so later ones can skip that step.
    // If migration throws, no Database object comes to exist.
    auto first = std::make_unique<Connection>(m_path);
    migrate(*first);
    m_idle.push_back(std::move(first));
}

Database::~Database() = default;

Database::Lease::~Lease()
{
    // A lease whose connection was moved away returns nothing. The Database must outlive its
    // leases, as each refers back to it.
    if (m_connection)
        m_owner.giveBack(std::move(m_connection));
}

Database::Lease Database::connection()
{
    {
        // The lock covers only the list. It is released before a new connection is opened, so a
        // slow open does not hold up other threads.
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    return Lease(*this, std::make_unique<Connection>(m_path));
}

void Database::giveBack(std::unique_ptr<Connection> connection)
{
    std::lock_guard lock(m_mutex);
    // Connections are kept rather than closed, so the pool grows to the largest number lent out at
    // once.
    m_idle.push_back(std::move(connection));
}

void Database::migrate(Connection &connection)
{
    // The write lock is held from reading the version to the commit, so two processes starting
    // together cannot both upgrade. A failure part way rolls back to the old schema.
    WriteTransaction transaction(connection);
    std::int64_t current = 0;
    {
        Statement version = connection.prepare("PRAGMA user_version");
        version.next();
        current = version.integer(0);
    }
    if (current > 2)
        throw DatabaseError("the database was written by a newer crm_server (schema version " +
                            std::to_string(current) + ")");
    // `current` is not updated between the steps, so a new file at 0 runs both scripts, a file at
    // version 1 runs only the second, and one at version 2 runs neither. A further version needs
    // its own step here and a higher limit in the check above.
    if (current == 0)
        connection.executeScript(schema);
    if (current < 2)
        connection.executeScript(upgradeTo2);
    transaction.commit();
}

} // namespace crmserver
