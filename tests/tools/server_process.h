#pragma once
// The quote server as it runs, in a process of its own whose data root is a folder of the test:
// what it keeps across a restart never lands in the user's own.

#include "support/pump.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTcpServer>

// Ports free on 127.0.0.1 a moment ago.
inline QList<quint16> free_ports(int count) {
    ensure_core_application();
    QList<quint16> ports;
    std::vector<std::unique_ptr<QTcpServer>> probes;
    for (int i = 0; i < count; ++i) {
        auto& probe = probes.emplace_back(std::make_unique<QTcpServer>());
        if (!probe->listen(QHostAddress::LocalHost)) return {};
        ports << probe->serverPort();
    }
    return ports;
}

inline QProcessEnvironment quote_server_environment(const QString& data_root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVO_ROOT"), data_root);
    return env;
}

class QuoteServerProcess {
public:
    explicit QuoteServerProcess(const QString& data_root) {
        process_.setProcessEnvironment(quote_server_environment(data_root));
    }
    ~QuoteServerProcess() { stop(); }

    // Started and serving; false when it ended before its start line, which said() then tells.
    bool start(const QStringList& arguments) {
        said_.clear();
        process_.start(QStringLiteral(QUOTE_SERVER), arguments);
        if (!process_.waitForStarted()) return false;
        pump_until([&] {
            said_ += process_.readAllStandardError();
            return said_.contains("bulletin pages") || process_.state() == QProcess::NotRunning;
        });
        return process_.state() == QProcess::Running;
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished()) process_.kill();
        process_.waitForFinished();
        said_ += process_.readAllStandardError();
    }

    // Once it has ended by itself.
    bool ended() { return pump_until([&] { return process_.state() == QProcess::NotRunning; }); }

    std::string said() {
        said_ += process_.readAllStandardError();
        return said_.toStdString();
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QByteArray said_;
};
