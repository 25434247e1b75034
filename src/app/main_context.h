#pragma once
// What every area of the main window shares: the installation's files, the state read at
// start-up, the bars and this copy's product. The window holds one and hands it to each area by
// reference, so that no area reaches into the window or another area for them.

#include "app/stage_two.h"
#include "app/startup.h"
#include "common/code_page.h"
#include "common/notifier.h"
#include "program_files/file_dialog_flags.h"
#include "common/result.h"
#include "marketdata/bar_book.h"
#include "marketdata/slot_bars.h"
#include "platform/database.h"
#include "platform/install_config.h"
#include "platform/instance_lock.h"
#include "platform/virtual_drive.h"
#include "practice/exam_state.h"
#include "practice/practice_settings.h"
#include "settings/settings.h"

#include <QDate>
#include <QString>
#include <memory>

namespace kavo {

class MainContext {
public:
    MainContext(const QString& data_root, const InstallConfig& config, Notifier& notifier);

    DriveMapper drives;
    const InstallConfig& config;
    Notifier& notifier;
    InstanceLocks locks;
    MainState state;
    // The practice scenario's settings: F_inp3 and the examination fill them.
    PracticeSettings practice_settings;
    // On, F_inp3 opens showing the settings; off, it empties them first.
    bool practice_settings_kept = false;
    // The teacher logged in, and the test and student of a running examination.
    ExamState exam;
    // Every program chooser's: once a program was opened, the save dialogs stop asking.
    FileDialogFlags file_flags;
    RunnerFlags runner;
    std::unique_ptr<BarBook> bars;  // from stage one on
    ServerBases bases;              // from stage two on
    InstanceProduct product;
    SlotBarTable slot_bars;
    bool stage_two_done = false;
    // The bars hold a practice scenario, not the product's: they come back from ts5 before
    // anything adds to them.
    bool bars_hold_scenario = false;
    // Set once the window closes or the day ends: nothing new is started after it.
    bool shut_down_done = false;

    // Stage one of start-up into `state`, then the bars it sized; false when the program must end.
    // A failure's cause underneath goes to stderr, since its message names only the step.
    bool start_stage_one(const QDate& today);

    // qupon.fan and qupon<N>.fan of the installation, opened anew each time.
    Result<SettingsTable> settings_table() const;
    Result<db::Database> working_database() const;
    // The installation's code page; Big5 when its name is unknown.
    CodePage code_page() const;
    // A failure is told, a cancelled step is not.
    void report(const Status& done) const;

    // Shut-down's two saves: the panes' indicators into row pt, and the bars into the product's
    // backup file ksave5<code>.dat while that is on.
    Status save_pane_indicators() const;
    Status write_bar_backup() const;
    // The product's bars from ts5 again after a practice scenario; nothing when none was shown.
    Status restore_product_bars();
};

}  // namespace kavo
