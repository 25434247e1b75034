#pragma once
// The two buttons of the main window that replace the chart's bars: C_hist copies a date range of
// the stored history into the chart, C_reload downloads the bars of the chosen product again.
// Both replace the bars only once the new ones are there: a cancelled, failed or empty copy or
// download leaves the chart, its product and table ts5 as they were.

#include "common/code_page.h"
#include "common/result.h"
#include "marketdata/bar_book.h"
#include "marketdata/bar_page.h"
#include "marketdata/instance_product.h"
#include "marketdata/pickers.h"
#include "marketdata/slot_bars.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace kavo {

class ServerPageClient;

inline constexpr const char16_t* kProgressText = u"查詢中，請稍侯...";
inline constexpr const char16_t* kNoBarsDownloaded = u"沒有下載到K線資料，原有K線不變";
inline constexpr const char16_t* kNoBarsInRange = u"此期間沒有歷史資料，原有K線不變";

// Quote sources that name the bar page's host.
inline constexpr int kSourceHost1 = 4;  // 主機1
inline constexpr int kSourceHost2 = 5;  // 主機2

// The price chart as the bar store needs it.
class ChartPainter {
public:
    virtual ~ChartPainter() = default;
    // Repaints chart, read-out and panes from the display bars into the hidden pictures.
    virtual void redraw_all() = 0;
    // Copies the hidden chart picture to the screen.
    virtual void present_chart() = 0;
    // The moving averages again over what a strategy drew.
    virtual void paint_moving_averages() = 0;
};

// What the bar buttons and online mode ask of the rest of the window.
struct ChartBarsQueries {
    std::function<int()> quote_source;
    std::function<bool()> strategy_running;
};

struct ChartBarsSetup {
    db::Database working;   // qupon<N>.fan
    db::Database settings;  // qupon.fan
    DriveMapper drives;
    CodePage code_page = CodePage::big5();
    QString base_folder;    // Windows form, "c:\mirvap"
    QString server_base1;   // rows site1 and site2 of table url
    QString server_base2;
    QString data_site;      // the data web site of the product data pages
};

// What the buttons change elsewhere in the window they tell by their signals; their owner connects
// them, so that the buttons never reach into the window.
class ChartBarsController : public QObject {
    Q_OBJECT
public:
    ChartBarsController(ChartBarsSetup setup, BarBook& book, RunnerFlags& runner, ServerPageClient& pages,
                        ChartBarsQueries queries, ChartPainter& chart, DateRangePicker& picker);
    ~ChartBarsController() override;

    // The product the chart shows (TX until the window sets the copy's own).
    InstanceProduct product;
    bool bar_backup_on = false;
    // Today's slot bars, seeded by the next download while seed_slot_bars is set.
    SlotBarTable* slot_bars = nullptr;
    const SlotOfMinuteTable* slot_of_minute = nullptr;
    bool seed_slot_bars = false;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // This copy's number: its settings row is prod<instance_no>.
    QString instance_no;

    // F_main.C_hist.Click: the picked range of the product's history table becomes ts5 and the
    // chart. Cancelling only leaves online mode. Either button is refused while one of them runs.
    Status c_hist_click();
    // F_main.C_reload.Click with the text of the product combo: the product's bars are downloaded
    // (from the other host, or once more, when the first reply brings none) and replace ts5 and
    // the chart; the product becomes the combo's.
    Status c_reload_click(const QString& combo_text);
    // F_main.Cb_prod.Click: the picked product is reloaded as by the reload button and, once its
    // bars are in, becomes this copy's one row prod<instance_no>. While seed_slot_bars is set a
    // pick in the hidden combo (start-up's own selection) does nothing. A failed reload keeps the
    // product and its row as they were.
    Status cb_prod_click(const QString& combo_text, bool combo_shown);
    // The product switch of start-up: the bars of `code` from server_base2's bar page replace ts5
    // and the chart, and `code` becomes this copy's product in row prod<instance_no>. The same
    // code does nothing. A code without a combo caption, a failed or empty download or a failed
    // load leaves bars and product as they were. The session and the product index stay (only
    // a reload or going online changes them).
    Status switch_product(const QString& code);
    // One bar page of the live poll, from `base` and the request's bar on, merged into the bars;
    // while seed_slot_bars is set the parse also seeds the slot bars. The page is given up after
    // `timeout_ms`.
    Result<PageParse> poll_bar_page(const QString& base, const QString& dte, const QString& tme, int timeout_ms);

signals:
    // online_mode 0, Timer4 stopped, C_online in the button face colour, the lamp Shp1 black;
    // with `reset_picture` C_online shows its offline picture m01.jpg again.
    void online_mode_left(bool reset_picture);
    // The label L_proc with kProgressText.
    void progress_shown(bool shown);
    // A quote source option chosen as a user's click does (its handler saves the choice).
    void quote_source_selected(int option);
    void rerun_requested();
    // The focus to the chart picture P_main_s.
    void chart_focus_requested();

private:
    Result<PageParse> first_request(const QString& code, int index, const BarPageContext& context);
    Result<PageParse> second_request(const QString& code, int index, const BarPageContext& context);
    Result<PageParse> data_page(int index, const BarPageContext& context);
    void seed_if_due();
    // The parse context of a download into `bars`, with the product's backup file when that is on.
    Result<BarPageContext> page_context(const QString& code, BarTable& bars) const;
    Status save_instance_product(const QString& code, const QString& caption);

    ChartBarsSetup setup_;
    BarBook& book_;
    RunnerFlags& runner_;
    ServerPageClient& pages_;
    ChartBarsQueries queries_;
    ChartPainter& chart_;
    DateRangePicker& picker_;
    bool busy_ = false;
    // Cleared by the destructor, so that a download whose window closed meanwhile touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The rows of a history table whose dates lie from `from` to `to` (ROC numbers, both included),
// whatever form each date text has, in date and time order; the newest kBarCapacity at most.
Status read_history_range(db::Database& settings, const QString& table, int from, int to, BarTable& out);

}  // namespace kavo
