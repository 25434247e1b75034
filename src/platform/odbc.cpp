#include "platform/odbc.h"

#include "common/basic_number.h"
#include "common/basic_text.h"

#include <sql.h>
#include <sqlext.h>

#include <QStringList>
#include <algorithm>
#include <mutex>

namespace kavo::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR must be UTF-16");
static_assert(sizeof(SQLLEN) == sizeof(qint64));

namespace {

SQLWCHAR* wide(const QString& text) {
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

// Every diagnostic record of a handle, "[state] text", one after another.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    QStringList records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text, SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc)) break;
        const qsizetype n = std::min<qsizetype>(length, qsizetype(std::size(text)) - 1);
        const QString message = QString::fromUtf16(reinterpret_cast<const char16_t*>(text), n).trimmed();
        records << QStringLiteral("[%1] %2").arg(QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5), message);
    }
    return records.isEmpty() ? QStringLiteral("驅動程式未說明原因") : records.join(QStringLiteral("；"));
}

// The values of PWD and Password, both as written and as the driver reads them: "key=value"
// pairs split at ";", a value in braces read up to its closing brace ("}}" standing for "}").
// Drivers echo either form.
QStringList connection_secrets(const QString& text) {
    QStringList secrets;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0) break;
        const QString key = text.mid(i, eq - i).trimmed();
        const qsizetype start = eq + 1;
        QString value;
        qsizetype end = start;
        if (end < n && text[end] == u'{') {
            for (++end; end < n; ++end) {
                if (text[end] != u'}') {
                    value += text[end];
                } else if (end + 1 < n && text[end + 1] == u'}') {
                    value += u'}';
                    ++end;
                } else {
                    ++end;
                    break;
                }
            }
        } else {
            while (end < n && text[end] != u';') ++end;
            value = text.mid(start, end - start);
        }
        if (key.compare(u"PWD", Qt::CaseInsensitive) == 0 || key.compare(u"Password", Qt::CaseInsensitive) == 0)
            secrets << text.mid(start, end - start) << value << value.trimmed();
        const qsizetype semi = text.indexOf(u';', end);
        i = semi < 0 ? n : semi + 1;
    }
    secrets.removeAll(QString());
    secrets.removeDuplicates();
    // The longest first, so that no part of a secret stays behind.
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return secrets;
}

QString without_secrets(QString text, const QStringList& secrets) {
    for (const QString& secret : secrets) text.replace(secret, QStringLiteral("***"));
    return text;
}

// One environment for the process; connections keep it alive.
std::shared_ptr<SQLHENV> environment(QString& error) {
    static std::mutex mutex;
    static std::weak_ptr<SQLHENV> shared;
    const std::lock_guard lock(mutex);
    if (auto env = shared.lock()) return env;
    SQLHENV handle = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
        error = QStringLiteral("ODBC 環境無法建立");
        return nullptr;
    }
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        error = QStringLiteral("ODBC 環境無法設定：%1").arg(diagnostics(SQL_HANDLE_ENV, handle));
        SQLFreeHandle(SQL_HANDLE_ENV, handle);
        return nullptr;
    }
    auto env = std::shared_ptr<SQLHENV>(new SQLHENV(handle), [](SQLHENV* h) {
        SQLFreeHandle(SQL_HANDLE_ENV, *h);
        delete h;
    });
    shared = env;
    return env;
}

}  // namespace

struct Handles {
    std::shared_ptr<SQLHENV> env;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    QStringList secrets;

    ~Handles() {
        if (connected) SQLDisconnect(dbc);
        if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    QString message(const QString& what, SQLSMALLINT type, SQLHANDLE handle) const {
        return without_secrets(QStringLiteral("%1：%2").arg(what, diagnostics(type, handle)), secrets);
    }
};

// ---- Statement -------------------------------------------------------------------------------

Statement::Statement(std::shared_ptr<Handles> handles, void* statement)
    : handles_(std::move(handles)), statement_(statement) {}

Statement::Statement(Statement&& other) noexcept
    : handles_(std::move(other.handles_)),
      statement_(other.statement_),
      parameters_(std::move(other.parameters_)),
      lengths_(std::move(other.lengths_)),
      names_(std::move(other.names_)),
      row_(std::move(other.row_)) {
    other.statement_ = nullptr;
}

Statement::~Statement() {
    if (statement_) SQLFreeHandle(SQL_HANDLE_STMT, statement_);
}

Error Statement::failure(const QString& what) const {
    return fail(handles_->message(what, SQL_HANDLE_STMT, statement_));
}

Statement& Statement::bind(int index, const QString& value) {
    if (index >= 1) {
        if (parameters_.size() < size_t(index)) parameters_.resize(index);
        parameters_[index - 1] = value.toStdU16String();
    }
    return *this;
}

Status Statement::execute() {
    names_.clear();
    row_.clear();
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_RESET_PARAMS);
    lengths_.assign(parameters_.size(), 0);
    for (size_t i = 0; i < parameters_.size(); ++i) {
        std::u16string& value = parameters_[i];
        lengths_[i] = qint64(value.size() * sizeof(char16_t));
        // Declared varchar, so that an index on a varchar column serves the comparison.
        const SQLRETURN rc = SQLBindParameter(statement_, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_VARCHAR,
                                              std::max<SQLULEN>(value.size(), 1), 0, value.data(),
                                              SQLLEN((value.size() + 1) * sizeof(char16_t)),
                                              reinterpret_cast<SQLLEN*>(&lengths_[i]));
        if (!SQL_SUCCEEDED(rc)) return failure(QStringLiteral("資料庫參數 %1 無法設定").arg(i + 1));
    }
    const SQLRETURN rc = SQLExecute(statement_);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return failure(QStringLiteral("資料庫指令執行失敗"));

    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement_, &columns))) return failure(QStringLiteral("資料庫結果無法讀取"));
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(statement_, c, name, SQLSMALLINT(std::size(name)), &length, &type, &size,
                                           &digits, &nullable)))
            return failure(QStringLiteral("資料庫結果第 %1 欄無法讀取").arg(c));
        const qsizetype n = std::min<qsizetype>(length, qsizetype(std::size(name)) - 1);
        names_.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(name), n));
    }
    return {};
}

