/*
 * Opens SQLCipher files and prepares, runs and reads SQL on them. Database::open() looks in a
 * per-thread map by absolute path and hands out a Database sharing the Connection found or made
 * there; prepare() lends that connection's statements out as Statement objects, and begin() wraps
 * a write transaction. Each of these holds the Connection by shared_ptr, so the handle closes only
 * when the map entry and the last holder are gone. A Statement is bound first, then stepped, and
 * its columns are read only after step() gave true.
 */
#include "platform/database.h"

#include "common/basic_number.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <sys/stat.h>

namespace kavo::db {

namespace {

constexpr int kBusyTimeoutMs = 10000;

// Lets open() see whether a cached connection was opened with the same key, without Connection
// storing the key's text.
QByteArray key_digest(const QString& key) {
    return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
}

// Device and inode name the file itself, so a file replaced under the same path is noticed.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// A failed stat() gives {0, 0}, which open() refuses to count as a match.
FileId file_id(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

}  // namespace

class Connection {
public:
    Connection(sqlite3* db, QString path, QString display, QByteArray digest)
        : db(db), path(std::move(path)), display(std::move(display)), digest(std::move(digest)) {
        // The parameter `path` was moved from in the initialiser list; only the member still holds
        // the text.
        id = file_id(this->path);
    }
    ~Connection() {
        // Only cached statements are finalized here. An uncached Statement finalizes its own, and
        // its shared_ptr keeps the connection alive until then.
        for (auto& [sql, entry] : cache) sqlite3_finalize(entry.statement);
        sqlite3_close_v2(db);
    }

    // Reads the handle's latest error, so it has to be called before another SQLite call on this
    // handle replaces it.
    QString message(const QString& what) const {
        return QStringLiteral("%1：%2（%3）").arg(what, display, QString::fromUtf8(sqlite3_errmsg(db)));
    }

    struct CacheEntry {
        sqlite3_stmt* statement = nullptr;
        // True while a Statement has it on loan; prepare() must not hand it out twice, as two
        // users would share one cursor and one set of bindings.
        bool in_use = false;
    };

