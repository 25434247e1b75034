#pragma once
// The instant messages, the report tables, the bulletins and the usage agreement: the two panels
// of the real-time information area, the toolbar's 訊息, 送 and 告, and the agreement after the
// window shows.

#include "app/main_context.h"
#include "messages/ui/agreement_window.h"
#include "messages/ui/bulletin_board_window.h"
#include "messages/ui/instant_message_window.h"
#include "messages/ui/message_panel_view.h"
#include "messages/ui/message_sender_window.h"
#include "messages/ui/report_panel_view.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace kavo {

class ChartArea;
class ChartToolsArea;
class StrategyArea;

class MessagesArea : public QObject {
public:
    struct Parts {
        QWidget& message_panel;  // P_msg
        QWidget& report_panel;   // P_rep
        StrategyArea& strategy;  // the loaded program and the sound player
        ChartToolsArea& tools;   // the debug panel's notes
    };
    MessagesArea(MainContext& context, ChartArea& chart, QWidget& window, Parts parts);
    ~MessagesArea() override;

    // Stage two has read the server bases: 訊息, 送 and 告 may be pressed.
    void enable_buttons();
    // The working data base of this copy is open: table msg gets its key once.
    void working_database_open(db::Database& working);
    // After the window shows, unless anno.inf says not to.
    void show_agreement();
    // The report grid fills P_rep down to the window's bottom.
    void place(double window_height_twips);

    void open_message_window();  // 訊息
    void open_sender();          // 送
    void open_bulletin_board();  // 告

    MessagePanelView& message_panel() { return *message_panel_; }
    ReportPanelView& report_panel() { return *report_panel_; }
    InstantMessageWindow* message_window() const { return message_window_; }
    MessageSenderWindow* sender_window() const { return sender_; }
    BulletinBoardWindow* bulletin_board() const { return board_; }
    AgreementWindow* agreement() const { return agreement_; }
    // Of the bulletin board opened next; tests need no pause.
    float board_settle_seconds = 1.0f;

private:
    QString loaded_program_name() const;
    QString author_code() const;
    void doorbell();
    void placement_refused(const QString& why);

    MainContext& context_;
    ChartArea& chart_;
    QWidget& window_;
    Parts parts_;
    std::unique_ptr<MessagePanelView> message_panel_;
    std::unique_ptr<ReportPanelView> report_panel_;
    QPointer<InstantMessageWindow> message_window_;
    QPointer<MessageSenderWindow> sender_;
    QPointer<BulletinBoardWindow> board_;
    QPointer<AgreementWindow> agreement_;
    bool placement_told_ = false;
};

}  // namespace kavo
