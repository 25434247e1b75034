#pragma once
// The main window of a fresh installation, through both stages of its start.

#include "app/ui/main_window.h"
#include "common/notifier.h"
#include "installation_fixture.h"

#include <QStringList>
#include <memory>

// Keeps what the window would have shown in message boxes.
class WindowMessages : public kavo::Notifier {
public:
    void message(const QString& text, const QString&) override { messages << text; }
    QStringList messages;
};

class MainWindowFixture : public InstallationFixture {
protected:
    // A window over the installation as it stands now; an earlier one is closed first.
    void start_window() {
        window.reset();
        window = std::make_unique<kavo::MainWindow>(root.path(), config, notifier);
        ASSERT_TRUE(window->load());
        window->start_stage_two();
    }

    WindowMessages notifier;
    std::unique_ptr<kavo::MainWindow> window;
};