    sqlite3* db;
    QString path;
    QString display;
    QByteArray digest;
    FileId id;
    std::map<QString, CacheEntry> cache;
};

namespace {

// The handles are opened with SQLITE_OPEN_NOMUTEX, so two threads must not use one at the same
// time; a map per thread gives each its own.
thread_local std::map<QString, std::shared_ptr<Connection>> t_connections;

}  // namespace

// ---- Statement -------------------------------------------------------------------------------

Statement::Statement(std::shared_ptr<Connection> connection, sqlite3_stmt* statement, bool cached)
    : connection_(std::move(connection)), statement_(statement), cached_(cached) {}

Statement::Statement(Statement&& other) noexcept
    : connection_(std::move(other.connection_)),
      statement_(other.statement_),
      cached_(other.cached_),
      bind_error_(std::move(other.bind_error_)) {
    // Makes the other's destructor return early. It would otherwise finalize or reset a statement
    // that now belongs here, through a connection_ already moved away.
    other.statement_ = nullptr;
}

Statement::~Statement() {
    if (!statement_) return;
    if (!cached_) {
        sqlite3_finalize(statement_);
        return;
    }
    // Resetting ends the statement's hold on the database, and clearing the bindings keeps old
    // values from reaching the next borrower.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    for (auto& [sql, entry] : connection_->cache) {
        if (entry.statement == statement_) entry.in_use = false;
    }
}

void Statement::keep_bind_status(int rc) {
    // The first failure is the cause; later ones may only follow from it.
    if (rc == SQLITE_OK || bind_error_) return;
    bind_error_ = fail(connection_->message(QStringLiteral("資料庫參數錯誤")));
}

Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since `utf8` is gone on return. A null QString
    // is bound as empty text, not as NULL; bind_null() is for that.
    keep_bind_status(sqlite3_bind_text(statement_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, qint64 value) {
    keep_bind_status(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    keep_bind_status(sqlite3_bind_double(statement_, index, value));
    return *this;
}

Statement& Statement::bind_null(int index) {
    keep_bind_status(sqlite3_bind_null(statement_, index));
    return *this;
}

Result<bool> Statement::step() {
    if (bind_error_) return *bind_error_;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message is taken while the handle still reports this failure; the reset then lets the
    // statement be run again.
    Error error{connection_->message(QStringLiteral("資料庫存取失敗"))};
    sqlite3_reset(statement_);
    return error;
}

Status Statement::run() {
    for (;;) {
        Result<bool> row = step();
        if (!row) return row.failure();
        // Stops at the first "done": a further sqlite3_step() would start the statement over,
        // repeating an INSERT for example. Rows met on the way are dropped.
        if (!*row) return {};
    }
}

// Also forgets a kept bind error, and turns every parameter back to NULL, so all of them need
// binding again before the next step().
void Statement::reset() {
    bind_error_.reset();
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool Statement::is_null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

QString Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // Asked for after the text, because sqlite3_column_text() may convert the value and change its
    // length in bytes. NULL comes back as a null QString.
    const int size = sqlite3_column_bytes(statement_, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

QStringView Statement::text_view(int column, TextBuffer& buffer) const {
    const auto* data = reinterpret_cast<const unsigned char*>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    if (!data) return {};
    // Up to 32 bytes are widened in place while `any` gathers their bits. "09:30" keeps it below
    // 0x80 and is returned as a view of 5 characters; "é" (0xC3 0xA9) gives 0xEB, so the text is
    // decoded as UTF-8 below instead.
    if (size <= int(buffer.chars.size())) {
        unsigned char any = 0;
        for (int i = 0; i < size; ++i) {
            any |= data[i];
            buffer.chars[size_t(i)] = char16_t(data[i]);
        }
        if (any < 0x80) return QStringView(buffer.chars.data(), size);
    }
    buffer.longer = QString::fromUtf8(reinterpret_cast<const char*>(data), size);
    return buffer.longer;
}

qint64 Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }

std::optional<double> Statement::number(int column) const {
    // One look-up of the column for its type and its value: each column call takes the lock.
    sqlite3_value* value = sqlite3_column_value(statement_, column);
    // The type is that of this row's value, not the column's declared one. Without the switch,
    // sqlite3_value_double() would turn NULL and non-numeric text into 0.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        return read_number(text(column));
    default:
        return std::nullopt;
    }
}

// ---- Database --------------------------------------------------------------------------------

Result<Database> Database::open(const QString& host_path, const QString& key, Mode mode,
                                const QString& display_name) {
    const QString display = display_name.isEmpty() ? host_path : display_name;
    const QFileInfo info(host_path);
    if (mode == Mode::Existing && !info.isFile()) {
        return fail(QStringLiteral("找不到資料庫檔案：%1").arg(display));
    }
    // The map's key is absolute, so a relative and a full spelling of one path share a connection.
    const QString path = info.absoluteFilePath();
    const QByteArray digest = key_digest(key);

    auto found = t_connections.find(path);
    if (found != t_connections.end()) {
        const auto& cached = found->second;
        // Reuse needs the same key and the same file on disk. If the path led to inode 41 and now
        // leads to 57, the entry is dropped and the file opened afresh; holders of the old
        // connection keep it. The last test stops two failed stat() calls from passing as equal.
        if (cached->digest == digest && cached->id == file_id(path) && cached->id != FileId{}) {
            return Database(cached);
        }
        t_connections.erase(found);
    }

    sqlite3* handle = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::Create) flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails, and it must be closed; closing a
        // null one does nothing.
        sqlite3_close_v2(handle);
        return fail(QStringLiteral("資料庫檔案無法開啟：%1").arg(display),
                    mode == Mode::Existing ? ErrorKind::Unreadable : ErrorKind::General);
    }
    // From here the Connection owns the handle, so each early return below closes it.
    auto connection = std::make_shared<Connection>(handle, path, display, digest);

    // A key of 64 hex digits is a raw 256-bit key and needs no key derivation.
    static const QRegularExpression raw_key(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // A raw key becomes 67 bytes, x'...' around its 64 digits; with 63 digits it would be taken as
    // a passphrase and go through key derivation.
    const QByteArray material = raw_key.match(key).hasMatch() ? ("x'" + key.toLatin1() + "'") : key.toUtf8();
    // The key has to be set before anything reads the file.
    rc = sqlite3_key(handle, material.constData(), int(material.size()));
    if (rc != SQLITE_OK) return fail(connection->message(QStringLiteral("資料庫檔案無法開啟")));
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);

    // The key is only checked when the first page is read.
    rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        // Another copy holds the file past the busy timeout: neither the key nor the file is at fault.
        return fail(connection->message(QStringLiteral("資料庫檔案無法開啟")));
    }
    // A wrong key and a damaged first page look alike to SQLite, so the message names both.
    if (rc != SQLITE_OK) {
        return fail(QStringLiteral("資料庫檔案無法開啟（密碼錯誤或檔案損毀）：%1").arg(display), ErrorKind::Unreadable);
    }
    // Only a connection that has read its file gets into the map, with the identity taken afresh
    // now that the file exists.
    connection->id = file_id(path);
    t_connections[path] = connection;
    return Database(connection);
}

// Drops only the map's references; a Database, Statement or Transaction still alive keeps its
// connection open.
void Database::close_cached() { t_connections.clear(); }

