/*
 * Brings five-minute bars into the chart's book from a local history table, a full download or a
 * poll. The history read, reload and product switch fill a table of their own first, so a failed
 * or empty read leaves the shown bars in place, while a poll merges straight into the book's bars.
 * These three also hold one busy flag and write their bars to ts5. A wait can outlast the
 * controller, so a local copy of its alive flag is checked before members are used again.
 */
#include "marketdata/chart_bars.h"

#include "common/basic_number.h"
#include "common/roc_date.h"
#include "marketdata/bar_store.h"
#include "marketdata/history_tables.h"
#include "marketdata/products.h"
#include "marketdata/server_page.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace kavo {

namespace {

const QString kBarPage = QStringLiteral("qupon11.asp");
const QString kA50BarPage = QStringLiteral("qupon13.asp");
const QString kAllBars = QStringLiteral("999999");
const QString kFirstTime = QStringLiteral("0900");

// L_stk after a product switch; any other code keeps the label it had.
std::optional<QString> switched_label(const QString& code) {
    static const std::pair<const char*, const char16_t*> labels[] = {
        {"TX", u"台指期"}, {"TE", u"電子期"}, {"TF", u"金額期"}, {"MTX", u"小台指期"}};
    for (const auto& [c, label] : labels) {
        if (code == QLatin1String(c)) return QString::fromUtf16(label);
    }
    return std::nullopt;
}

// The button's run: refused while another runs, since both replace the same bars. Nothing is
// touched once the controller is gone (its window closed during a wait).
class BusyScope {
public:
    // taken_ is set from the old flag before the body raises it. A second scope opened during a
    // run therefore has taken_ false, and its destructor leaves the flag to the first.
    BusyScope(bool& busy, std::shared_ptr<bool> alive) : busy_(busy), alive_(std::move(alive)), taken_(!busy) {
        busy_ = true;
    }
    ~BusyScope() {
        // busy_ refers to the controller's own flag, which is gone once *alive_ is false. The
        // shared pointer keeps only the bool of alive_ in being, so it must be tested first.
        if (taken_ && *alive_) busy_ = false;
    }
    bool taken() const { return taken_; }

private:
    bool& busy_;
    std::shared_ptr<bool> alive_;
    bool taken_;
};

// Undoes the window's waiting state on every way out.
class ProgressScope {
public:
    ProgressScope(ChartBarsController& owner, std::shared_ptr<bool> alive) : owner_(owner), alive_(std::move(alive)) {
        emit owner_.progress_shown(true);
    }
    ~ProgressScope() {
        // The controller may have been destroyed while the scope was open, and then there is no
        // object left to emit from.
        if (*alive_) emit owner_.progress_shown(false);
    }

private:
    ChartBarsController& owner_;
    std::shared_ptr<bool> alive_;
};

}  // namespace

