#pragma once
// The main window of a fresh installation, through both stages of its start.

#include "app/ui/main_window.h"
#include "messages/agreement_file.h"
#include "support/installation_fixture.h"
#include "support/recording_notifier.h"

#include <functional>
#include <memory>

class MainWindowFixture : public InstallationFixture {
protected:
    void TearDown() override {
        window.reset();
        InstallationFixture::TearDown();
    }

    // A window over the installation as it stands now; an earlier one is closed first.
    // `before_stage_two` sets the window's hooks that the second stage already calls.
    void start_window(const std::function<void(kavo::MainWindow&)>& before_stage_two = {}) {
        window.reset();
        if (agreement_ticked_off) {
            const kavo::DriveMapper drives(root.path());
            const kavo::AgreementFile agreement(drives, QStringLiteral("c:\\mirvap"), kavo::CodePage::big5());
            ASSERT_TRUE(agreement.store(true).ok());
        }
        window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
        ASSERT_TRUE(window->load());
        if (before_stage_two) before_stage_two(*window);
        window->start_stage_two();
    }

    // The usage agreement does not show at the start; off, anno.inf is left as the test made it.
    bool agreement_ticked_off = true;
    RecordingNotifier notifier;
    std::unique_ptr<kavo::MainWindow> window;
};