Result<Statement> Database::prepare(const QString& sql) {
    // Inserts an empty entry for SQL not seen before, which is why a failed prepare erases it
    // again.
    auto& entry = connection_->cache[sql];
    if (entry.statement && !entry.in_use) {
        entry.in_use = true;
        return Statement(connection_, entry.statement, true);
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // When the same SQL is asked for while its cached statement is on loan, the second caller gets
    // one of its own, finalized when that Statement ends.
    const bool cache_it = entry.statement == nullptr;
    const int rc = sqlite3_prepare_v2(connection_->db, utf8.constData(), int(utf8.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        if (cache_it) connection_->cache.erase(sql);
        return fail(connection_->message(QStringLiteral("資料庫指令錯誤")));
    }
    if (cache_it) {
        entry.statement = statement;
        entry.in_use = true;
    }
    return Statement(connection_, statement, cache_it);
}

Status Database::exec(const QString& sql) {
    char* raw = nullptr;
    const int rc = sqlite3_exec(connection_->db, sql.toUtf8().constData(), nullptr, nullptr, &raw);
    sqlite3_free(raw);
    if (rc != SQLITE_OK) return fail(connection_->message(QStringLiteral("資料庫存取失敗")));
    return {};
}

Result<bool> Database::table_exists(const QString& table) {
    // NOCASE matches SQLite's own handling of table names, which ignores ASCII case.
    Result<Statement> st = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    if (!st) return st.failure();
    st->bind(1, table);
    return st->step();
}

Status Database::create_table(const QString& table, const QList<ColumnDef>& columns, const QString& primary_key,
                              const QString& primary_key_name) {
    Result<QString> name = quoted_identifier(table);
    if (!name) return name.failure();
    QStringList parts;
    for (const ColumnDef& column : columns) {
        Result<QString> column_name = quoted_identifier(column.name);
        if (!column_name) return column_name.failure();
        // Only names pass through quoted_identifier(); the type and the default go into the SQL
        // exactly as given.
        QString part = *column_name + QLatin1Char(' ') + column.type;
        if (!column.default_sql.isEmpty()) part += QStringLiteral(" DEFAULT ") + column.default_sql;
        parts.append(part);
    }
    if (!primary_key.isEmpty()) {
        QStringList keys;
        // "a, b" with the constraint name pk ends as CONSTRAINT "pk" PRIMARY KEY ("a", "b"). An
        // empty part, as after a trailing comma, is refused by quoted_identifier().
        for (const QString& key : primary_key.split(QLatin1Char(','))) {
            Result<QString> key_name = quoted_identifier(key.trimmed());
            if (!key_name) return key_name.failure();
            keys.append(*key_name);
        }
        QString constraint;
        if (!primary_key_name.isEmpty()) {
            Result<QString> key_name = quoted_identifier(primary_key_name);
            if (!key_name) return key_name.failure();
            constraint = QStringLiteral("CONSTRAINT %1 ").arg(*key_name);
        }
        parts.append(constraint + QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", "))));
    }
    return exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(*name, parts.join(QStringLiteral(", "))));
}

Result<Transaction> Database::begin() {
    // IMMEDIATE takes the write lock now, so a competing writer is waited for here and not at the
    // first change. SQLite refuses a BEGIN inside an open transaction, so these do not nest.
    Status started = exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!started) return started.failure();
    return Transaction(*this);
}

int Database::changes() const { return sqlite3_changes(connection_->db); }

const QString& Database::display_name() const { return connection_->display; }

sqlite3* Database::handle() const { return connection_->db; }

// ---- Transaction -----------------------------------------------------------------------------

Transaction::Transaction(Transaction&& other) noexcept : database_(other.database_), open_(other.open_) {
    // Otherwise the moved-from object's destructor would roll back the transaction just handed
    // over.
    other.open_ = false;
}

namespace {

// Some failures end the transaction inside SQLite already; that one needs no rollback.
Status roll_back(Database& database) {
    // Non-zero means that no transaction is open on the connection.
    if (sqlite3_get_autocommit(database.handle())) return {};
    return database.exec(QStringLiteral("ROLLBACK"));
}

}  // namespace

Transaction::~Transaction() {
    if (!open_) return;
    // No caller is left to tell; a transaction left open would refuse the connection's next one.
    if (Status undone = roll_back(database_); !undone) qWarning().noquote() << undone.error();
}

Status Transaction::commit() {
    if (!open_) return fail(QStringLiteral("交易已結束"));
    // Cleared before COMMIT, as either outcome is settled here and the destructor has nothing left
    // to undo.
    open_ = false;
    Status done = database_.exec(QStringLiteral("COMMIT"));
    if (done) return done;
    // A COMMIT that fails, for instance on a busy file, can leave the transaction open. The error
    // keeps COMMIT's kind even if the rollback's message is added.
    if (Status undone = roll_back(database_); !undone) {
        return fail(done.error() + u'\n' + undone.error(), done.kind());
    }
    return done;
}

Result<QString> quoted_identifier(const QString& name) {
    // Since a quote character cannot pass, the name needs no escaping; an empty name fails too,
    // and one starting with a digit is valid once quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(name).hasMatch()) return fail(QStringLiteral("不合法的資料表名稱：%1").arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace kavo::db
