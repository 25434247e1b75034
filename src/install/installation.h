#pragma once
// A new installation under the data root: the configuration file and the install folder
// c:\mirvap with its data bases, sample bars and sounds. An existing installation is never touched.
// A setup is all or nothing: it succeeds only when every file is on the disk, and a failed or
// killed one leaves nothing that counts as an installation, so that it can be run again.

#include "common/result.h"
#include "marketdata/sample_bars.h"
#include "platform/database.h"
#include "settings/password_hash.h"

#include <QList>
#include <QString>
#include <functional>

namespace kavo {

inline constexpr const char16_t* kInstallFolder = u"c:\\mirvap";
// The demo's quote server on 127.0.0.1: the two server hosts on the port base and the one after
// it, the data site on the third; the SMS gateway is looked for on the fourth.
inline constexpr int kDefaultDemoPort = 18081;
inline constexpr int kDemoPortCount = 4;
inline constexpr int kMaxDemoPort = 65535 - (kDemoPortCount - 1);

struct InstallationOptions {
    SampleBarPlan bars;
    // Rounds of the default start-up password's hash. Only the tests' throw-away installations
    // lower it, so that hundreds of them cost nothing; a setup keeps the default.
    int password_iterations = kPasswordIterations;
    // Two installations on one machine each talk to a demo server of their own on other ports.
    int demo_port = kDefaultDemoPort;
    // Told each step as it starts, for a progress line.
    std::function<void(const QString&)> progress;
};

// True when the data root holds a configuration file or an install folder on c: to f:, other
// than one that a setup left unfinished.
bool installation_exists(const QString& data_root);

// Builds the install folder aside, moves it into place and writes the configuration last; on
// failure it takes away what it made, and only that. Clears what an unfinished setup left.
Status create_installation(const QString& data_root, const InstallationOptions& options);

// A port base as typed (the option, KAVO_DEMO_PORT): a whole number from 1 to kMaxDemoPort.
Result<int> demo_port_base(const QString& text);
// The port base of the installation's server hosts: that of its row site1 when it names
// 127.0.0.1; fails on any other host or on an installation that cannot be read.
Result<int> installation_demo_port(const QString& data_root);

// Table perform of a working data base: the back-test's trade rows or the evaluation's signals.
Status create_perform_table(db::Database& database);
// Table optm of a working data base: a row of figures per combination of the last sweep.
Status create_optm_table(db::Database& database);

// Writes bars as rows of ts5 or a history table, in one transaction.
Status insert_bars(db::Database& database, const QString& table, const QList<SampleBar>& bars);

// The sound files of the wav folder, by name.
QList<QPair<QString, QByteArray>> generated_sounds();

}  // namespace kavo
