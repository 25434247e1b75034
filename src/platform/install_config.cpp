#include "platform/install_config.h"

#include "common/code_page.h"
#include "common/regular_file.h"
#include "platform/durable_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryFile>
#include <algorithm>
#include <iterator>
#include <optional>

namespace kavo {

namespace {

const QString kFileName = QStringLiteral("kavo.ini");

struct Field {
    const char* key;
    QString InstallConfig::*member;
    bool required;
};

const Field kFields[] = {
    {"database/key", &InstallConfig::db_key, true},
    {"text/code_page", &InstallConfig::code_page, true},
    {"web/data_site", &InstallConfig::data_site, false},
    {"remote_sql/password", &InstallConfig::remote_sql_password, false},
    {"remote_sql/connection", &InstallConfig::remote_sql_connection, false},
    {"web/sms_gateway", &InstallConfig::sms_gateway, false},
    {"web/training_site", &InstallConfig::training_site, false},
    {"defaults/password_hint", &InstallConfig::default_password_hint, false},
    {"defaults/password_hash", &InstallConfig::default_password_hash, true},
    {"defaults/sms_account", &InstallConfig::default_sms_account, false},
    {"defaults/sms_password", &InstallConfig::default_sms_password, false},
    {"defaults/mobile", &InstallConfig::default_mobile, false},
    {"member/code", &InstallConfig::member_code, false},
};

QString code_key(int i) { return QStringLiteral("defaults/connection_code%1").arg(i + 1); }

// A value in the form the ini reader takes back unchanged: quoted, so that ",", ";" and "=" are
// plain text, with a leading "@" doubled, as the reader would otherwise take it for a type.
// Control characters without a named escape are refused rather than stored changed.
std::optional<QByteArray> ini_value(const QString& value) {
    static constexpr char kNamed[][2] = {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'},
                                         {'\r', 'r'}, {'\t', 't'}, {'\v', 'v'}};
    QByteArray out = "\"";
    if (value.startsWith(u'@')) out += '@';
    for (const char c : value.toUtf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            out += c;
            continue;
        }
        const auto* named = std::find_if(std::begin(kNamed), std::end(kNamed), [c](const char* e) { return e[0] == c; });
        if (named == std::end(kNamed)) return std::nullopt;
        out += '\\';
        out += (*named)[1];
    }
    out += '"';
    return out;
}

Result<QByteArray> ini_text(const InstallConfig& config) {
    // Keys grouped by section, as the reader expects them.
    QMap<QString, QList<QPair<QString, QString>>> sections;
    auto put = [&](const QString& key, const QString& value) {
        const qsizetype slash = key.indexOf(u'/');
        sections[key.left(slash)].append({key.mid(slash + 1), value});
    };
    for (const Field& field : kFields) put(QLatin1String(field.key), config.*field.member);
    for (int i = 0; i < 4; ++i) put(code_key(i), config.default_connection_codes[i]);

    QByteArray text;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!text.isEmpty()) text += '\n';
        text += '[' + section.key().toLatin1() + "]\n";
        for (const auto& [key, value] : section.value()) {
            const std::optional<QByteArray> quoted = ini_value(value);
            if (!quoted) return fail(QStringLiteral("安裝設定檔的 %1/%2 含有控制字元").arg(section.key(), key));
            text += key.toLatin1() + '=' + *quoted + '\n';
        }
    }
    return text;
}

}  // namespace

QString InstallConfig::file_path(const QString& data_root) { return QDir(data_root).filePath(kFileName); }

bool InstallConfig::is_member_code(const QString& code) {
    constexpr qsizetype kLength = 36;
    if (code.size() != kLength) return false;
    return std::all_of(code.begin(), code.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || c == u'-';
    });
}

Result<InstallConfig> InstallConfig::load(const QString& data_root) {
    const QString path = file_path(data_root);
    if (!QFileInfo::exists(path)) return fail(QStringLiteral("找不到安裝設定檔：%1").arg(path));
    // Only a regular file: a named pipe in its place would hang the start for good.
    const Result<QByteArray> read = read_regular_file(path);
    if (!read) return fail(QStringLiteral("安裝設定檔無法讀取，") + read.error());
    const QByteArray& bytes = *read;
    // QSettings keeps what it read of a path and reads it again only when the file's time or
    // size changed: a save and a load within one tick of the clock would give the old values.
    // A copy of a name of its own is read afresh; it is owner-only like the file. A root that
    // takes no copy is read in place.
    QTemporaryFile copy(QDir(data_root).filePath(QStringLiteral("kavo.ini.read-XXXXXX")));
    const bool copied = copy.open() && copy.write(bytes) == bytes.size() && copy.flush();

    QSettings ini(copied ? copy.fileName() : path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return fail(QStringLiteral("安裝設定檔格式錯誤：%1").arg(path));
    InstallConfig config;
    for (const Field& field : kFields) {
        const QString value = ini.value(QLatin1String(field.key)).toString();
        if (field.required && value.isEmpty()) {
            return fail(QStringLiteral("安裝設定檔缺少 %1：%2").arg(QLatin1String(field.key), path));
        }
        if (!value.isEmpty()) config.*field.member = value;
    }
    for (int i = 0; i < 4; ++i) config.default_connection_codes[i] = ini.value(code_key(i)).toString();
    if (!config.member_code.isEmpty() && !is_member_code(config.member_code)) {
        return fail(QStringLiteral("安裝設定檔的 member/code 不是會員代碼：%1").arg(path), ErrorKind::InvalidArgument);
    }
    if (Result<CodePage> page = CodePage::named(config.code_page); !page) {
        return fail(QStringLiteral("%1：%2").arg(page.error(), path), page.kind());
    }
    return config;
}

Status InstallConfig::save(const QString& data_root) const {
    const QString path = file_path(data_root);
    Result<QByteArray> text = ini_text(*this);
    if (!text) return fail(QStringLiteral("安裝設定檔無法寫入：%1（%2）").arg(path, text.error()));
    if (!QDir().mkpath(data_root)) return fail(QStringLiteral("無法建立資料夾：%1").arg(data_root));
    return write_private_file(path, *text);
}

}  // namespace kavo