// Reads the bars dated from `from` to `to`, both ends included, into rows 1 to count of `out`.
// Rows are gathered in a list first, so one unreadable row fails the whole read and leaves `out`
// untouched. `out` needs room for kBarCapacity bars, and no match gives a count of 0 and success.
Status read_history_range(db::Database& settings, const QString& table, int from, int to, BarTable& out) {
    // A table name cannot be bound as a parameter, so it goes into the statement text as a quoted
    // identifier.
    Result<QString> name = db::quoted_identifier(table);
    if (!name) return name.failure();
    const std::optional<QString> from_text = roc_date_text(from);
    const std::optional<QString> to_text = roc_date_text(to);
    if (!from_text || !to_text) return fail(QStringLiteral("日期錯誤：%1 %2").arg(from).arg(to));
    // Texts of the date form sort as dates; seven-digit texts sort among themselves.
    Result<db::Statement> st = settings.prepare(
        QStringLiteral("SELECT stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_diff, stk_qty FROM %1 "
                       "WHERE (length(stk_date) <> 7 AND stk_date >= ? AND stk_date <= ?) "
                       "OR (length(stk_date) = 7 AND stk_date >= ? AND stk_date <= ?)")
            .arg(*name));
    if (!st) return st.failure();
    // The first pair bounds the texts of the date form, the second the seven-digit ones. Padding
    // makes text order agree with date order: 991231 becomes "0991231", which sorts before
    // "1000101".
    st->bind(1, *from_text)
        .bind(2, *to_text)
        .bind(3, QStringLiteral("%1").arg(from, 7, 10, QLatin1Char('0')))
        .bind(4, QStringLiteral("%1").arg(to, 7, 10, QLatin1Char('0')));

    std::vector<BarTable::Row> rows;
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.failure();
        if (!*more) break;
        const std::optional<int> date = roc_date_from_text(st->text(0));
        const std::optional<double> time = read_number(st->text(1));
        if (!date || !time) {
            return fail(QStringLiteral("%1 資料錯誤：日期 \"%2\" 時間 \"%3\"").arg(table, st->text(0), st->text(1)));
        }
        // The statement compared texts; this compares the dates as numbers, so a text that merely
        // sorts between the bounds is dropped.
        if (*date < from || *date > to) continue;
        BarTable::Row bar{};
        bar[kBarDate] = float(*date);
        bar[kBarTime] = to_single(*time);
        const BarColumn columns[] = {kBarOpen, kBarHigh, kBarLow, kBarClose, kBarChange, kBarVolume};
        for (int i = 0; i < 6; ++i) {
            // Value i sits in result column 2 + i, counted from 0, while the message counts from
            // 1: the open (i = 0) is read from column 2 and reported as column 3.
            const std::optional<double> value = st->number(2 + i);
            if (!value) {
                return fail(QStringLiteral("%2 資料錯誤：%3 %4 第 %1 欄不是數字").arg(3 + i).arg(table, st->text(0), st->text(1)));
            }
            bar[columns[i]] = to_single(*value);
        }
        rows.push_back(bar);
    }
    // The statement asks for no order, but a bar table runs oldest first. The stable sort leaves
    // bars of the same date and time in the order they were read; they are not folded.
    std::stable_sort(rows.begin(), rows.end(), [](const BarTable::Row& a, const BarTable::Row& b) {
        return a[kBarDate] != b[kBarDate] ? a[kBarDate] < b[kBarDate] : a[kBarTime] < b[kBarTime];
    });
    // When there are too many bars the oldest give way: of 16250 rows, 250 are skipped and
    // rows[250] becomes row 1. The cap also keeps the count within int16_t.
    const size_t skip = rows.size() > size_t(kBarCapacity) ? rows.size() - kBarCapacity : 0;
    out.count = int16_t(rows.size() - skip);
    for (int i = 1; i <= out.count; ++i) out.row(i) = rows[skip + i - 1];
    return {};
}

ChartBarsController::ChartBarsController(ChartBarsSetup setup, BarBook& book, RunnerFlags& runner,
                                         ServerPageClient& pages, ChartBarsQueries queries, ChartPainter& chart,
                                         DateRangePicker& picker)
    : setup_(std::move(setup)),
      book_(book),
      runner_(runner),
      pages_(pages),
      queries_(std::move(queries)),
      chart_(chart),
      picker_(picker) {
    // The code is written out while the caption and the query come from index 1, so the two must
    // go on naming the same product.
    product.code = QStringLiteral("TX");
    product.caption = QString::fromUtf16(kavo::product(1).caption);
    product.sql_query = product_sql_query(1);
    product.label = product_label(product.code, product.caption);
}

// Runs that are still waiting hold their own copy of this pointer and read the false after the
// object is gone.
ChartBarsController::~ChartBarsController() { *alive_ = false; }

// Fills the slot bars from the book's base bars, once for each time the flag is set. While either
// table is not attached the flag stays up, so a later call can still do it. A date that does not
// convert is passed as 0.
void ChartBarsController::seed_if_due() {
    if (!seed_slot_bars || !slot_bars || !slot_of_minute) return;
    const std::optional<RocDate> day = roc_from_gregorian(today());
    kavo::seed_slot_bars(*slot_bars, book_.base_bars, *slot_of_minute, day ? roc_date_number(*day) : 0);
    seed_slot_bars = false;
}