Result<bool> Statement::fetch() {
    row_.clear();
    if (names_.empty()) return false;
    const SQLRETURN rc = SQLFetch(statement_);
    if (rc == SQL_NO_DATA) return false;
    if (!SQL_SUCCEEDED(rc)) return failure(QStringLiteral("資料庫資料列無法讀取"));

    // Column by column in order: drivers need not allow SQLGetData in any other order.
    row_.reserve(names_.size());
    for (size_t c = 0; c < names_.size(); ++c) {
        std::optional<QString> value;
        char16_t buffer[512];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN got = SQLGetData(statement_, SQLUSMALLINT(c + 1), SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
            if (got == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(got))
                return failure(QStringLiteral("資料庫欄位 %1 無法讀取").arg(names_[c]));
            if (indicator == SQL_NULL_DATA) break;
            if (!value) value.emplace();
            const qsizetype room = qsizetype(std::size(buffer)) - 1;
            const bool partial = got == SQL_SUCCESS_WITH_INFO &&
                                 (indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof buffer));
            const qsizetype n = partial ? room : std::min<qsizetype>(indicator / SQLLEN(sizeof(char16_t)), room);
            value->append(QStringView(buffer, n));
            if (!partial) break;
        }
        row_.push_back(std::move(value));
    }
    return true;
}

int Statement::column_count() const { return int(names_.size()); }

QString Statement::column_name(int column) const {
    return column >= 0 && column < column_count() ? names_[column] : QString();
}

Result<int> Statement::column(const QString& name) const {
    for (int c = 0; c < column_count(); ++c) {
        if (names_[c].compare(name, Qt::CaseInsensitive) == 0) return c;
    }
    return fail(QStringLiteral("資料庫結果沒有欄位 %1").arg(name));
}

bool Statement::is_null(int column) const {
    return column < 0 || size_t(column) >= row_.size() || !row_[column];
}

QString Statement::text(int column, Trim trim) const {
    if (is_null(column)) return {};
    return trim == Trim::Yes ? trim_spaces(*row_[column]) : *row_[column];
}

Result<double> Statement::number(int column) const {
    if (is_null(column)) return fail(QStringLiteral("資料庫欄位 %1 沒有值").arg(column_name(column)));
    const std::optional<double> value = read_number(*row_[column]);
    if (!value) return fail(QStringLiteral("資料庫欄位 %1 不是數字：%2").arg(column_name(column), *row_[column]));
    return *value;
}

// ---- Connection ------------------------------------------------------------------------------

Result<Connection> Connection::open(const QString& connection_string, int login_timeout_seconds) {
    auto handles = std::make_shared<Handles>();
    QString error;
    handles->env = environment(error);
    if (!handles->env) return fail(error);
    handles->secrets = connection_secrets(connection_string);

    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, *handles->env, &handles->dbc))) {
        handles->dbc = SQL_NULL_HDBC;
        return fail(handles->message(QStringLiteral("ODBC 連線無法建立"), SQL_HANDLE_ENV, *handles->env));
    }
    SQLSetConnectAttrW(handles->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(std::max(login_timeout_seconds, 1))), 0);
    const SQLRETURN rc = SQLDriverConnectW(handles->dbc, nullptr, wide(connection_string), SQL_NTS, nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) return fail(handles->message(QStringLiteral("資料庫無法連線"), SQL_HANDLE_DBC, handles->dbc));
    handles->connected = true;
    return Connection(std::move(handles));
}

Connection::~Connection() = default;

void Connection::close() { handles_.reset(); }

Result<Statement> Connection::prepare(const QString& sql) {
    if (!handles_) return fail(QStringLiteral("資料庫連線已關閉"));
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, handles_->dbc, &statement)))
        return fail(handles_->message(QStringLiteral("資料庫指令無法建立"), SQL_HANDLE_DBC, handles_->dbc));
    Statement result(handles_, statement);
    if (!SQL_SUCCEEDED(SQLPrepareW(statement, wide(sql), SQL_NTS)))
        return result.failure(QStringLiteral("資料庫指令錯誤"));
    return result;
}

QString connection_value(const QString& value) {
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') &&
                       value.trimmed() == value;
    if (plain) return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + quoted + u'}';
}

}  // namespace kavo::odbc
