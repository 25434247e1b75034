#pragma once
// A back-test window over a fresh installation: programs written as words and chosen through
// 開啟策略, message boxes and report dialogs answered by the test, table perform read back.

#include "backtest/ui/backtest_window.h"
#include "support/installation_fixture.h"
#include "support/program_words.h"
#include "support/qt_app.h"
#include "report_dialogs_fake.h"
#include "strategy/program/program_file.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

class BacktestWindowFixture : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        drives = std::make_unique<kavo::DriveMapper>(root.path());
        kavo::BacktestWindowSetup setup;
        setup.drives = drives.get();
        setup.base_folder = u("c:\\mirvap");
        setup.instance_no = u("1");
        setup.db_key = config.db_key;
        setup.pick_program = [this] { return picked; };
        setup.pick_date = [this] { return picked_date; };
        setup.notifier = &notifier;
        setup.report_dialogs = &dialogs;
        adjust(setup);
        window = std::make_unique<kavo::BacktestWindow>(std::move(setup));
    }
    void TearDown() override {
        window.reset();
        InstallationFixture::TearDown();
    }
    // A fixture's own hooks, before the window is made.
    virtual void adjust(kavo::BacktestWindowSetup& setup) { (void)setup; }

    // Writes the words as c:\mirvap\<file> and chooses it.
    void choose(const std::vector<std::string>& lines, const char* file = "bt.rda") {
        const kavo::StrategyProgram p = kavo::testing::program_of(lines);
        QList<kavo::TokenLine> body;
        for (int i = 1; i <= p.line_count; ++i) body << p.line(i);
        picked = u("c:\\mirvap\\") + u(file);
        ASSERT_TRUE(kavo::write_program_file(*drives, picked, u("回測"), u("102"), body, QString(),
                                             kavo::CodePage::big5())
                        .ok());
        window->controls().program_open->click();
    }
    std::vector<kavo::BacktestTrade> rows() {
        kavo::db::Database working = open("qupon1.fan");
        auto read = kavo::read_perform_rows(working);
        EXPECT_TRUE(read.ok());
        return read ? *read : std::vector<kavo::BacktestTrade>{};
    }
    const kavo::BacktestWindow::Controls& c() const { return window->controls(); }

    std::unique_ptr<kavo::DriveMapper> drives;
    std::unique_ptr<kavo::BacktestWindow> window;
    RecordingNotifier notifier;
    FakeReportDialogs dialogs;
    QString picked;
    QString picked_date;
};

// A one-contract long trade every ten bars, held five bars.
inline const std::vector<std::string> kEveryTenBars = {"Vb = @0340D", "Va = Va + 1", "If Va Mod 10 = 1 Then",
                                                       "@2501.多單建倉/1/Vb", "EndIf", "If Va Mod 10 = 6 Then",
                                                       "@2503.多單平倉/1/Vb", "EndIf"};
