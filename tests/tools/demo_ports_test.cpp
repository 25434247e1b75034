// Two installations on one machine, each made on a port base of its own and talking to a demo
// server of its own: what one is sent the other never sees.
#include "install/installation.h"
#include "marketdata/page_cells.h"
#include "platform/database.h"
#include "platform/install_config.h"
#include "platform/settings_table.h"

#include "server_process.h"
#include "support/installation_fixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace demo_ports_test {

using kavo::QueryKey;

// The first of `count` ports in a row that are free on 127.0.0.1 a moment ago.
int free_port_base(int count) {
    // Tries up to 50 random bases from 20000 to 59999, the upper bound of `bounded` being
    // exclusive, and takes the first whose whole run of ports can be listened on. Even 59999
    // leaves room for the few ports asked for within a quint16.
    ensure_core_application();
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int base = int(QRandomGenerator::global()->bounded(20000, 60000));
        // The probes of one attempt stay open together until the whole run is tried. They close
        // when the vector leaves scope, on success as well, so the caller finds the ports free for
        // its server.
        std::vector<std::unique_ptr<QTcpServer>> probes;
        bool all = true;
        for (int i = 0; i < count && all; ++i) {
            // The first listen that fails ends the run; the next attempt draws a new base instead
            // of moving past the taken port.
            all = probes.emplace_back(std::make_unique<QTcpServer>())->listen(QHostAddress::LocalHost, quint16(base + i));
        }
        if (all) return base;
    }
    // 0 tells the caller that no attempt succeeded; it is no valid base, so the caller can assert
    // on the number itself.
    return 0;
}

