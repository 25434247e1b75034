/*
 * Turns clicks and typed numbers into calls on PracticeOrders and shows the panel state it reports
 * back. Starting enables the trading buttons and, with thinking time on, a one-second timer whose
 * countdown asks for the next bar by signal; skipping asks for it early and begins the time again.
 * The preset boxes are checked when they are left and once more on sending. A handler of the
 * next-bar signal may delete the window, so the code after it reads a guarded pointer first.
 * Closing settles the orders once and emits the final score.
 */
#include "practice/ui/practice_panel.h"

#include "common/basic_number.h"
#include "practice/ui/whole_text.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace kavo {

namespace {

// Form measures are in twips and go through twips(); the screen place below is in pixels already.
constexpr int kPanelFormWidth = 7095;
constexpr int kPanelFormHeight = 3255;
constexpr int kPanelRowHeight = 300;
constexpr int kPanelCaptionHeight = 225;
constexpr int kPanelTickMs = 1000;
constexpr QPoint kPanelScreenPlace(105, 450);

// Names one element of a control array: "Opt_agn" and 1 give "Opt_agn(1)".
QString panel_element(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

QLabel* panel_label(QWidget* parent, const QString& text, int left, int top, int width) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(twips(left, top, width, kPanelCaptionHeight));
    return l;
}

// The figures' face: their points and positions are as long as the trading makes them.
QFont figure_face() { return ming_font(18, true); }

QPushButton* panel_button(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    // A box being typed in keeps the focus; the command reads and checks it itself.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// No validator is set, so the box takes whatever is typed; the commands that read it do the
// checking.
QLineEdit* panel_number_box(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* b = new QLineEdit(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAlignment(Qt::AlignCenter);
    b->setGeometry(place);
    return b;
}

}  // namespace

PracticePanelWindow::PracticePanelWindow(PracticePanelSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::fixed_window)), setup_(std::move(setup)), notifier_(setup_.notifier) {
    setObjectName(QStringLiteral("F_test_ctrl"));
    setWindowTitle(QString::fromUtf16(kPracticePanelCaption));
    // Closing deletes the window, so it has to be made with new, and a plain pointer to it must
    // not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kPanelFormWidth, kPanelFormHeight).size());
    // From here on notifier_ can be used without a null check; own_notifier_ keeps the fallback
    // alive as long as the window.
    if (!notifier_) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier_ = own_notifier_.get();
    }
    build();
    // The limits are read once, at opening; later changes to the settings do not reach these
    // lines. Without settings the labels stay empty.
    if (setup_.settings) {
        const QStringList limits = practice_limit_lines(*setup_.settings);
        // Lines beyond the four labels are dropped, and labels beyond the lines stay blank.
        for (int i = 0; i < limits.size() && i < int(c_.L_con.size()); ++i) {
            show_whole(*c_.L_con[size_t(i)], limits[i], ming_font(9));
        }
    }
    place_on_top_at(*this, kPanelScreenPlace, setup_.placement_refused);
}

PracticePanelWindow::~PracticePanelWindow() = default;

