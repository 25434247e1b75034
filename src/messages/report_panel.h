#pragma once
// The main window's report panel: the vendor's report tables of the loaded program. Switched on,
// it lists the day's report names (onfm_name.asp on the first host); a chosen report comes from
// the data site (onfm_data.asp) as a column count and its values joined by "^", shown as a grid
// and fetched again every 3 s while it stays chosen. One request at a time, on its own client.

#include "common/code_page.h"
#include "common/notifier.h"
#include "marketdata/outage_notice.h"
#include "marketdata/server_page.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kavo {

inline constexpr const char16_t* kReportSwitchOnCaption = u"接收報表資料";
inline constexpr const char16_t* kReportSwitchOffCaption = u"關閉報表資料";
inline constexpr const char16_t* kReportTooManyCellsMessage = u"報表資料超過 100 格，無法載入!!";

inline constexpr int kReportCellCapacity = 100;   // cells of a reply, the reader's last one included
inline constexpr int kReportValueCapacity = 200;  // values of one report
inline constexpr int kReportGridColumns = 4;      // the grid's least size
inline constexpr int kReportGridRows = 18;
inline constexpr int kReportRefreshMs = 3000;

// The text cut at every "^": one value more than there are "^", an empty text one empty value.
QStringList split_report_values(const QString& text);

// The grid of a report: at least 4 columns and 18 rows, the values row after row from the top
// left, n to a row; every other cell empty.
struct ReportTable {
    int columns = kReportGridColumns;
    int rows = kReportGridRows;
    QStringList cells;  // row after row, columns x rows of them

    QString text(int row, int column) const;
};

ReportTable empty_report_table();

// The report of a data reply: its column count (cell 1) and values (cell 2). Nothing when the
// count is no whole number from 1 to 200 or there are more than 200 values.
std::optional<ReportTable> report_table_of(const QString& column_count, const QString& values);

// The two pages, without NoCache and dmp. trd is the program's name; the name list asks for
// "-" when no program is loaded, the data page sends the name as it is.
QString report_names_address(const QString& server_base1, const QDate& day, const QString& program_name);
QString report_data_address(const QString& data_site, const QDate& day, const QString& program_name,
                            const QString& report_name);

// What the panel shows; the view implements it.
class ReportPanelScreen {
public:
    virtual ~ReportPanelScreen() = default;
    virtual void show_switch(bool receiving) = 0;               // C_rep's caption
    virtual void show_lamp(bool running) = 0;                   // Shp3: red, else white
    virtual void show_names(const QStringList& entries) = 0;    // Cb_rep, nothing chosen
    virtual void show_table(const ReportTable& table) = 0;      // MSF1
    virtual void set_refresh_interval(int milliseconds) = 0;    // Timer6; 0 stops it
};

struct ReportPanelSetup {
    // server_base1 as it is at each request (the bulletin board may store it again).
    std::function<QString()> server_base1;
    // data_site_base: the data web site, ending in "/".
    QString data_site;
    CodePage code_page = CodePage::big5();
    // loaded_program_name; empty while no program is loaded.
    std::function<QString()> loaded_program_name;
    // The day of the pages' dte; the clock's when not given.
    std::function<QDate()> today;
    Notifier* notifier = nullptr;
};

class ReportPanelModel {
public:
    ReportPanelModel(ReportPanelSetup setup, ReportPanelScreen& screen);
    ~ReportPanelModel();
    ReportPanelModel(const ReportPanelModel&) = delete;
    ReportPanelModel& operator=(const ReportPanelModel&) = delete;

    // C_rep: off stops the refresh and keeps list and grid, and the request in flight tells
    // nothing of its failure; on lists the names (nothing while a request waits, since it would
    // be a second one).
    void switch_clicked();
    // Cb_rep: a name refreshes every 3 s from now, the empty entry stops; the chosen report is
    // fetched at once unless a request waits, when the next tick fetches it.
    void report_chosen(const QString& name);
    // Timer6: the chosen report again, unless a request is still under way. A failure is a notice
    // that holds no tick back: a server that stays down is told once, until it answers again.
    void refresh_tick();

    bool receiving() const { return receiving_; }
    // From a request's start until its reply is read or it failed.
    bool busy() const { return busy_; }
    bool lamp_running() const { return lamp_running_; }
    int refresh_interval() const { return refresh_ms_; }
    const QString& chosen() const { return chosen_; }
    const QStringList& names() const { return names_; }
    const ReportTable& table() const { return table_; }
    ServerPageClient& client() { return client_; }

private:
    enum class Fetched { Cells, Failed, Gone };

    void load_report_names();
    void load_report_data();
    Fetched fetch(const QString& address);
    void set_lamp(bool running);
    void set_refresh(int milliseconds);
    QDate today() const;
    QString program_name() const;

    ReportPanelSetup setup_;
    ReportPanelScreen& screen_;
    ServerPageClient client_;
    bool receiving_ = false;
    bool busy_ = false;
    bool lamp_running_ = false;
    int refresh_ms_ = 0;
    QString chosen_;
    QStringList names_;
    QStringList cells_;  // the last reply's, at most kReportCellCapacity
    ReportTable table_ = empty_report_table();
    bool hushed_ = false;  // switched off while the request waited
    OutageNotice server_outage_;
    OutageNotice size_outage_;
    // Cleared when the panel goes, so that a box closed after it touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kavo