TEST(DemoPortBase, AWholeNumberThatLeavesRoomForTheFourPorts) {
    // The base is the lowest of four ports: 65532 still gives 65535, the highest there is, while
    // 65533 would need 65536. Text that a lenient number parser would accept, such as a leading
    // space or leading zeros, is refused too.
    const struct {
        const char* text;
        int port;  // 0: refused
    } cases[] = {{"18081", 18081}, {"1", 1},  {"65532", 65532}, {"65533", 0}, {"0", 0},
                 {"", 0},          {"18a", 0}, {"-18081", 0},    {" 18081", 0}, {"0018081", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const kavo::Result<int> port = kavo::demo_port_base(QString::fromUtf8(c.text));
        EXPECT_EQ(port ? *port : 0, c.port);
        if (!port) {
            // The message has to name the highest base allowed, whatever the reason for the
            // refusal.
            EXPECT_TRUE(port.error().contains(QStringLiteral("65532"))) << port.error().toStdString();
        }
    }
    EXPECT_EQ(kavo::InstallationOptions{}.demo_port, 18081);
}

// One installation under test. `root` is deleted with the struct, so it must outlive the processes
// that use it; `config`, `site1` and `site2` stay empty until read_addresses fills them from disk.
struct Installation {
    QTemporaryDir root;
    int port = 0;
    kavo::InstallConfig config;
    QString site1, site2;
};

// Reads back what the installation stored, not the options it was made with: the config first,
// since its key opens the database, then the two site rows. It returns void because the ASSERT_
// macros need that, and a failure in it ends this function only, not the calling test.
void read_addresses(Installation& installation) {
    const kavo::Result<kavo::InstallConfig> config = kavo::InstallConfig::load(installation.root.path());
    ASSERT_TRUE(config.ok()) << config.error().toStdString();
    installation.config = *config;
    kavo::Result<kavo::db::Database> db =
        kavo::db::Database::open(installation.root.path() + "/c/mirvap/qupon.fan", config->db_key);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    kavo::SettingsTable table(*db);
    // Each settings key is paired with the member that receives its address, so one loop body
    // serves both rows.
    for (auto [key, address] : {std::pair{"site1", &installation.site1}, {"site2", &installation.site2}}) {
        const kavo::Result<std::optional<kavo::SettingRow>> row = table.read(QLatin1String(key));
        ASSERT_TRUE(row.ok() && row->has_value()) << key;
        *address = (*row)->url;
    }
}

TEST(TwoInstallations, EachOnItsOwnPortBaseTalksToItsOwnServer) {
    Installation a, b;
    a.port = free_port_base(kavo::kDemoPortCount);
    b.port = free_port_base(kavo::kDemoPortCount);
    ASSERT_TRUE(a.port && b.port);
    // The first call's probes are closed before the second call draws, so nothing else keeps the
    // runs apart. Bases 30000 and 30003, for instance, would share port 30003; a distance of four
    // or more cannot overlap.
    ASSERT_GE(std::abs(a.port - b.port), kavo::kDemoPortCount) << "try again: the two bases overlap";

    kavo::InstallationOptions options = throwaway_options();
    options.demo_port = a.port;
    ASSERT_TRUE(kavo::create_installation(a.root.path(), options).ok());
    // The other as scripts/run makes it: the setup tool with the port base in KAVO_DEMO_PORT.
    QProcess setup;
    QProcessEnvironment env = quote_server_environment(b.root.path());
    env.insert(QStringLiteral("KAVO_DEMO_PORT"), QString::number(b.port));
    setup.setProcessEnvironment(env);
    setup.start(QStringLiteral(KAVO_SETUP), {"--if-missing"});
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
    // The same QProcess object runs the tool again with the environment set above, now to print
    // the base instead of making the installation.
    setup.start(QStringLiteral(KAVO_SETUP), {"--print-port-base"});
    ASSERT_TRUE(setup.waitForFinished());
    EXPECT_EQ(setup.readAllStandardOutput().trimmed(), QByteArray::number(b.port));

    for (Installation* i : {&a, &b}) {
        SCOPED_TRACE(i->port);
        read_addresses(*i);
        // Offsets from the base tell the services apart: with base 30000 the second site is at
        // 30001, the data site at 30002 and the message gateway at 30003. The training site shares
        // offset 0 with the first site.
        auto at = [i](int offset) { return QStringLiteral("http://127.0.0.1:%1/").arg(i->port + offset); };
        EXPECT_EQ(i->site1, at(0));
        EXPECT_EQ(i->site2, at(1));
        EXPECT_EQ(i->config.data_site, at(2));
        EXPECT_EQ(i->config.sms_gateway, at(3));
        EXPECT_EQ(i->config.training_site, at(0));
        const kavo::Result<int> port = kavo::installation_demo_port(i->root.path());
        EXPECT_EQ(port ? *port : 0, i->port);
    }
    // read_addresses opened both databases in this process; they are closed before the server
    // processes start on the same data roots.
    kavo::db::Database::close_cached();

    // Each server as scripts/run starts it: the installation's three ports, its data root.
    QuoteServerProcess server_a(a.root.path()), server_b(b.root.path());
    for (auto [server, i] : {std::pair{&server_a, &a}, {&server_b, &b}}) {
        ASSERT_TRUE(server->start({"--no-dde", "--port", QString::number(i->port), "--port", QString::number(i->port + 1),
                                   "--port", QString::number(i->port + 2)}))
            << server->said();
    }
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QList<QueryKey> key = {{"mem", "AUTHOR"}, {"prg", "demo_cross"}, {"dte", day}};
    kavo::ServerPageClient client;
    auto cells = [&](const QString& address, const QList<QueryKey>& keys) {
        return kavo::request_page_cells(client, kavo::CodePage::big5(), kavo::plain_page_address(address, keys)).cells;
    };
    // A's upload is read back as number 3 on A, while the same number on B answers 999. Without
    // the read on A, B's answer would not show that the two are separate.
    EXPECT_EQ(cells(a.site1 + "msg_upload.asp", key + QList<QueryKey>{{"msg", "給 A 的使用者"}}).value(0), "ok");
    EXPECT_EQ(cells(a.site1 + "msg_download.asp", key + QList<QueryKey>{{"seq", "3"}}).value(2), "給 A 的使用者");
    EXPECT_EQ(cells(b.site1 + "msg_download.asp", key + QList<QueryKey>{{"seq", "3"}}).value(0), "999");
    // The examination pages of each installation's hosts and its data site answer too.
    for (Installation* i : {&a, &b}) {
        // These requests go to the second and third ports of each installation, so all three ports
        // given to each server are exercised.
        EXPECT_EQ(cells(i->site2 + "test72.asp", {{"id", "teacher"}, {"pass", "demo"}}).value(0), "tec");
        EXPECT_EQ(cells(i->config.data_site + "onfm_data.asp", {{"dte", day}, {"trd", ""}, {"fm", "持倉明細"}}).value(0), "6");
    }
    server_a.stop();
    // B's server goes on when A's stops.
    EXPECT_EQ(cells(b.site1 + "msg_download.asp", key + QList<QueryKey>{{"seq", "0"}}).value(0), "1");
}

}  // namespace demo_ports_test