void PracticePanelWindow::build() {
    // Figures.
    panel_label(this, QStringLiteral("目前績效"), 60, 60, 1440)->setAlignment(Qt::AlignCenter);
    // The opening "0" is more than decoration: closeEvent reads both labels back as numbers, so a
    // panel closed before any order counts as flat with no points.
    auto figure = [this](const char* name, int top) {
        auto* l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(QLatin1String(name));
        l->setFont(figure_face());
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setGeometry(twips(60, top, 1440, 450));
        set_text_colour(*l, kEvenRgb);
        return l;
    };
    c_.L_perm = figure("L_perm", 300);
    panel_label(this, QStringLiteral("目前部位"), 60, 810, 1440)->setAlignment(Qt::AlignCenter);
    c_.L_pos = figure("L_pos", 1050);

    // Market orders.
    constexpr int kOrders = 1620;
    // The reference parameters hand the new controls to their members. The two arrows share the
    // height of the box, 150 twips each out of 300.
    auto contracts = [this](const char* box, const char* up, const char* down, int top, QLineEdit*& t,
                            QPushButton*& u, QPushButton*& d) {
        t = panel_number_box(this, box, QStringLiteral("1"), twips(kOrders, top, 600, kPanelRowHeight));
        u = panel_button(this, up, QStringLiteral("▲"), twips(kOrders + 600, top, 300, kPanelRowHeight / 2));
        d = panel_button(this, down, QStringLiteral("▼"), twips(kOrders + 600, top + kPanelRowHeight / 2, 300, kPanelRowHeight / 2));
        for (QPushButton* b : {u, d}) b->setFont(ming_font(6));
    };
    contracts("T_buy", "C_buyu", "C_buyd", 60, c_.T_buy, c_.C_buyu, c_.C_buyd);
    c_.C_buy = panel_button(this, "C_buy", QStringLiteral("買"), twips(kOrders + 960, 60, 1020, kPanelRowHeight));
    c_.C_buy->setStyleSheet(QStringLiteral("background: rgb(255,128,128);"));
    c_.C_start = panel_button(this, "C_start", QStringLiteral("開始測試"), twips(kOrders, 420, 960, 330));
    c_.C_zero = panel_button(this, "C_zero", QStringLiteral("平倉"), twips(kOrders + 1020, 420, 960, 330));
    contracts("T_sell", "C_sellu", "C_selld", 810, c_.T_sell, c_.C_sellu, c_.C_selld);
    c_.C_sell = panel_button(this, "C_sell", QStringLiteral("賣"), twips(kOrders + 960, 810, 1020, kPanelRowHeight));
    c_.C_sell->setStyleSheet(QStringLiteral("background: rgb(128,255,128);"));
    c_.C_skip = panel_button(this, "C_skip", QStringLiteral("跳下根K線"), twips(kOrders, 1170, 1980, 330));
    // No trading before the start: start() enables these same four buttons.
    for (QPushButton* b : {c_.C_buy, c_.C_zero, c_.C_sell, c_.C_skip}) b->setEnabled(false);

    // The thinking time, one line under both columns.
    panel_label(this, QStringLiteral("目前之五分K線還剩餘"), 60, 1620, 1740)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c_.L_sec = new QLabel(QString::number(PracticeCountdown::kDesignSeconds), this);
    c_.L_sec->setObjectName(QStringLiteral("L_sec"));
    c_.L_sec->setAlignment(Qt::AlignCenter);
    set_text_colour(*c_.L_sec, 0xFF0000);
    c_.L_sec->setGeometry(twips(1800, 1620, 480, kPanelCaptionHeight));
    panel_label(this, QStringLiteral("秒思考時間"), 2280, 1620, 1320);

    // Preset entry.
    c_.Opt_agn[1] = new QRadioButton(QStringLiteral("多單"), this);
    c_.Opt_agn[1]->setGeometry(twips(120, 2040, 1200, kPanelRowHeight));
    c_.Opt_agn[0] = new QRadioButton(QStringLiteral("空單"), this);
    c_.Opt_agn[0]->setGeometry(twips(120, 2400, 1200, kPanelRowHeight));
    for (int i = 0; i < 2; ++i) c_.Opt_agn[size_t(i)]->setObjectName(panel_element("Opt_agn", i));
    // Radio buttons under one parent exclude each other, so with one checked here a side stays
    // chosen.
    c_.Opt_agn[1]->setChecked(true);
    panel_label(this, QStringLiteral("委託價格"), kOrders, 2040 + 38, 900);
    c_.T_agn = panel_number_box(this, "T_agn", QStringLiteral("0"), twips(kOrders + 900, 2040, 1080, kPanelRowHeight));
    panel_label(this, QStringLiteral("委託口數"), kOrders, 2400 + 38, 900);
    c_.T_agnn = panel_number_box(this, "T_agnn", QStringLiteral("1"), twips(kOrders + 900, 2400, 1080, kPanelRowHeight));
    c_.C_sent = panel_button(this, "C_sent", QStringLiteral("送出"), twips(kOrders, 2790, 960, 330));
    c_.C_del = panel_button(this, "C_del", QStringLiteral("刪除"), twips(kOrders + 1020, 2790, 960, 330));
    c_.C_del->setStyleSheet(QStringLiteral("background: rgb(255,192,192);"));

    // Limits and lists.
    constexpr int kLists = 3720;
    auto* limits = new QGroupBox(QStringLiteral("交易限制條件"), this);
    limits->setObjectName(QStringLiteral("Frame1"));
    limits->setGeometry(twips(kLists, 0, 3315, 1080));
    // Positions count from the group box: the lines begin at 225, 420, 615 and 810, and the last
    // ends at 1005, inside the frame's 1080.
    for (int i = 0; i < int(c_.L_con.size()); ++i) {
        auto* l = new QLabel(limits);
        l->setObjectName(panel_element("L_con", i));
        l->setGeometry(twips(120, 225 + i * 195, 3120, 195));
        c_.L_con[size_t(i)] = l;
    }
    // One above the other, so that a line shows whole across the panel's right part.
    auto list = [this](const char* name, const QString& heading, int top, int height) {
        panel_label(this, heading, kLists, top, 3315);
        auto* l = new QListWidget(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(twips(kLists, top + kPanelCaptionHeight, 3315, height));
        return l;
    };
    // The heading at 1140 puts the list from 1365 to 2205, just above the next heading at 2250.
    c_.Lst_test = list("Lst_test", QStringLiteral("目前部位成本"), 1140, 840);
    c_.Lst_agn = list("Lst_agn", QStringLiteral("預約委託單"), 2250, 720);

    // Made but not started; only start() and skip() set it running, and only with thinking time
    // on.
    c_.Timer1 = new QTimer(this);
    c_.Timer1->setObjectName(QStringLiteral("Timer1"));

    connect(c_.C_start, &QPushButton::clicked, this, [this] { start(); });
    connect(c_.C_skip, &QPushButton::clicked, this, [this] { skip(); });
    connect(c_.Timer1, &QTimer::timeout, this, [this] { countdown_tick(); });
    connect(c_.C_buyu, &QPushButton::clicked, this, [this] { step_box(c_.T_buy, 1); });
    connect(c_.C_buyd, &QPushButton::clicked, this, [this] { step_box(c_.T_buy, -1); });
    connect(c_.C_sellu, &QPushButton::clicked, this, [this] { step_box(c_.T_sell, 1); });
    connect(c_.C_selld, &QPushButton::clicked, this, [this] { step_box(c_.T_sell, -1); });
    connect(c_.C_buy, &QPushButton::clicked, this, [this] { market_order(c_.T_buy, true); });
    connect(c_.C_sell, &QPushButton::clicked, this, [this] { market_order(c_.T_sell, false); });
    connect(c_.C_zero, &QPushButton::clicked, this, [this] {
        if (setup_.orders) setup_.orders->test_zero();
        show_panel();
    });
    connect(c_.C_sent, &QPushButton::clicked, this, [this] { send_preset(); });
    connect(c_.C_del, &QPushButton::clicked, this, [this] { delete_preset(); });
    // Only the preset boxes are checked on being left; T_buy and T_sell are checked when their
    // order is given.
    c_.T_agn->installEventFilter(this);
    c_.T_agnn->installEventFilter(this);
}

// Both lists are emptied and filled anew, so a selection in them is lost. Lst_agn keeps the order
// in which the entries are reported, and delete_preset relies on that for its numbers.
void PracticePanelWindow::show_panel() {
    if (!setup_.orders) return;
    const PracticePanel& p = setup_.orders->panel();
    show_whole(*c_.L_perm, p.points, figure_face());
    set_text_colour(*c_.L_perm, p.points_colour);
    show_whole(*c_.L_pos, p.position, figure_face());
    c_.Lst_test->clear();
    c_.Lst_test->addItems(p.open_contracts);
    c_.Lst_agn->clear();
    c_.Lst_agn->addItems(p.preset_orders);
}

void PracticePanelWindow::show_bars_left(int bars_left) {
    // Built from the plain caption each time, so that earlier counts do not pile up in the title.
    setWindowTitle(QString::fromUtf16(kPracticePanelCaption) + QStringLiteral(" (尚餘 ") + QString::number(bars_left) +
                   QStringLiteral(" 根五分K線)"));
}

void PracticePanelWindow::show_seconds() {
    show_whole(*c_.L_sec, QString::number(countdown_.seconds_left()), ming_font(9));
    // Lets the new number paint at once, even when the caller goes on working. Other waiting
    // events run here too.
    QCoreApplication::processEvents();
}

void PracticePanelWindow::start() {
    // Disabled before any events run, so a second click already waiting cannot start twice;
    // nothing in this class enables it again.
    c_.C_start->setEnabled(false);
    QCoreApplication::processEvents();
    if (setup_.settings && setup_.settings->practice_think_on) {
        // The seconds are taken from the settings here and nowhere else; skip() restarts this same
        // countdown without reading them again.
        countdown_ = PracticeCountdown(setup_.settings->practice_think_secs);
        countdown_.restart();
        show_seconds();
        c_.Timer1->start(kPanelTickMs);
    }
    // Resets only what the labels show. The orders are not touched, and the next show_panel brings
    // their figures back.
    for (QLabel* l : {c_.L_perm, c_.L_pos}) {
        show_whole(*l, QStringLiteral("0"), figure_face());
        set_text_colour(*l, kEvenRgb);
    }
    for (QPushButton* b : {c_.C_buy, c_.C_zero, c_.C_sell, c_.C_skip}) b->setEnabled(true);
    emit start_requested();
}

void PracticePanelWindow::countdown_tick() {
    // The timer runs on whether or not the time is up; the countdown alone decides when a bar is
    // due.
    const bool due = countdown_.tick();
    if (!due) return show_seconds();
    // The 0 shows only for an instant, while the next bar comes.
    c_.L_sec->setText(QStringLiteral("0"));
    QCoreApplication::processEvents();
    // A receiver may close the panel, which deletes it. No member may be touched after the signal
    // until this pointer has been read.
    QPointer<PracticePanelWindow> alive(this);
    emit next_bar_requested();
    if (alive) show_seconds();
}

void PracticePanelWindow::skip() {
    // Stopped before the signal, so that a tick arriving while the next bar is brought cannot ask
    // for another. With thinking time off the timer then simply stays stopped.
    c_.Timer1->stop();
    QPointer<PracticePanelWindow> alive(this);
    emit next_bar_requested();
    if (!alive) return;
    if (setup_.settings && setup_.settings->practice_think_on) {
        // The new bar gets its full thinking time, however little was left of the old one.
        countdown_.restart();
        show_seconds();
        c_.Timer1->start(kPanelTickMs);
    }
}

void PracticePanelWindow::step_box(QLineEdit* box, int by) {
    const std::optional<int16_t> n = read_int16(box->text());
    // Text that does not read as a 16-bit number is left as typed, without a message; market_order
    // reports it when the order is given.
    if (!n) return;
    // Counted in int so that 32767 and one more gives 32768, which the check below refuses, where
    // 16 bits would wrap.
    int next = *n + by;
    // Stepping down ends at 1: from 2 it goes to 1, and 1 stays 1. A typed 0 or -3 is not lowered
    // further either.
    if (by < 0 && *n <= 1) next = *n;
    if (next > INT16_MAX) return;
    box->setText(QString::number(next));
}

// The panel asks only for a readable 16-bit number and sets no range of its own; what becomes of
// the lots is up to PracticeOrders. The figures are shown again whatever it did with them.
void PracticePanelWindow::market_order(QLineEdit* box, bool buy) {
    if (!setup_.orders) return;
    // The order takes a copy: the box keeps what was typed whatever the limit cuts.
    const std::optional<int16_t> typed = read_int16(box->text());
    if (!typed) {
        notifier_->message(QString::fromUtf16(kBadPresetLotsMessage));
        return;
    }
    int lots = *typed;
    if (buy) setup_.orders->test_buy(lots);
    else setup_.orders->test_sell(lots);
    show_panel();
}

void PracticePanelWindow::send_preset() {
    if (!setup_.orders) return;
    // The price is checked first and a refusal ends the call, so only one message comes up at a
    // time. Both readers run again on the same texts below, which is why value() can be taken
    // there without another check.
    if (!preset_box_passes(c_.T_agn) || !preset_box_passes(c_.T_agnn)) return;
    float price = preset_price_of(c_.T_agn->text()).value();
    // The sign of the price tells the side: 7500 goes out as 7500 for 多單 and as -7500 for 空單.
    if (c_.Opt_agn[0]->isChecked()) price = -price;
    setup_.orders->agn_sent(price, preset_lots_of(c_.T_agnn->text()).value());
    show_panel();
}

void PracticePanelWindow::delete_preset() {
    if (!setup_.orders) return;
    for (int row = 0; row < c_.Lst_agn->count(); ++row) {
        if (!c_.Lst_agn->item(row)->isSelected()) continue;
        // The list counts from 0 and the orders from 1, so the top entry is deleted as number 1.
        setup_.orders->agn_del(row + 1);
        show_panel();
        // Ends at the first selected entry: show_panel has rebuilt the list, so the loop's row no
        // longer means the same order.
        return;
    }
}

// Shared by sending and by leaving a box. T_agn is read as a price, any other box as lots; a
// refusal shows its message and brings the user back to the box with its text selected.
bool PracticePanelWindow::preset_box_passes(QLineEdit* box) {
    QString refusal;
    if (box == c_.T_agn) {
        if (Result<float> price = preset_price_of(box->text()); !price.ok()) refusal = price.error();
    } else if (Result<int> lots = preset_lots_of(box->text()); !lots.ok()) {
        refusal = lots.error();
    }
    // An empty text stands for acceptance, so an error without words would pass as well.
    if (refusal.isEmpty()) return true;
    notifier_->message(refusal);
    // Moving the focus can take it from the other preset box, whose FocusOut would start a second
    // check and message. setFocus delivers that event before it returns, so the flag is needed
    // only around these two calls.
    refocusing_ = true;
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    refocusing_ = false;
    return false;
}

bool PracticePanelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !refocusing_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Going to another window or opening a popup, such as the box's context menu, does not
        // count as leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Put off until the event loop runs again, when the focus has settled and a message
            // box can open without disturbing the change. The call is dropped if the window is
            // gone by then, and a box that is deleted or hidden, as after closing, is not checked.
            QTimer::singleShot(0, this, [this, box = QPointer<QLineEdit>(qobject_cast<QLineEdit*>(watched))] {
                if (box && box->isVisible()) preset_box_passes(box);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PracticePanelWindow::closeEvent(QCloseEvent* event) {
    // Settles and reports once, even if another close event comes. The flag is set first, so a
    // close triggered by the orders or by a receiver of the signal finds it already up.
    if (!closing_done_) {
        closing_done_ = true;
        c_.Timer1->stop();
        if (setup_.orders) {
            // The shown position decides: 0, or a text that is no number, leads to the closing
            // report, anything else is flattened first.
            if (read_number(c_.L_pos->text()).value_or(0) == 0) setup_.orders->test_quit();
            else setup_.orders->test_zero();
            show_panel();
        }
        // Read after show_panel, so points changed by the flatten are in the score. The member is
        // set before the signal, and question_score() already agrees with it inside a handler.
        question_score_ = to_single(read_number(c_.L_perm->text()).value_or(0));
        emit closed(question_score_);
    }
    QWidget::closeEvent(event);
}

}  // namespace kavo