// Replaces the chart's bars with a date range picked by the user from the product's history table.
// The bars go to ts5 and are loaded back from there, so the book and ts5 hold the same range
// afterwards.
Status ChartBarsController::c_hist_click() {
    const std::shared_ptr<bool> alive = alive_;
    const BusyScope run(busy_, alive);
    if (!run.taken()) return fail(QString::fromUtf16(kPageBusyMessage));
    emit online_mode_left(false);
    const DateRangeChoice choice = picker_.pick_date_range();
    // The picker may stay open while the window closes, so no member is used before this test.
    if (!*alive) return fail(QString::fromUtf16(kPageCancelledText), ErrorKind::Cancelled);
    // An empty date at either end counts as no choice: the call succeeds and the bars stay as they
    // are.
    if (choice.query_date_from.isEmpty() || choice.query_date_to.isEmpty()) {
        emit chart_focus_requested();
        return {};
    }
    std::optional<int> from = roc_date_from_text(choice.query_date_from);
    std::optional<int> to = roc_date_from_text(choice.query_date_to);
    if (!from || !to) {
        emit chart_focus_requested();
        return fail(QStringLiteral("日期錯誤：%1 ~ %2").arg(choice.query_date_from, choice.query_date_to));
    }
    // The work sits in a lambda so that each return inside it first ends the progress state and
    // then reaches the one focus request below.
    Status done = [&]() -> Status {
        ProgressScope progress(*this, alive);
        // A range picked backwards is turned round; otherwise the query's bounds would match
        // nothing.
        if (*from > *to) std::swap(from, to);
        const std::optional<QString> table = history_table_of(product.code);
        if (!table) return fail(QStringLiteral("沒有此商品的歷史資料表：%1").arg(product.code));
        auto bars = std::make_unique<BarTable>();
        if (Status read = read_history_range(setup_.settings, *table, *from, *to, *bars); !read) return read;
        if (bars->count == 0) return fail(QString::fromUtf16(kNoBarsInRange));
        // Storing comes before the book is touched: if it fails, the chart keeps its bars.
        if (Status stored = store_bars(setup_.working, *bars); !stored) return stored;
        book_.view.shown_bar_count = 0;
        if (Status loaded = book_.load_bars(setup_.working); !loaded) return loaded;
        chart_.redraw_all();
        book_.build_day_index();
        // With a strategy running, the rerun is requested in place of presenting the chart here.
        if (queries_.strategy_running()) emit rerun_requested();
        else chart_.present_chart();
        return {};
    }();
    emit chart_focus_requested();
    return done;
}

// Fetches the product's data page, which serves as the source when neither host is selected. A
// product without a page, or a setup without a data site, is refused before a request goes out.
Result<PageParse> ChartBarsController::data_page(int index, const BarPageContext& context) {
    const char* page = kavo::product(index).data_page;
    if (!page || setup_.data_site.isEmpty()) {
        return fail(QStringLiteral("沒有此商品的資料網頁：%1").arg(QLatin1String(kavo::product(index).code)));
    }
    const QString address = page_address(setup_.data_site + QLatin1String(page), {});
    return download_history_page(pages_, address, kDataPageKind, context);
}

// The selected source decides the address: with kSourceHost1 and TX it is server_base1 with
// qupon11.asp and prod=TX. With neither host selected, A50 has a page of its own on server_base2
// and other products use their data page.
Result<PageParse> ChartBarsController::first_request(const QString& code, int index, const BarPageContext& context) {
    const int source = queries_.quote_source();
    if (source == kSourceHost2) {
        return download_bar_page(pages_, bar_page_address(setup_.server_base2, kBarPage, kAllBars, kFirstTime, code), context);
    }
    if (source == kSourceHost1) {
        return download_bar_page(pages_, bar_page_address(setup_.server_base1, kBarPage, kAllBars, kFirstTime, code), context);
    }
    if (code == QLatin1String("A50")) {
        return download_bar_page(pages_, bar_page_address(setup_.server_base2, kA50BarPage, kAllBars, kFirstTime, code),
                                 context);
    }
    return data_page(index, context);
}

// The counterpart of first_request, for when that one failed or brought no rows. A selected host
// is exchanged for the other, and the new selection is announced before the download, so it stands
// even if this request fails too. With neither host selected, A50 moves to server_base1 and other
// products ask for the same data page again.
Result<PageParse> ChartBarsController::second_request(const QString& code, int index, const BarPageContext& context) {
    const int source = queries_.quote_source();
    if (source == kSourceHost1) {
        emit quote_source_selected(kSourceHost2);
        return download_bar_page(pages_, bar_page_address(setup_.server_base2, kBarPage, kAllBars, kFirstTime, code), context);
    }
    if (source == kSourceHost2) {
        emit quote_source_selected(kSourceHost1);
        return download_bar_page(pages_, bar_page_address(setup_.server_base1, kBarPage, kAllBars, kFirstTime, code), context);
    }
    if (code == QLatin1String("A50")) {
        return download_bar_page(pages_, bar_page_address(setup_.server_base1, kA50BarPage, kAllBars, kFirstTime, code),
                                 context);
    }
    return data_page(index, context);
}

