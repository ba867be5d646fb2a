#pragma once

// A thin layer over SQLite: connections from a pool, statements with bound parameters only, and
// write transactions that take the database lock up front.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace crmserver {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when a UNIQUE constraint refuses a row, so callers can answer "already exists".
class ConstraintError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

class Statement {
public:
    Statement(sqlite3 *db, std::string_view sql);
    Statement(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    // Parameters are numbered from 1 in the order they are bound.
    Statement &bind(std::int64_t value);
    Statement &bind(int value) { return bind(std::int64_t(value)); }
    Statement &bind(bool value) { return bind(std::int64_t(value ? 1 : 0)); }
    Statement &bind(const QString &text);
    Statement &bind(const char *text) { return bind(QString::fromUtf8(text)); }
    Statement &bind(std::nullptr_t);
    Statement &bindBlob(const QByteArray &bytes);
    Statement &bind(const QByteArray &bytes) { return bindBlob(bytes); }

    // Advances to the next row; false when there are no more rows.
    bool next();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t integer(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    bool isNull(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    int m_nextParameter = 1;
};

class Connection {
public:
    explicit Connection(const std::string &path);
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();

    Statement prepare(std::string_view sql) { return Statement(m_db, sql); }

    // Binds every argument in order and runs the statement; returns the number of changed rows.
    template<typename... Args>
    int execute(std::string_view sql, const Args &...args)
    {
        Statement statement = prepare(sql);
        (statement.bind(args), ...);
        statement.run();
        return changes();
    }
    template<typename... Args>
    Statement query(std::string_view sql, const Args &...args)
    {
        Statement statement = prepare(sql);
        (statement.bind(args), ...);
        return statement;
    }

    // Fixed SQL text without parameters (schema, pragmas, transaction control).
    void executeScript(const char *sql);
    int changes() const;

private:
    sqlite3 *m_db = nullptr;
};

// BEGIN IMMEDIATE takes the write lock at once, so two writers never deadlock half-way; the
// destructor rolls back unless commit() ran.
class WriteTransaction {
public:
    explicit WriteTransaction(Connection &connection);
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;
    ~WriteTransaction();
    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};

class Database {
public:
    // Opens (creating when needed) the database file and brings its schema up to date.
    explicit Database(std::string path);
    ~Database();

    class Lease {
    public:
        Lease(Database &owner, std::unique_ptr<Connection> connection)
            : m_owner(owner)
            , m_connection(std::move(connection))
        {}
        Lease(Lease &&) = default;
        ~Lease();
        Connection &operator*() const { return *m_connection; }
        Connection *operator->() const { return m_connection.get(); }

    private:
        Database &m_owner;
        std::unique_ptr<Connection> m_connection;
    };

    // A connection for the calling thread's request; it goes back to the pool with the lease.
    Lease connection();

private:
    void giveBack(std::unique_ptr<Connection> connection);
    void migrate(Connection &connection);

    std::string m_path;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
};

} // namespace crmserver
