/*
 * Exercises the main context against a test installation: opening its files, reporting results,
 * and saving the panes and the bar backup. Tests change `context->state` and call the same context
 * again, so they also check that folder, instance number and backup switch take effect at the next
 * call. Outcomes are read from returned errors, the recording notifier and the stored files.
 */
#include "app/main_context.h"

#include "support/installation_fixture.h"
#include "support/recording_notifier.h"

#include <QFile>

namespace {

class MainContextTest : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        context = std::make_unique<kavo::MainContext>(root.path(), config, notifier);
        context->state.base_folder = QStringLiteral("c:\\mirvap");
        context->state.instance_no = QStringLiteral("1");
        context->state.product_symbol = QStringLiteral("TX");
    }
    // Queries the file without the context's help, so that it shows what was really stored; no row
    // gives an empty string.
    QString stored_pane_row() {
        auto st = open("qupon.fan").prepare(QStringLiteral("SELECT url FROM url WHERE site_no = 'pt'"));
        EXPECT_TRUE(st.ok());
        return *st->step() ? st->text(0) : QString();
    }

    // Declared before `context`, which is given it, and so destroyed later.
    RecordingNotifier notifier;
    std::unique_ptr<kavo::MainContext> context;
};

TEST_F(MainContextTest, OpensTheInstallationsFilesAndNamesAMissingOne) {
    kavo::Result<kavo::SettingsTable> table = context->settings_table();
    ASSERT_TRUE(table.ok()) << table.error().toStdString();
    kavo::Result<kavo::db::Database> working = context->working_database();
    ASSERT_TRUE(working.ok()) << working.error().toStdString();
    EXPECT_TRUE(working->prepare(QStringLiteral("SELECT count(*) FROM ts5")).ok());

    // The number becomes part of the file name: 7 asks for qupon7.fan, which the installation
    // lacks.
    context->state.instance_no = QStringLiteral("7");
    kavo::Result<kavo::db::Database> missing = context->working_database();
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("qupon7.fan"))) << missing.error().toStdString();
}

TEST_F(MainContextTest, ReportTellsFailuresButNotACancel) {
    // Success and a cancel stay silent; the third result alone reaches the notifier.
    context->report({});
    context->report(kavo::fail(QStringLiteral("cancelled"), kavo::ErrorKind::Cancelled));
    context->report(kavo::fail(QStringLiteral("no bars")));
    EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("no bars")});
}

TEST_F(MainContextTest, ShutDownSavesThePanesAndTheBackupOnlyWhenItIsOn) {
    context->state.settings.pane_indicator = {3, 0, 12};
    ASSERT_TRUE(context->save_pane_indicators().ok());
    const QString row = stored_pane_row();
    // Two digits a pane: 3, 0 and 12 give 03, 00 and 12.
    EXPECT_EQ(row, QStringLiteral("030012"));

    const QString backup = folder() + QStringLiteral("/ksave5TX.dat");
    // An earlier backup is removed first, so that a file found below must come from the write with
    // the switch on.
    QFile::remove(backup);
    context->state.settings.bar_backup_on = false;
    // Switched off, the call still reports success but writes no file.
    EXPECT_TRUE(context->write_bar_backup().ok());
    EXPECT_FALSE(QFile::exists(backup));
    context->state.settings.bar_backup_on = true;
    EXPECT_TRUE(context->write_bar_backup().ok());
    EXPECT_TRUE(QFile::exists(backup));

    // A copy without its files saves nothing and says so.
    context->state.base_folder = QStringLiteral("c:\\nowhere");
    EXPECT_FALSE(context->save_pane_indicators().ok());
    EXPECT_FALSE(context->write_bar_backup().ok());
    // The failed save must leave the row stored earlier as it was.
    EXPECT_EQ(stored_pane_row(), row);
}

}  // namespace