// The context keeps a pointer to `bars`, so that table must outlive each parse that uses it.
// Seeding is left at its defaults, which means no slot bars; the poll fills it in itself. The
// backup path is resolved only with the option on, so a bad path cannot fail a run that does not
// need it.
Result<BarPageContext> ChartBarsController::page_context(const QString& code, BarTable& bars) const {
    BarPageContext context;
    context.bars = &bars;
    context.bar_backup_on = bar_backup_on;
    context.code_page = setup_.code_page;
    if (bar_backup_on) {
        Result<QString> backup =
            setup_.drives.host_path(setup_.base_folder + QStringLiteral("\\ksave5") + code + QStringLiteral(".dat"));
        if (!backup) return backup.failure();
        context.backup_file = *backup;
    }
    return context;
}

// Downloads the bars of the product chosen in the combo and makes it the current product. The
// order matters: download into a separate table, then product and book, then chart, and ts5 last.
Status ChartBarsController::c_reload_click(const QString& combo_text) {
    const std::shared_ptr<bool> alive = alive_;
    const BusyScope run(busy_, alive);
    if (!run.taken()) return fail(QString::fromUtf16(kPageBusyMessage));
    // The code is the first three characters of the entry without blanks, so an entry that begins
    // "TX " gives "TX" and one that begins "MTX" gives "MTX".
    const QString code = combo_text.left(3).trimmed();
    const int index = product_index_of(code);
    if (index == 0) return fail(QStringLiteral("商品代碼錯誤：%1").arg(code));

    emit online_mode_left(true);
    Status done = [&]() -> Status {
        ProgressScope progress(*this, alive);
        auto bars = std::make_unique<BarTable>();
        const Result<BarPageContext> made = page_context(code, *bars);
        if (!made) return made.failure();
        const BarPageContext& context = *made;
        Result<PageParse> got = first_request(code, index, context);
        if (!*alive) return fail(QString::fromUtf16(kPageCancelledText), ErrorKind::Cancelled);
        // A page that reads well but holds no bars counts as a miss too. Both requests merge into
        // the same table, through the one context.
        if (!got || got->page_bar_count == 0) {
            Result<PageParse> again = second_request(code, index, context);
            if (!*alive) return fail(QString::fromUtf16(kPageCancelledText), ErrorKind::Cancelled);
            // The first failure is the one to tell when the second brings nothing either.
            if (again || got) got = again;
        }
        if (!got) return got.failure();
        if (bars->count == 0) return fail(QString::fromUtf16(kNoBarsDownloaded));

        // From here on the run has bars, and only now is the current product changed; the failures
        // above leave it alone.
        product.code = code;
        product.caption = combo_text;
        product.product_index = index;
        product.known = true;
        product.sql_query = product_sql_query(index);
        product.label = product_label(code, combo_text);
        book_.product_index = index;
        book_.build_period_boundaries(index);
        // The swap hands the new table to the book without copying it, and the old bars go when
        // the lambda ends. Seeding reads the book's base bars, so it has to follow.
        std::swap(book_.base_bars, *bars);
        seed_if_due();

        runner_.fresh_run = true;
        book_.fold_incremental = false;
        if (Status built = book_.build_display_bars(); !built) return built;
        chart_.redraw_all();
        book_.build_day_index();
        return {};
    }();
    // `done` is a local, so it can still be returned when the controller is gone; the lines below
    // use members.
    if (!*alive) return done;
    if (!done) {
        emit chart_focus_requested();
        return done;
    }
    chart_.present_chart();
    emit chart_focus_requested();
    // The chart already shows the new bars here, so a failure to store is reported without taking
    // them back.
    return store_bars(setup_.working, book_.base_bars);
}

Status ChartBarsController::cb_prod_click(const QString& combo_text, bool combo_shown) {
    // While seeding is still due and the combo is not shown, the call does nothing and reports
    // success.
    if (seed_slot_bars && !combo_shown) return {};
    const QString code = combo_text.left(3).trimmed();
    // Tested before the reload, so that no download is made for a product whose choice could not
    // be recorded.
    if (instance_no.isEmpty()) return fail(QStringLiteral("沒有本程式的編號，無法記錄商品：%1").arg(code));
    // A failed or cancelled reload has changed neither the product nor, so, its row.
    if (Status reloaded = c_reload_click(combo_text); !reloaded) return reloaded;
    return save_instance_product(product.code, product.caption);
}

