#pragma once
// The installation's own values, kept in "kavo.ini" in the data root and read once at start:
// the data-base key, the code page of text files, addresses, and the defaults that the settings
// table takes for rows that are missing. The file is written once, by the installation setup;
// losing it loses every data base, whose key it holds.

#include "common/result.h"

#include <QString>
#include <array>

namespace kavo {

struct InstallConfig {
    QString db_key;                     // secret: never logged or shown
    QString code_page = QStringLiteral("Big5");
    QString data_site;                  // base address of the web site with the product data pages
    QString remote_sql_password;        // secret
    // ODBC connection string of a remote SQL host; "{host}" and "{password}" are filled in.
    QString remote_sql_connection = QStringLiteral(
        "Driver=FreeTDS;Server={host};Port=1433;Database=online;UID=sa;PWD={password};TDS_Version=7.3");
    QString sms_gateway;                // base address in front of send_sms.php
    QString training_site;              // base address of the training web site (its student lookup)
    std::array<QString, 4> default_connection_codes;
    QString default_password_hint;
    QString default_password_hash;      // salted hash of the default start-up password
    QString default_sms_account;
    QString default_sms_password;       // secret
    QString default_mobile;
    // The member's identity, written into every program the authoring tools save (its author
    // code): 36 characters of 0-9, A-F and "-". Empty in an installation made before it was kept;
    // anything else is refused at load.
    QString member_code;

    static QString file_path(const QString& data_root);
    static bool is_member_code(const QString& code);
    // Fails with a message naming the file when it is missing, unreadable or lacks a value.
    static Result<InstallConfig> load(const QString& data_root);
    // Replaces the file as a whole or not at all: owner-only from its creation, checked and
    // flushed before it takes the old one's place (write_private_file). A failure is reported.
    Status save(const QString& data_root) const;
};

}  // namespace kavo
