#pragma once
// The local data-base files (.fan): SQLCipher behind a small RAII layer. One connection per file
// and thread is kept open and reused, since opening an encrypted file costs a key derivation.
// Values are always bound as parameters; table names only ever come from fixed lists.

#include "common/result.h"

#include <QList>
#include <QStringView>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace kavo::db {

class Connection;

// A prepared statement, reset and returned to its connection's cache when it goes out of scope.
// The binds chain, so a failed bind is kept instead: the statement then does not run, and every
// step() fails with the first bind's error until reset().
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    // Parameters count from 1, as in SQL's "?" placeholders.
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, qint64(value)); }
    Statement& bind(int index, double value);
    Statement& bind_null(int index);

    // true when a row is ready to read, false when the statement is done.
    Result<bool> step();
    // Runs a statement that returns no rows.
    Status run();
    void reset();

    // Columns count from 0.
    bool is_null(int column) const;
    QString text(int column) const;
    // The same without a string of its own for a short text of plain ASCII (a date, a time), which
    // is widened into `buffer`; any other text goes to `buffer.longer`. Valid while the buffer is.
    struct TextBuffer {
        std::array<char16_t, 32> chars;
        QString longer;
    };
    QStringView text_view(int column, TextBuffer& buffer) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // A numeric column's value; a text column that reads as a number gives that number;
    // NULL, a blob or other text gives nothing.
    std::optional<double> number(int column) const;

private:
    friend class Database;
    Statement(std::shared_ptr<Connection> connection, sqlite3_stmt* statement, bool cached);
    void keep_bind_status(int rc);

    std::shared_ptr<Connection> connection_;
    sqlite3_stmt* statement_;
    bool cached_;
    std::optional<Error> bind_error_;
};

// Column of a table to create: name, SQL type, and an optional default given as SQL text.
struct ColumnDef {
    QString name;
    QString type;
    QString default_sql;
};

class Transaction;

class Database {
public:
    enum class Mode { Existing, Create };

    // Opens (or reuses this thread's open connection to) a data-base file with the installation's
    // key. A missing file, a wrong key and a damaged file fail with a message naming `display_name`;
    // a file that is there but does not open fails with ErrorKind::Unreadable.
    static Result<Database> open(const QString& host_path, const QString& key, Mode mode = Mode::Existing,
                                 const QString& display_name = {});

    // Closes this thread's cached connections, e.g. before a file is replaced or removed.
    static void close_cached();

    Result<Statement> prepare(const QString& sql);
    // Runs SQL without parameters (table definitions, pragmas).
    Status exec(const QString& sql);
    Result<bool> table_exists(const QString& table);
    // The table's name and columns come from fixed lists of the code, never from input.
    // `primary_key` lists columns separated by ","; it may carry a constraint name.
    Status create_table(const QString& table, const QList<ColumnDef>& columns, const QString& primary_key = {},
                        const QString& primary_key_name = {});

    Result<Transaction> begin();
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;

    const QString& display_name() const;
    sqlite3* handle() const;

private:
    explicit Database(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
    std::shared_ptr<Connection> connection_;
};

// Rolls back unless committed.
class Transaction {
public:
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    Status commit();

private:
    friend class Database;
    explicit Transaction(Database database) : database_(std::move(database)) {}
    Database database_;
    bool open_ = true;
};

// Quotes an identifier from the code's fixed lists; refuses anything but letters, digits and "_".
Result<QString> quoted_identifier(const QString& name);

}  // namespace kavo::db