// Changes the product by its code alone. Unlike the reload it makes a single request, to
// server_base2, and loads the book through ts5 instead of swapping tables. The code, caption and
// instance number are tested before anything is downloaded.
Status ChartBarsController::switch_product(const QString& code) {
    if (code == product.code) return {};
    const std::shared_ptr<bool> alive = alive_;
    const BusyScope run(busy_, alive);
    if (!run.taken()) return fail(QString::fromUtf16(kPageBusyMessage));
    // The row's caption must be an entry of the product combo, or the next start cannot select it.
    const int index = product_index_of(code);
    const char16_t* caption = index ? kavo::product(index).caption : nullptr;
    if (!caption) return fail(QStringLiteral("商品代碼錯誤：%1").arg(code));
    if (instance_no.isEmpty()) return fail(QStringLiteral("沒有本程式的編號，無法記錄商品：%1").arg(code));

    Status done = [&]() -> Status {
        ProgressScope progress(*this, alive);
        auto bars = std::make_unique<BarTable>();
        const Result<BarPageContext> context = page_context(code, *bars);
        if (!context) return context.failure();
        const Result<PageParse> got = download_bar_page(
            pages_, bar_page_address(setup_.server_base2, kBarPage, kAllBars, kFirstTime, code), *context);
        if (!*alive) return fail(QString::fromUtf16(kPageCancelledText), ErrorKind::Cancelled);
        if (!got) return got.failure();
        if (bars->count == 0) return fail(QString::fromUtf16(kNoBarsDownloaded));
        // Through ts5, so that the next start, which reads the new product's row, finds its bars.
        if (Status stored = store_bars(setup_.working, *bars); !stored) return stored;
        if (Status loaded = book_.load_bars(setup_.working); !loaded) {
            // ts5 follows the chart again; when it cannot, ts5 no longer holds the chart's bars.
            if (Status restored = store_bars(setup_.working, book_.base_bars); !restored) {
                // Both messages are told, but the kind stays that of the load failure, which came
                // first.
                return fail(loaded.error() + u'\n' + restored.error(), loaded.kind());
            }
            return loaded;
        }
        product.code = code;
        if (const std::optional<QString> label = switched_label(code)) product.label = *label;
        seed_if_due();
        chart_.redraw_all();
        book_.build_day_index();
        return {};
    }();
    if (!*alive) return done;
    // Presentation follows success only, while the focus is asked for either way. The product's
    // row is written last, once its bars are in the book.
    if (done) chart_.present_chart();
    emit chart_focus_requested();
    if (!done) return done;
    return save_instance_product(code, QString::fromUtf16(caption));
}

// Fetches one bar page and merges it into the bars the chart is using, so there is no separate
// table to discard. The result goes back to the caller, and nothing is redrawn or stored here.
Result<PageParse> ChartBarsController::poll_bar_page(const QString& base, const QString& dte, const QString& tme,
                                                     int timeout_ms) {
    Result<BarPageContext> made = page_context(product.code, book_.base_bars);
    if (!made) return made.failure();
    BarPageContext& context = *made;
    const std::optional<RocDate> day = roc_from_gregorian(today());
    // The parser gets the address of the flag itself, so a seeding done during the parse clears it
    // for seed_if_due as well.
    context.seeding = {slot_bars, slot_of_minute, day ? roc_date_number(*day) : 0, &seed_slot_bars};
    const QString& page = product.code == QLatin1String("A50") ? kA50BarPage : kBarPage;
    const int old_timeout = pages_.timeout_ms();
    // The client is shared with the other requests, so the poll's own timeout is set for this
    // download only and the old one put back after it, whether or not it succeeded.
    pages_.set_timeout_ms(timeout_ms);
    const std::shared_ptr<bool> alive = alive_;
    Result<PageParse> got = download_bar_page(pages_, bar_page_address(base, page, dte, tme, product.code), context);
    if (*alive) pages_.set_timeout_ms(old_timeout);
    return got;
}

// Records the product under a key for this instance: number "2" writes the row "prod2". Deleting
// and then inserting works whether or not the row exists, and the transaction keeps the old row if
// the insert fails. An empty number would give the bare key "prod", which is why callers refuse it
// first.
Status ChartBarsController::save_instance_product(const QString& code, const QString& caption) {
    const QString key = QStringLiteral("prod") + instance_no;
    db::Database& settings = setup_.settings;
    Result<db::Transaction> tx = settings.begin();
    if (!tx) return tx.failure();
    Result<db::Statement> removed = settings.prepare(QStringLiteral("DELETE FROM url WHERE site_no = ?"));
    if (!removed) return removed.failure();
    removed->bind(1, key);
    if (Status run = removed->run(); !run) return run;
    Result<db::Statement> added = settings.prepare(QStringLiteral("INSERT INTO url (site_no, url, username) VALUES (?, ?, ?)"));
    if (!added) return added.failure();
    added->bind(1, key).bind(2, code).bind(3, caption);
    if (Status run = added->run(); !run) return run;
    return tx->commit();
}

}  // namespace kavo
