/*
 * Turns the signal rows of an evaluation into report rows and puts these on a worksheet. For each
 * long or short signal the bars after it are walked in order, with one score carried along, and
 * each bar gives a cell of figures. A cell's text begins with a two-character colour code, which
 * the sheet writer cuts off again and uses as the fill, so both sides must agree on that layout.
 */
#include "backtest/evaluation_report.h"

#include "common/basic_number.h"

namespace kavo {

namespace {

float single(double v) { return to_single(v); }

// The running score of one signal. A value that does not fit leaves `s` as it was and sets
// `overflow`, which stays set through later changes, so one check after a bar's steps is enough.
struct Scorer {
    float e;
    int kind;
    int16_t s = 0;
    bool overflow = false;

    // Every change of the score is rounded half to even into its 16 bits.
    void set(double v) {
        const std::optional<int16_t> whole = to_int16(v);
        if (!whole) overflow = true;
        else s = *whole;
    }
};

}  // namespace

const QStringList& evaluation_heads() {
    static const QStringList heads{QStringLiteral("序號"),       QStringLiteral("日  期"),     QStringLiteral("時  間"),
                                   QStringLiteral("多空"),       QStringLiteral("成本價"),     QStringLiteral("後1K線績效"),
                                   QStringLiteral("後2K線績效"), QStringLiteral("後3K線績效"), QStringLiteral("後4K線績效"),
                                   QStringLiteral("後5K線績效")};
    return heads;
}

// The code must stay two characters long, since put_evaluation_sheet splits the cell there. A
// score of 100 still gives 38 and 101 gives 26; -30 gives 02 and -31 gives 35.
QString score_colour_code(int score) {
    if (score > 100) return QStringLiteral("26");
    if (score > 30) return QStringLiteral("38");
    if (score >= -30) return QStringLiteral("02");
    if (score >= -100) return QStringLiteral("35");
    return QStringLiteral("04");
}

// The bands are those of score_colour_code and have to change together with them; the middle one
// has no background.
std::optional<uint32_t> score_background(int score) {
    if (score > 100) return 0xFF60FF;
    if (score > 30) return 0xFFC8FF;
    if (score >= -30) return std::nullopt;
    if (score >= -100) return 0xBBFFBB;
    return 0x48FF48;
}

// Fills up to seven characters from the left, with one blank more for a single character: "12.5"
// gets three blanks, "5" gets seven. Longer figures stay whole.
QString figure_field(const QString& figure) {
    const int blanks = std::max<int>(0, 7 - int(figure.size())) + (figure.size() == 1 ? 1 : 0);
    return QString(blanks, u' ') + figure;
}

Result<EvaluationReport> build_evaluation_report(const std::vector<BacktestTrade>& rows, const BarTable& bars) {
    EvaluationReport report;
    for (const BacktestTrade& r : rows) {
        if (!r.signal) return fail(QStringLiteral("table perform holds the trades of a back-test, not signals"));
        // Rows past the limit are only counted, but the check above still fails the report if one
        // of them is a trade.
        if (int(report.rows.size()) == kEvaluationRowsLast) {
            ++report.left_out;
            continue;
        }
        EvaluationRow row;
        row.seq = r.seq;
        row.kind = r.kind;
        const QString date = single_text(r.in_date);
        // 1010315 becomes 101/03/15 and 990315 becomes 99/03/15.
        row.date = date.size() == 7 ? date.mid(0, 3) + u'/' + date.mid(3, 2) + u'/' + date.mid(5, 2)
                                    : date.mid(0, 2) + u'/' + date.mid(2, 2) + u'/' + date.mid(4, 2);
        row.time = single_text(r.in_tme);
        row.entry = single_text(r.in_prc);
        if (r.kind == 1) row.side = QStringLiteral("多");
        if (r.kind == -1) row.side = QStringLiteral("空");
        if (r.kind == 1 || r.kind == -1) {
            const bool is_long = r.kind == 1;
            const float e = r.in_prc;
            // `in_k` is used as an index into `bars`, so the rows must come from a run over these
            // same bars.
            const int b = int(r.in_k);
            // Starting both extremes at the entry keeps the best figure from going below zero and
            // the worst from going above it.
            float high = e, low = e, c1 = 0;
            float prev_high = 0, prev_low = 0;
            Scorer score{e, r.kind};
            // A signal close to the last bar gets fewer cells; the others stay empty.
            for (int k = 1; k <= kEvaluationFollowBars && b + k <= bars.count; ++k) {
                const float bar_high = bars(b + k, kBarHigh), bar_low = bars(b + k, kBarLow), ck = bars(b + k, kBarClose);
                if (bar_high > high) high = bar_high;
                if (bar_low < low) low = bar_low;
                if (k == 1) {
                    c1 = ck;
                    if (is_long) {
                        // For an entry of 7500, a low of 7498 and a close of 7505 give 20, then 10
                        // x (5 - 2) more, so 50. With a low of 7494 there is no starting 20, and
                        // 15 x (6 - 4) is taken from the 30, leaving 0.
                        if (low >= single(double(e) - 3)) score.set(ck > e ? 20 : 10);
                        if (c1 > single(double(e) + 2)) score.set(score.s + 10 * (double(c1) - e - 2));
                        if (low < single(double(e) - 4)) score.set(score.s - 15 * (double(e) - low - 4));
                    } else {
                        if (high <= single(double(e) + 3)) score.set(ck < e ? 20 : 10);
                        if (c1 < single(double(e) - 2)) score.set(score.s + 10 * (double(e) - c1 - 2));
                        if (high > single(double(e) + 4)) score.set(score.s - 15 * (double(high) - e - 4));
                    }
                } else {
                    // A new extreme against the signal, beyond the entry and the bar before, costs
                    // ten a point.
                    if (is_long) {
                        // The gain is measured from the first following bar's close, not the
                        // previous bar's. From 50 with that close at 7505, a close of 7508 makes
                        // 80; a low of 7496 after one of 7498, under an entry of 7500, takes off
                        // 20.
                        score.set(score.s + 10 * (double(ck) - c1));
                        if (bar_low < prev_low && bar_low < e) score.set(score.s - 10 * (double(prev_low) - bar_low));
                    } else {
                        score.set(score.s + 10 * (double(c1) - ck));
                        if (bar_high > prev_high && bar_high > e) score.set(score.s - 10 * (double(bar_high) - prev_high));
                    }
                }
                if (score.overflow) return fail(QStringLiteral("the score of signal %1 goes beyond 16 bits").arg(r.seq));
                // These hold the last bar's own extremes, whereas `high` and `low` run over all
                // bars since the entry.
                prev_high = bar_high;
                prev_low = bar_low;
                const float change = single(is_long ? double(ck) - e : double(e) - ck);
                const float best = single(is_long ? double(high) - e : double(e) - low);
                const float worst = single(is_long ? double(low) - e : double(e) - high);
                EvaluationCell& cell = row.cells[size_t(k - 1)];
                cell.text = score_colour_code(score.s) + figure_field(single_text(change)) + QStringLiteral("  ") +
                            figure_field(single_text(best)) + QStringLiteral("  ") + figure_field(single_text(worst)) +
                            QStringLiteral("  ") + figure_field(QString::number(score.s));
                cell.back = score_background(score.s);
            }
        }
        report.rows.push_back(std::move(row));
    }
    return report;
}

Status put_evaluation_sheet(Worksheet& sheet, const EvaluationReport& report) {
    const auto address = [](int column, int row) { return column_letters(column) + QString::number(row); };
    // The sequence number is left out, so head 1 goes to column A and head 9 to column I.
    for (int column = 1; column < evaluation_heads().size(); ++column) {
        if (Status ok = sheet.set(address(column - 1, 1), evaluation_heads()[column]); !ok) return ok;
    }
    int row_no = 2;
    for (const EvaluationRow& row : report.rows) {
        for (auto [column, text] : {std::pair{0, row.date}, {1, row.time}, {2, row.side}}) {
            if (Status ok = sheet.set(address(column, row_no), text); !ok) return ok;
        }
        const std::optional<double> entry = read_number(row.entry);
        // An entry price that reads as a number is stored as one, otherwise as its text.
        if (Status ok = entry ? sheet.set(address(3, row_no), *entry) : sheet.set(address(3, row_no), row.entry); !ok)
            return ok;
        for (int k = 0; k < kEvaluationFollowBars; ++k) {
            const QString& text = row.cells[size_t(k)].text;
            // Empty cells belong to bars that do not exist or to a signal neither long nor short;
            // they get no fill.
            if (text.isEmpty()) continue;
            const QString at = address(4 + k, row_no);
            const std::optional<int16_t> colour = to_int16(read_number(text.left(2)).value_or(0));
            if (Status ok = sheet.set_fill(at, colour.value_or(0)); !ok) return ok;
            if (Status ok = sheet.set(at, text.mid(2, 50)); !ok) return ok;
        }
        ++row_no;
    }
    // Fitted last, when the columns hold all their texts.
    return sheet.fit_columns(u"A:I");
}

}  // namespace kavo
