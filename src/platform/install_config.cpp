#include "platform/install_config.h"

#include "common/code_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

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
    {"defaults/password_hint", &InstallConfig::default_password_hint, false},
    {"defaults/password_hash", &InstallConfig::default_password_hash, true},
    {"defaults/sms_account", &InstallConfig::default_sms_account, false},
    {"defaults/sms_password", &InstallConfig::default_sms_password, false},
    {"defaults/mobile", &InstallConfig::default_mobile, false},
};

QString code_key(int i) { return QStringLiteral("defaults/connection_code%1").arg(i + 1); }

}  // namespace

QString InstallConfig::file_path(const QString& data_root) { return QDir(data_root).filePath(kFileName); }

Result<InstallConfig> InstallConfig::load(const QString& data_root) {
    const QString path = file_path(data_root);
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("找不到安裝設定檔：%1").arg(path));
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) return fail(QStringLiteral("安裝設定檔無法讀取：%1").arg(path));
    probe.close();

    QSettings ini(path, QSettings::IniFormat);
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
    if (Result<CodePage> page = CodePage::named(config.code_page); !page) {
        return fail(QStringLiteral("%1：%2").arg(page.error(), path), page.kind());
    }
    return config;
}

Status InstallConfig::save(const QString& data_root) const {
    const QString path = file_path(data_root);
    const QString temp = path + QStringLiteral(".tmp");
    QFile::remove(temp);
    {
        QSettings ini(temp, QSettings::IniFormat);
        for (const Field& field : kFields) ini.setValue(QLatin1String(field.key), this->*field.member);
        for (int i = 0; i < 4; ++i) ini.setValue(code_key(i), default_connection_codes[i]);
        ini.sync();
        if (ini.status() != QSettings::NoError) return fail(QStringLiteral("安裝設定檔無法寫入：%1").arg(path));
    }
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) return fail(QStringLiteral("安裝設定檔無法寫入：%1").arg(path));
    return {};
}

}  // namespace kavo
