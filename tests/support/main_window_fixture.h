#pragma once
// The main window of a fresh installation, through both stages of its start.

#include "app/ui/main_window.h"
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
        window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
        ASSERT_TRUE(window->load());
        if (before_stage_two) before_stage_two(*window);
        window->start_stage_two();
    }

    RecordingNotifier notifier;
    std::unique_ptr<kavo::MainWindow> window;
};
