#pragma once
// Remote data bases through unixODBC, behind a small RAII layer: a connection opened
// synchronously from a connection string, prepared statements with text parameters bound (never
// spliced into the SQL), and a forward-only read of the rows. Failures carry the driver's
// diagnostics. The connection string holds a password: no message of this layer contains it.

#include "common/result.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kavo::odbc {

// An unreachable host fails after this long instead of the driver's default.
inline constexpr int kLoginTimeoutSeconds = 5;

enum class Trim { No, Yes };  // Yes: Basic's Trim, spaces off both ends

struct Handles;

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();  // closes the result

    // Parameters count from 1, as the "?" placeholders. A value is held until execute().
    Statement& bind(int index, const QString& value);
    Status execute();

    // The next row: true when one is ready, false after the last. Reads every column of the row.
    Result<bool> fetch();

    // Result columns count from 0.
    int column_count() const;
    QString column_name(int column) const;
    // The column of that name, case ignored.
    Result<int> column(const QString& name) const;

    // Of the current row.
    bool is_null(int column) const;
    QString text(int column, Trim trim = Trim::No) const;  // NULL gives ""
    // The column's text read as a decimal number (C locale, blanks around it allowed); NULL or a
    // text that does not read fails, naming the column.
    Result<double> number(int column) const;

private:
    friend class Connection;
    Statement(std::shared_ptr<Handles> handles, void* statement);
    Error failure(const QString& what) const;

    std::shared_ptr<Handles> handles_;
    void* statement_;
    std::vector<std::u16string> parameters_;
    std::vector<qint64> lengths_;  // byte lengths of the bound parameters
    std::vector<QString> names_;
    std::vector<std::optional<QString>> row_;
};

class Connection {
public:
    // Opens synchronously. The message of a failure holds the driver's diagnostics and none of
    // the secrets (the values of PWD and Password) of the string.
    static Result<Connection> open(const QString& connection_string, int login_timeout_seconds = kLoginTimeoutSeconds);

    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;
    ~Connection();  // disconnects once its statements are gone too

    Result<Statement> prepare(const QString& sql);
    bool is_open() const { return handles_ != nullptr; }
    void close();

private:
    explicit Connection(std::shared_ptr<Handles> handles) : handles_(std::move(handles)) {}
    std::shared_ptr<Handles> handles_;
};

// A value written so that the connection string reads it back whole: in braces when it holds
// ";", braces or blanks at its ends, otherwise as it is.
QString connection_value(const QString& value);

}  // namespace kavo::odbc
