/*
 * Runs the message and report panels of the right column and opens the message, sender, bulletin
 * and agreement windows. The panels are made at once and reach the context and the strategy
 * through callbacks; the windows are made on first demand and shown again while they exist. Their
 * tool buttons are connected in the constructor, but enable_buttons is called only after the
 * server bases have been read. Sounds and program names come from the strategy area, which must
 * outlive this one.
 */
#include "app/ui/messages_area.h"

#include "app/ui/chart_tools_area.h"
#include "app/ui/debug_panel.h"
#include "app/ui/strategy_area.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "messages/message_store.h"
#include "strategy/runner/strategy_runner.h"
#include "widgets/placement.h"

#include <QPushButton>
#include <QWidget>

namespace kavo {

namespace {

constexpr char kDoorbell[] = "DOORBEL2.WAV";

}  // namespace

MessagesArea::MessagesArea(MainContext& context, ChartArea& chart, QWidget& window, Parts parts)
    : context_(context), chart_(chart), window_(window), parts_(parts) {
    ReportPanelSetup report;
    // A callback and not a copy: the panels are made in stage one, while the server bases are read
    // in stage two.
    report.server_base1 = [this] { return context_.bases.server_base1; };
    report.data_site = context_.config.data_site;
    report.code_page = context_.code_page();
    report.loaded_program_name = [this] { return loaded_program_name(); };
    report.notifier = &context_.notifier;
    report_panel_ = std::make_unique<ReportPanelView>(
        ReportPanelViewSetup{std::move(report), context_.state.report_row_height}, parts_.report_panel);

    MessagePanelSetup messages;
    messages.code_page = context_.code_page();
    messages.server_base1 = [this] { return context_.bases.server_base1; };
    messages.open_working = [this] { return context_.working_database(); };
    messages.author_code = [this] { return author_code(); };
    messages.program_name = [this] { return loaded_program_name(); };
    messages.doorbell = [this] { doorbell(); };
    messages.notifier = &context_.notifier;
    message_panel_ = std::make_unique<MessagePanelView>(std::move(messages), parts_.message_panel);
    // The width in twips of the P_msg frame that holds the panel, 261 pixels.
    message_panel_->place(3915);

    // The program loader switches both off while it reads a program and on after every read.
    parts_.strategy.panel()->message_buttons = [this](bool enabled) {
        message_panel_->enable_start(enabled);
        report_panel_->enable_report_button(enabled);
    };

    const ChartArea::Tools& tools = chart_.tools();
    connect(tools.messages, &QPushButton::clicked, this, &MessagesArea::open_message_window);
    connect(tools.message_sender, &QPushButton::clicked, this, &MessagesArea::open_sender);
    connect(tools.bulletins, &QPushButton::clicked, this, &MessagesArea::open_bulletin_board);
}

MessagesArea::~MessagesArea() {
    // The callback captures this area, and the strategy panel lives on after it, so it is emptied
    // first.
    parts_.strategy.panel()->message_buttons = {};
    // The windows call back into this area and the context; they go before either.
    for (QWidget* w : std::initializer_list<QWidget*>{message_window_, sender_, board_, agreement_}) delete w;
    message_panel_->close();
}

void MessagesArea::enable_buttons() {
    const ChartArea::Tools& tools = chart_.tools();
    for (QPushButton* b : {tools.messages, tools.message_sender, tools.bulletins}) b->setEnabled(true);
}

// A failure is reported and goes no further, so start-up carries on without the key.
void MessagesArea::working_database_open(db::Database& working) {
    // Said here, once: the polls that store into the table would fail on every tick without it.
    if (Status keyed = add_message_key(working); !keyed) {
        context_.notifier.message(QStringLiteral("訊息資料表無法更新，") + keyed.error(), QStringLiteral("錯誤"));
    }
}

void MessagesArea::show_agreement() {
    // While an agreement window exists, a second call does nothing.
    if (agreement_) return;
    agreement_ = AgreementWindow::open(
        AgreementWindowSetup{&context_.drives, context_.state.base_folder, context_.code_page(), &context_.notifier},
        &window_);
}

void MessagesArea::place(double window_height_twips) {
    // Up to 10800 twips the grid keeps a fixed 5755; above that it grows with the window. The
    // design height of 713 pixels is 10695 twips and gives 5755, while 800 pixels are 12000 twips
    // and give 7055.
    report_panel_->place_grid(window_height_twips > 10800 ? window_height_twips - 4945 : 5755);
}

void MessagesArea::open_message_window() {
    if (message_window_) {
        // Raised but not activated, unlike the sender and the board, so that the keyboard stays
        // with the main window.
        message_window_->show();
        message_window_->raise();
        return;
    }
    InstantMessageWindowSetup setup;
    setup.drives = &context_.drives;
    setup.code_page = context_.code_page();
    setup.base_folder = context_.state.base_folder;
    // Copied by value, unlike in the panels: the button that leads here is enabled only after the
    // bases are read, so the value is known by now.
    setup.server_base1 = context_.bases.server_base1;
    setup.open_working = [this] { return context_.working_database(); };
    setup.flags = &context_.file_flags;
    setup.doorbell = [this] { doorbell(); };
    setup.notifier = &context_.notifier;
    // The strategy area supplies the file choice, with the asking window passed on as the asker.
    setup.pick_program = [this](QWidget* asker) { return parts_.strategy.pick_program_file(asker); };
    setup.placement_refused = [this](const QString& why) { placement_refused(why); };
    message_window_ = new InstantMessageWindow(std::move(setup), &window_);
    message_window_->show();
    // The window stays on top; the typing goes on in the main window.
    window_.activateWindow();
}

void MessagesArea::open_sender() {
    if (sender_) {
        sender_->show();
        sender_->raise();
        sender_->activateWindow();
        return;
    }
    MessageSenderWindowSetup setup;
    setup.drives = &context_.drives;
    setup.code_page = context_.code_page();
    setup.base_folder = context_.state.base_folder;
    setup.server_base1 = context_.bases.server_base1;
    setup.member_code = context_.config.member_code;
    setup.flags = &context_.file_flags;
    setup.notifier = &context_.notifier;
    setup.pick_program = [this](QWidget* asker) { return parts_.strategy.pick_program_file(asker); };
    sender_ = new MessageSenderWindow(std::move(setup), &window_);
    // Centred only when it is made; showing it again leaves it where the user moved it.
    centre_on_screen(*sender_, &window_);
    sender_->show();
}

void MessagesArea::open_bulletin_board() {
    if (board_) {
        board_->show();
        board_->raise();
        board_->activateWindow();
        return;
    }
    BulletinBoardSetup board;
    // Opens the settings table at each call and hands on its database; a failure to open is passed
    // back to the board as it is.
    board.open_settings = [this]() -> Result<db::Database> {
        Result<SettingsTable> table = context_.settings_table();
        if (!table) return table.failure();
        return table->database();
    };
    // Stored in the shared context, so the panels' callbacks and any window made afterwards get
    // the new base.
    board.store_server_base1 = [this](const QString& base) { context_.bases.server_base1 = base; };
    board.code_page = context_.code_page();
    board.settle_seconds = board_settle_seconds;
    board_ = new BulletinBoardWindow(BulletinBoardWindowSetup{std::move(board), &context_.notifier}, &window_);
    board_->show();
    board_->activateWindow();
}

// Asked for at each call, because the loaded program changes while the panels live. Without a
// runner the name is empty, and author_code answers in the same way.
QString MessagesArea::loaded_program_name() const {
    const StrategyRunner* runner = parts_.strategy.runner();
    return runner ? runner->program_name() : QString();
}

QString MessagesArea::author_code() const {
    const StrategyRunner* runner = parts_.strategy.runner();
    return runner ? runner->program.author_code : QString();
}

// Played by the strategy panel, which also plays the sounds of manual orders.
void MessagesArea::doorbell() { parts_.strategy.panel()->play_wav(QLatin1String(kDoorbell)); }

void MessagesArea::placement_refused(const QString& why) {
    // Said once: a display that will not place windows keeps saying so.
    if (placement_told_) return;
    // Set before the note is written, so one refusal uses up the telling for the life of this
    // area, whether or not a debug panel is there to take it.
    placement_told_ = true;
    if (DebugPanel* debug = parts_.tools.debug_panel()) debug->add_note(why);
}

}  // namespace kavo
