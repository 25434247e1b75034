/*
 * Checks PeriodWindowBuilder, which turns a table of five-minute bars into windows of at most 250
 * longer bars, against slower and simpler ways to get the same result. Bench owns the table, its
 * day index and a builder; the tests call build for one bar after another and read the views it
 * fills. What comes out is compared bit for bit with a plain walk over the rows, with hand-made
 * spans or with a builder that has no past. Two rules run through the tests: after rows change,
 * base_bars_changed is told the first changed row before the next build, and a run bar number of 1
 * asks for a full build where later numbers may extend the last one.
 */
#include "strategy/runner/period_window_builder.h"

#include "common/basic_number.h"
#include "marketdata/sessions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace kavo {
namespace {

using Entry = std::array<float, kMinutePlanes>;
// Numbers of sessions in the standard table. The tests use the sixth for bars that cross midnight
// and the thirteenth for a day with a break in it.
constexpr int kTx = 1, kA50 = 5, kDjSummer = 6, kTwoSessions = 13;
// Entries that a full build for a live chart leaves out, by slot: slot 1 gets at most 250 - 10 =
// 240, slots 2 to 4 get 200 and the later ones 150. Builds that move on from there can still climb
// to 250, and the back-test has no such floor.
constexpr std::array<int, kMinuteSlots> kFloors = {0, 10, 50, 50, 50, 100, 100, 100, 100, 100};

struct Row {
    float date, time, open, high, low, close, change, volume;
};

// Writes one row but leaves the table's count alone, so a caller that appends has to raise the
// count itself.
void set_row(BarTable& t, int r, const Row& b) {
    auto& row = t.row(r);
    row[kBarDate] = b.date;
    row[kBarTime] = b.time;
    row[kBarOpen] = b.open;
    row[kBarHigh] = b.high;
    row[kBarLow] = b.low;
    row[kBarClose] = b.close;
    row[kBarChange] = b.change;
    row[kBarVolume] = b.volume;
}

// Table rows count from 1 and the vector from 0. Rows of an earlier, longer fill stay in memory,
// but the new count puts them out of reach.
void fill(BarTable& t, const std::vector<Row>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) set_row(t, int(i) + 1, rows[i]);
    t.count = int16_t(rows.size());
}

// As the bar book builds it: a leading (0, 0), then each date with its last row.
DayIndex day_index_of(const BarTable& t) {
    // Rows dated d1, d1, d2 give (0, 0), (d1, 2), (d2, 3). An entry is written when the date
    // changes, so a date that comes back later gets a second entry. An empty table gives the
    // leading entry alone.
    DayIndex index;
    float current = 0;
    for (int i = 1; i <= t.count; ++i) {
        if (t(i, kBarDate) != current) {
            index.push_back({current, float(i - 1)});
            current = t(i, kBarDate);
        }
    }
    index.push_back({current, float(t.count)});
    return index;
}

const PeriodBoundaries& boundaries_of(int session) {
    // Static, so that the references it hands out outlive the builders and Lists objects that hold
    // on to them.
    static BoundaryCache cache(standard_session_times(), standard_period_steps());
    return cache.get(session);
}

// The back-test's lists: the first bars of the 08:45 to 13:45 session.
const BacktestPeriodStarts& backtest_starts() {
    // The boundary lists start at index 1 and end at kNoTime, while the back-test's lists start at
    // index 0. The loop makes that shift and stops at the row limit. They are built once and
    // shared by all back-test builders here.
    static const BacktestPeriodStarts starts = [] {
        BacktestPeriodStarts s;
        const PeriodBoundaries& tx = boundaries_of(kTx);
        for (int p = kFirstPeriod; p <= kLastPeriod; ++p) {
            for (int k = 1; k <= kBacktestStartRows && tx.first_bar_times(p)[k] != kNoTime; ++k) {
                s[p].push_back(tx.first_bar_times(p)[k]);
            }
        }
        return s;
    }();
    return starts;
}

// Days of five-minute bars of a session with random holes (first bars among them), a price walk
// on quarter points, and now and then a volume large enough that float sums would lose units.
std::vector<Row> generated_days(int session, int days, uint32_t seed) {
    // The generator is seeded by the caller, so the same arguments give the same bars on each run
    // and a failure can be repeated.
    const SessionRow s = standard_session_times()[session];
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    std::vector<Row> rows;
    float close = 10000;
    for (int d = 0; d < days; ++d) {
        // Dates go up by two, because bars after midnight take the next date: the second half of
        // one session can then never share a date with the start of the following one.
        const int date = 1150301 + 2 * d;
        // Times are hhmm numbers, so adding five minutes has to carry: 855 becomes 900. Past
        // midnight the count goes on above 2400 until the row is written.
        for (int t = s.first_bar_end; t <= s.session_close; t = add_carried(t, 5)) {
            if (s.has_second_session && t > s.break_start && t < s.second_first_bar_end) continue;
            // About 8 bars in 100 are left out. When a period's first bar is missing, the period
            // bar before it runs on, which a builder that merely counted bars would get wrong.
            if (pick(100) < 8) continue;
            const float open = close + 0.25f * float(pick(9) - 4);
            const float next = open + 0.25f * float(pick(41) - 20);
            const float high = std::max(open, next) + 0.25f * float(pick(8));
            const float low = std::min(open, next) - 0.25f * float(pick(8));
            // The large volumes lie between 2^23 and 2^24. Two of them add up to 2^24 or more,
            // where a float no longer holds every whole number, so a sum kept in floats would
            // drift from the exact one.
            const float volume = pick(12) == 0 ? float(8388608 + pick(8388608)) : float(1 + pick(3000));
            // A time of 2405 is written as 5 on the next date. The change is taken from the close
            // of the last row written, so it stays true across holes and days.
            rows.push_back({float(t >= 2400 ? date + 1 : date), float(t >= 2400 ? t - 2400 : t), open, high, low, next,
                            to_single(double(next) - double(close)), volume});
            close = next;
        }
    }
    return rows;
}

// The lists as the text reads them, row by row.
struct Lists {
    // Chooses between the back-test's lists and the session's boundaries; the boundaries are set
    // in both cases but read only when this is false.
    bool backtest;
    const PeriodBoundaries* bounds;

    // A plain search from the start of the list. The back-test's list ends at a zero, at its size
    // or at the row limit, and the session's list at kNoTime.
    bool first_bar(int period, float time) const {
        if (backtest) {
            const auto& list = backtest_starts()[period];
            for (size_t k = 0; k < list.size() && k < size_t(kBacktestStartRows) && list[k] != 0; ++k) {
                if (float(list[k]) == time) return true;
            }
            return false;
        }
        const auto& list = bounds->first_bar_times(period);
        for (int k = 1; k <= kBoundaryRows && list[k] != kNoTime; ++k) {
            if (float(list[k]) == time) return true;
        }
        return false;
    }
    // Strictly between rows r - 1 and r becomes row r; equal to a row, or below the first, stays.
    float label(int period, float time) const {
        // With ten-minute rows 855 and 905, a bar at 900 lies between them and is labelled 905,
        // while one at 855 keeps its time. The test for k >= 2 is there because the first row has
        // none before it. The back-test does not relabel at all.
        if (backtest) return time;
        const auto& end = bounds->end_times(period);
        const int t = int(time);
        for (int k = 1; k <= kBoundaryRows && end[k] != kNoTime; ++k) {
            if (end[k] == t) return time;
            if (k >= 2 && end[k - 1] < t && t < end[k]) return float(end[k]);
        }
        return time;
    }
};

// Volumes are added as 64-bit whole numbers, so the sum is exact and is rounded just once, when it
// goes back into a float.
int64_t whole(float v) { return int64_t(std::nearbyint(double(v))); }

// The window as the text's walk writes it: from `current` down, one period bar after another,
// newest first, at most 250.
std::vector<Entry> reference_window(const BarTable& t, const Lists& lists, int slot, int current) {
    std::vector<Entry> out;
    // Slot 0 holds the five-minute bars themselves, so the rows are copied as they are, with no
    // label or sum.
    if (slot == 0) {
        for (int r = current; r >= 1 && out.size() < size_t(kNewestPosition); --r) {
            Entry e;
            std::copy_n(t.row(r).begin(), kMinutePlanes, e.begin());
            out.push_back(e);
        }
        return out;
    }
    // Slot 1 is period 3, the ten-minute one, and so on; a slot is always two below its period.
    const int period = slot + 2;
    for (int start = current; start >= 1 && out.size() < size_t(kNewestPosition);) {
        const BarTable::Row& newest = t.row(start);
        Entry e{};
        e[kBarDate] = newest[kBarDate];
        e[kBarHigh] = newest[kBarHigh];
        e[kBarLow] = newest[kBarLow];
        e[kBarClose] = newest[kBarClose];
        // Date, close and label come from the newest row of the period bar; only the open and the
        // base of the change come from its oldest.
        e[kBarTime] = lists.label(period, newest[kBarTime]);
        int64_t volume = 0;
        int r = start;
        // Goes down until a row that opens a period, and takes that row in as well. Row 1 ends the
        // walk even if it opens nothing, so the oldest period bar may be incomplete.
        for (;; --r) {
            const BarTable::Row& b = t.row(r);
            if (b[kBarHigh] > e[kBarHigh]) e[kBarHigh] = b[kBarHigh];
            if (b[kBarLow] < e[kBarLow]) e[kBarLow] = b[kBarLow];
            volume += whole(b[kBarVolume]);
            if (lists.first_bar(period, b[kBarTime]) || r == 1) break;
        }
        const BarTable::Row& first = t.row(r);
        e[kBarOpen] = first[kBarOpen];
        // The first bar's close less its change is the close before the period. If bar 1 closes at
        // 112 with change 2 and bar 2 closes at 122, the change over both is 122 - 110 = 12. It is
        // worked out in double and rounded once.
        e[kBarChange] = to_single(double(e[kBarClose]) - (double(first[kBarClose]) - double(first[kBarChange])));
        e[kBarVolume] = float(volume);
        out.push_back(e);
        start = r - 1;
    }
    return out;
}

// Searches from the newest row down, so when a date occurs twice or times fall within a day, the
// latest matching row wins. With rows at 850, 900 and 855, a question for 857 finds row 3. 0 means
// that no row fits.
int reference_current(const BarTable& t, float date, float time) {
    for (int r = t.count; r >= 1; --r) {
        if (t(r, kBarDate) == date && t(r, kBarTime) <= time) return r;
    }
    return 0;
}

// The newest `count` entries of the view, bit for bit, against the text's.
::testing::AssertionResult same_entries(const WindowView& view, const std::vector<Entry>& expected, int count) {
    // Only the newest entries up to count are compared, since a view may rightly hold fewer than
    // the walk finds. More than the walk finds is a failure of its own.
    if (count > int(expected.size())) return ::testing::AssertionFailure() << "count " << count << " beyond " << expected.size();
    for (int k = 0; k < count; ++k) {
        for (int p = 0; p < kMinutePlanes; ++p) {
            const float got = view.at(kNewestPosition - k, p);
            // Compared as bits, so that 0 and -0 count as different and even a last-digit rounding
            // difference is caught.
            if (std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(expected[size_t(k)][size_t(p)])) {
                return ::testing::AssertionFailure() << "entry " << kNewestPosition - k << " plane " << p << ": " << got
                                                     << " instead of " << expected[size_t(k)][size_t(p)];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Turns slot numbers into a mask; slots not named stay false.
PeriodMask mask_of(std::initializer_list<int> used) {
    PeriodMask m{};
    for (int s : used) m[size_t(s)] = true;
    return m;
}
const PeriodMask kAllSlots = mask_of({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});

// Base bars with the builder of one window over them.
struct Bench {
    // The order matters: the index is worked out from the filled table, and the builder is made
    // over both.
    explicit Bench(int session, bool backtest, const std::vector<Row>& rows) : session(session), backtest(backtest) {
        fill(*table, rows);
        index = day_index_of(*table);
        builder = make_builder();
    }
    // Makes another builder over the same table and index but without any past, which is what
    // several tests compare against. The back-test's kind is given no day index.
    std::unique_ptr<PeriodWindowBuilder> make_builder() const {
        return backtest ? std::make_unique<PeriodWindowBuilder>(*table, backtest_starts())
                        : std::make_unique<PeriodWindowBuilder>(*table, index, boundaries_of(session));
    }
    Lists lists() const { return {backtest, &boundaries_of(session)}; }

    int session;
    bool backtest;
    std::unique_ptr<BarTable> table = std::make_unique<BarTable>();
    DayIndex index;
    std::unique_ptr<PeriodWindowBuilder> builder;
    PeriodWindows windows;
};

// ---------------------------------------------------------------------------------------------
// Runs over generated days, every window against the text's walk.

enum class Calls { EveryBar, ProgramBars };

// The back-test builder's row index: its own, or one an earlier builder made over these rows (kept
// for the next run), over another table of the same count (dropped), or over fewer of these rows.
enum class RowIndexFrom { Own, EarlierBuilder, OtherRows, FewerRows };

// The fields are filled by position in the table of cases below. Period 2 is the five-minute
// program, and a slot's period is its number plus 2.
struct RunCase {
    const char* name;
    int session;
    bool backtest;
    PeriodMask mask;
    int program_period;
    Calls calls;
    bool first_bar_every_call;  // run_bar_number 1 at every call
    int days;
    RowIndexFrom row_index = RowIndexFrom::Own;
};

// A run of an earlier builder over its rows, then its index for the bench's builder.
void give_earlier_index(Bench& b, RowIndexFrom from, const PeriodMask& mask, int program_period) {
    // Prepares an index that the new builder may or may not be able to use. For OtherRows the
    // earlier builder runs over a copy with the dates shifted by one, so the count is equal but
    // the content is not. For FewerRows the table is made one row shorter while the earlier
    // builder runs.
    BarTable& table = *b.table;
    auto other = std::make_unique<BarTable>(table);
    for (int r = 1; r <= other->count; ++r) (*other)(r, kBarDate) += 1;  // another day each
    const BarTable& rows = from == RowIndexFrom::OtherRows ? *other : table;
    const int16_t count = table.count;
    if (from == RowIndexFrom::FewerRows) table.count = int16_t(count - 1);
    PeriodWindowBuilder earlier(rows, backtest_starts());
    PeriodWindows windows;
    for (int r = 1; r <= rows.count; ++r) earlier.build(windows, mask, rows(r, kBarDate), rows(r, kBarTime), r, program_period);
    PeriodWindowBuilder::RowIndex index = earlier.take_row_index();
    // The index carries the address of the table it was made over, which is how it can be told
    // from one of another table.
    ASSERT_EQ(index.rows, &rows);
    // The count is put back before the index is handed on, so the bench's builder meets an index
    // one row behind its table.
    table.count = count;
    b.builder->use_row_index(std::move(index));
}

// GoogleTest prints parameters through this, so a failing case shows its name instead of raw
// bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class GeneratedRun : public ::testing::TestWithParam<RunCase> {};

// Calls the builder once per bar as a run would and compares every used slot with the walk at each
// call. Counts are predicted too, from the count before, because a build that moves on may hold
// more than a full one.
TEST_P(GeneratedRun, WindowsEqualTheWalkAtEveryCall) {
    const RunCase& c = GetParam();
    // The seed depends on the session alone, so cases with the same session and number of days run
    // over the same bars.
    Bench b(c.session, c.backtest, generated_days(c.session, c.days, 7700 + uint32_t(c.session)));
    if (c.row_index != RowIndexFrom::Own) {
        ASSERT_NO_FATAL_FAILURE(give_earlier_index(b, c.row_index, c.mask, c.program_period));
    }
    const BarTable& t = *b.table;
    const Lists lists = b.lists();
    // The program's own bars follow the session's boundaries, whichever lists the windows are
    // built with.
    const Lists program_lists{false, &boundaries_of(c.session)};

    bool shorter = false;
    // A used slot with a shorter period than the program's makes each build a full one. For a
    // program of period 4, slot 1 is period 3 and has that effect; for a program of period 6, slot
    // 4 is period 6 and has not.
    for (int s = 0; s < kMinuteSlots; ++s) shorter = shorter || (c.mask[size_t(s)] && s + 2 < c.program_period);

    std::array<int, kMinuteSlots> previous{};
    uint32_t generation = 0;
    int previous_current = 0;
    int run_bar = 0;
    for (int r = 1; r <= t.count; ++r) {
        float bar_time = t(r, kBarTime);
        if (c.calls == Calls::ProgramBars && c.program_period > 2) {
            // The program's own bars: called once per bar, with its date and label.
            const bool ends = r == t.count || program_lists.first_bar(c.program_period, t(r + 1, kBarTime));
            if (!ends) continue;
            bar_time = program_lists.label(c.program_period, bar_time);
        } else if (r % 2 == 1) {
            // A question for 857 must still find the row at 855. This is done on odd rows only, so
            // that exact and in-between times are both tried.
            bar_time += 2;  // later than the bar, earlier than the next
        }
        ++run_bar;
        const int run_bar_number = c.first_bar_every_call ? 1 : run_bar;
        b.builder->build(b.windows, c.mask, t(r, kBarDate), bar_time, run_bar_number, c.program_period);

        const int current = reference_current(t, t(r, kBarDate), bar_time);
        ASSERT_GT(current, 0);
        const bool full = c.backtest || run_bar_number == 1 || shorter;
        for (int s = 0; s < kMinuteSlots; ++s) {
            SCOPED_TRACE(::testing::Message() << "row " << r << " slot " << s);
            const WindowView& view = b.windows.minute[size_t(s)];
            if (!c.mask[size_t(s)]) {
                ASSERT_EQ(view.count(), 0);
                continue;
            }
            const std::vector<Entry> expected = reference_window(t, lists, s, current);
            const int available = int(expected.size());
            const int floor = c.backtest ? 0 : kFloors[size_t(s)];
            // For slot 1 with 300 period bars at hand, a full build gives 240. Moving on adds one
            // per call, 241 and so forth, but never beyond 250 or beyond what the rows can supply.
            const int count = full ? std::min(available, kNewestPosition - floor)
                                   : std::min({previous[size_t(s)] + 1, kNewestPosition, available});
            ASSERT_EQ(view.count(), count);
            ASSERT_TRUE(same_entries(view, expected, count));
            previous[size_t(s)] = count;
        }
        EXPECT_NE(b.windows.generation, 0u);
        // Readers can tell from the generation that the windows are new, so it has to differ
        // whenever the current row does.
        if (current != previous_current) {
            EXPECT_NE(b.windows.generation, generation);
        }
        generation = b.windows.generation;
        previous_current = current;
    }
    // Guards against a case that passes because it hardly ever called the builder.
    EXPECT_GT(run_bar, 20);
}

// Between them the cases cover full builds and builds that move on, sessions that cross midnight
// or have a break, programs of longer periods, and the back-test with its own or a borrowed row
// index.
const RunCase kRunCases[] = {
    {"TxFiveMinuteProgramOnDFI", kTx, false, mask_of({0, 2, 5}), 2, Calls::EveryBar, false, 10},
    {"TxEverySlotFullAtEveryCall", kTx, false, kAllSlots, 2, Calls::EveryBar, true, 10},
    {"TxFiveMinuteRowsAlone", kTx, false, mask_of({0}), 2, Calls::EveryBar, false, 10},
    {"TxFiveMinuteRowsAloneFullAtEveryCall", kTx, false, mask_of({0}), 2, Calls::EveryBar, true, 10},
    {"DjAcrossMidnightFiveMinuteRowsAlone", kDjSummer, false, mask_of({0}), 2, Calls::EveryBar, false, 4},
    {"TxFifteenMinuteProgramUsingE", kTx, false, mask_of({1, 2, 4, 9}), 4, Calls::ProgramBars, false, 10},
    {"A50ThirtyMinuteProgramAtItsBars", kA50, false, mask_of({4, 5, 8, 9}), 6, Calls::ProgramBars, false, 8},
    {"DjAcrossMidnightEverySlot", kDjSummer, false, kAllSlots, 2, Calls::EveryBar, false, 4},
    {"TwoSessionsEverySlot", kTwoSessions, false, kAllSlots, 2, Calls::EveryBar, false, 4},
    {"TwoSessionsTenMinuteProgram", kTwoSessions, false, mask_of({1, 5, 9}), 3, Calls::ProgramBars, false, 4},
    {"BacktestTxEverySlot", kTx, true, kAllSlots, 2, Calls::EveryBar, false, 10},
    {"BacktestListsOnALongerSession", kTwoSessions, true, kAllSlots, 2, Calls::EveryBar, false, 3},
    {"BacktestWithAnEarlierBuildersIndex", kTx, true, kAllSlots, 2, Calls::EveryBar, false, 10, RowIndexFrom::EarlierBuilder},
    {"BacktestFiveMinutesWithAnEarlierBuildersIndex", kTx, true, mask_of({0}), 2, Calls::EveryBar, false, 10,
     RowIndexFrom::EarlierBuilder},
    {"BacktestDropsAnIndexOfOtherRows", kTx, true, kAllSlots, 2, Calls::EveryBar, false, 10, RowIndexFrom::OtherRows},
    {"BacktestWithAnIndexOfFewerRows", kTx, true, kAllSlots, 2, Calls::EveryBar, false, 10, RowIndexFrom::FewerRows},
};

INSTANTIATE_TEST_SUITE_P(PeriodWindowBuilder, GeneratedRun, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Hand-made bars: bar n has open 100 + 10n, high open + 5, low open - 5, close open + 2 and
// volume 2^(n - 1), so that every period bar shows which bars it took.

Row pattern_row(int n, float date, float time) {
    // Bar 3 opens at 130 with high 135, low 125, close 132 and volume 4. Closes go up by ten,
    // which gives the change of 10; the first bar has 2 instead, so that a change taken from the
    // wrong bar shows.
    const float open = float(100 + 10 * n);
    return {date, time, open, open + 5, open - 5, open + 2, n == 1 ? 2.0f : 10.0f, float(1 << (n - 1))};
}

std::vector<Row> pattern_rows(const std::vector<std::pair<float, float>>& when) {
    std::vector<Row> rows;
    for (size_t i = 0; i < when.size(); ++i) rows.push_back(pattern_row(int(i) + 1, when[i].first, when[i].second));
    return rows;
}

// The period bar of pattern rows a to b (newest), as the text defines it.
struct Span {
    // Row numbers count from 1, both ends included, with b the newer one; the label is the time
    // expected on the period bar.
    int a, b;
    float label;
};

// Prices rise from bar to bar, so the high is the last row's and the low the first row's. Volumes
// are powers of two: rows 1 to 2 give 2^2 - 2^0 = 3, which is 1 + 2, and no other set of rows has
// that sum. The values are listed in the order of the window's planes.
Entry span_entry(const std::vector<Row>& rows, const Span& s) {
    const Row& first = rows[size_t(s.a) - 1];
    const Row& last = rows[size_t(s.b) - 1];
    return {last.date, first.open, last.high, first.low, last.close,
            to_single(double(last.close) - (double(first.close) - double(first.change))), s.label,
            float((1 << s.b) - (1 << (s.a - 1)))};
}

TEST(PeriodWindowBuilder, HandMadeWindows) {
    constexpr float d1 = 1150312, d2 = 1150313;
    struct Case {
        const char* what;
        int session;
        bool backtest;
        std::vector<std::pair<float, float>> when;
        float bar_date, bar_time;
        int slot;
        std::vector<Span> expected;  // newest first; the count is their number
    };
    // In the first case the rows at 850 and 855 make one ten-minute bar labelled 855, and row 3 at
    // 900 starts the next, labelled 905. In the midnight case the question is for time 0 of the
    // second date, so rows 1 to 12 form one hour and the row at 5 stays unseen.
    const std::vector<Case> cases = {
        {"a 10-minute bar of its first bar alone is labelled with the next label row",
         kTx, false, {{d1, 850}, {d1, 855}, {d1, 900}}, d1, 900, 1, {{3, 3, 905}, {1, 2, 855}}},
        {"the back-test labels it with its own time",
         kTx, true, {{d1, 850}, {d1, 855}, {d1, 900}}, d1, 900, 1, {{3, 3, 900}, {1, 2, 855}}},
        {"the newest bar opens a 30-minute bar: that bar alone, labelled with its scheduled end",
         kTx, false, {{d1, 850}, {d1, 855}, {d1, 900}, {d1, 905}, {d1, 910}, {d1, 915}, {d1, 920}}, d1, 920, 4,
         {{7, 7, 945}, {1, 6, 915}}},
        {"the same in the back-test",
         kTx, true, {{d1, 850}, {d1, 855}, {d1, 900}, {d1, 905}, {d1, 910}, {d1, 915}, {d1, 920}}, d1, 920, 4,
         {{7, 7, 920}, {1, 6, 915}}},
        {"a bar inside a period is cut at the current bar; later rows are not seen",
         kTx, false, {{d1, 850}, {d1, 855}, {d1, 900}, {d1, 905}, {d1, 910}}, d1, 903, 1, {{3, 3, 905}, {1, 2, 855}}},
        {"a 60-minute bar begun on the date before takes the newest date",
         kDjSummer, false,
         {{d1, 2305}, {d1, 2310}, {d1, 2315}, {d1, 2320}, {d1, 2325}, {d1, 2330}, {d1, 2335}, {d1, 2340}, {d1, 2345},
          {d1, 2350}, {d1, 2355}, {d2, 0}, {d2, 5}},
         d2, 0, 5, {{1, 12, 0}}},
        {"the oldest bar meets no first bar and ends at row 1",
         kTx, false, {{d1, 855}, {d1, 900}}, d1, 900, 2, {{1, 2, 900}}},
        {"the oldest bar alone",
         kTx, false, {{d1, 855}, {d1, 900}}, d1, 900, 1, {{2, 2, 905}, {1, 1, 855}}},
        {"fewer base bars than the window holds",
         kTx, false, {{d1, 1330}, {d1, 1335}, {d1, 1340}, {d2, 850}}, d2, 850, 9, {{4, 4, 850}, {1, 3, 1340}}},
        {"a current bar before the date's first: nothing",
         kTx, false, {{d1, 850}, {d1, 855}}, d1, 845, 1, {}},
        {"a date met again later: its newest bars count",
         kTx, false, {{d1, 850}, {d2, 850}, {d1, 855}}, d1, 900, 1, {{2, 3, 855}, {1, 1, 850}}},
        {"the same in the back-test",
         kTx, true, {{d1, 850}, {d2, 850}, {d1, 855}}, d1, 900, 1, {{2, 3, 855}, {1, 1, 850}}},
        {"times that fall within a date: the newest bar not later counts",
         kTx, false, {{d1, 850}, {d1, 900}, {d1, 855}}, d1, 857, 1, {{2, 3, 855}, {1, 1, 850}}},
        {"the same in the back-test",
         kTx, true, {{d1, 850}, {d1, 900}, {d1, 855}}, d1, 857, 1, {{2, 3, 855}, {1, 1, 850}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Row> rows = pattern_rows(c.when);
        Bench b(c.session, c.backtest, rows);
        // Run bar number 1 asks for a full build; the cases have so few rows that the floors of
        // the slots do not come into play.
        b.builder->build(b.windows, mask_of({c.slot}), c.bar_date, c.bar_time, 1, 2);
        std::vector<Entry> expected;
        for (const Span& s : c.expected) expected.push_back(span_entry(rows, s));
        // The number is checked by itself, because same_entries looks at no more entries than it
        // is told to.
        EXPECT_EQ(b.windows.minute[size_t(c.slot)].count(), int(expected.size()));
        EXPECT_TRUE(same_entries(b.windows.minute[size_t(c.slot)], expected, int(expected.size())));
    }
}

// The row at 900 is later than the question for 855 and must not be seen. The window has to equal
// a view of the table that ends at row 2 and holds two rows, not merely show the same numbers.
TEST(PeriodWindowBuilder, FiveMinuteWindowIsTheBaseRows) {
    Bench b(kTx, false, pattern_rows({{1150312, 850}, {1150312, 855}, {1150312, 900}}));
    b.builder->build(b.windows, mask_of({0}), 1150312, 855, 1, 2);
    const WindowView& d = b.windows.minute[0];
    ASSERT_EQ(d.count(), 2);
    EXPECT_EQ(d, WindowView::of_bar_table(*b.table, 2, 2));
}

// ---------------------------------------------------------------------------------------------
// Counts over a run.

TEST(PeriodWindowBuilder, CountsOverARun) {
    struct Case {
        const char* what;
        PeriodMask mask;
        int program_period;
        int slot;
        int cap;
        bool climbs_by_one;
    };
    // In the second case slot 1 is shorter than the program's period 4, so each build is full and
    // stops at 250 - 10 = 240. In the third nothing is shorter, so the count moves past 240 and up
    // to 250.
    const std::vector<Case> cases = {
        {"a five-minute program on D alone climbs one a bar to 250", mask_of({0}), 2, 0, 250, true},
        {"a 15-minute program on E builds in full: at most 240", mask_of({1, 2}), 4, 1, 240, false},
        {"a five-minute program on E moves on: up to 250", mask_of({1}), 2, 1, 250, false},
    };
    // Twelve days give well over 250 ten-minute bars even with the holes, so the limits can really
    // be reached.
    Bench b(kTx, false, generated_days(kTx, 12, 99));
    const BarTable& t = *b.table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new builder and new windows for each case, since the counts of a run go on from the
        // windows before.
        auto builder = b.make_builder();
        PeriodWindows w;
        int highest = 0;
        for (int r = 1; r <= t.count; ++r) {
            builder->build(w, c.mask, t(r, kBarDate), t(r, kBarTime), r, c.program_period);
            const int count = w.minute[size_t(c.slot)].count();
            if (c.climbs_by_one) {
                ASSERT_EQ(count, std::min(r, c.cap)) << "row " << r;
            }
            ASSERT_LE(count, c.cap);
            highest = std::max(highest, count);
        }
        // Staying below the limit is not enough: the run must also have touched it, or a count
        // that stuck too low would pass.
        EXPECT_EQ(highest, c.cap);
    }
}

TEST(PeriodWindowBuilder, EmptyMaskLeavesNoWindowAndLongWindowsStayEmpty) {
    Bench b(kTx, false, generated_days(kTx, 2, 5));
    const BarTable& t = *b.table;
    b.builder->build(b.windows, kAllSlots, t(t.count, kBarDate), t(t.count, kBarTime), 1, 2);
    const uint32_t before = b.windows.generation;
    // Emptying windows that held bars is a change too, so the generation must move although
    // nothing was built. The day, week and month windows are not filled by this builder, and
    // reading an empty one gives 0.
    b.builder->build(b.windows, PeriodMask{}, t(t.count, kBarDate), t(t.count, kBarTime), 2, 2);
    for (const WindowView& v : b.windows.minute) EXPECT_EQ(v.count(), 0);
    EXPECT_NE(b.windows.generation, before);
    for (LongWindow w : {LongWindow::Day, LongWindow::Week, LongWindow::Month}) {
        EXPECT_EQ(b.windows.long_window(w).count(), 0);
        EXPECT_EQ(b.windows.long_window(w).at(kNewestPosition, 4), 0.0f);
    }
}

TEST(PeriodWindowBuilder, NoCurrentBar) {
    Bench b(kTx, false, generated_days(kTx, 3, 11));
    const BarTable& t = *b.table;
    // Stops three rows before the end, so that rows newer than the current one exist and would
    // show if they were taken in.
    const int r = t.count - 3;
    const PeriodMask mask = mask_of({0, 1, 5});
    b.builder->build(b.windows, mask, t(r, kBarDate), t(r, kBarTime), 1, 2);
    // A copy, because the next build changes the counts in place and the old ones are needed to
    // work out the new.
    const PeriodWindows at_r = b.windows;

    // Moving on to a date that has no bars copies nothing: the windows stay, the counts go on.
    b.builder->build(b.windows, mask, 1160101, 1000, 2, 2);
    const Lists lists = b.lists();
    for (int s : {0, 1, 5}) {
        SCOPED_TRACE(s);
        const std::vector<Entry> expected = reference_window(t, lists, s, r);
        // The count still goes up by one, but not past the number of period bars that end at row
        // r; the entries themselves remain those of row r.
        const int count = std::min(at_r.minute[size_t(s)].count() + 1, int(expected.size()));
        EXPECT_EQ(b.windows.minute[size_t(s)].count(), count);
        EXPECT_TRUE(same_entries(b.windows.minute[size_t(s)], expected, count));
    }
    // A full build finds nothing: every count 0.
    b.builder->build(b.windows, mask, 1160101, 1000, 1, 2);
    for (const WindowView& v : b.windows.minute) EXPECT_EQ(v.count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Live changes: the builder that saw the old bars equals a fresh one after the change.

TEST(PeriodWindowBuilder, LiveChangesEqualAFreshBuilder) {
    // A case changes the table after the builder has seen every row. The number it returns is what
    // base_bars_changed is told, so it must not be later than the first row that differs.
    struct Case {
        const char* what;
        bool backtest;
        // Changes the bars; returns the first changed row.
        std::function<int(Bench&)> change;
    };
    const auto append = [](Bench& b, float date, float time) {
        BarTable& t = *b.table;
        Row row = {date, time, 0, 0, 0, 0, 0, 0};
        const float close = t(t.count, kBarClose);
        row.open = close + 1;
        row.high = close + 9;
        row.low = close - 7;
        row.close = close + 3;
        row.change = 3;
        // 16777217 is 2^24 + 1, which a float cannot hold, so the row gets 16777216. From there
        // on, adding small volumes in floats would lose units.
        row.volume = static_cast<float>(16777217);
        set_row(t, t.count + 1, row);
        ++t.count;
        return int(t.count);
    };
    // Dropping rows returns the row after the new end, as those left are unchanged. The change of
    // session does the same with no row touched at all; there the new boundaries must by
    // themselves make the builder fold anew. A change to row 10 reaches only windows long enough
    // to include it.
    const std::vector<Case> cases = {
        {"the last bar ticks", false,
         [](Bench& b) {
             BarTable& t = *b.table;
             t(t.count, kBarHigh) += 40;
             t(t.count, kBarClose) += 20;
             t(t.count, kBarVolume) += 7;
             return int(t.count);
         }},
        {"a bar joins the newest period bars", false,
         [&](Bench& b) {
             const BarTable& t = *b.table;
             return append(b, t(t.count, kBarDate), float(add_carried(int(t(t.count, kBarTime)), 5)));
         }},
        {"a new day's first bar opens new period bars", false,
         [&](Bench& b) { return append(b, (*b.table)(b.table->count, kBarDate) + 2, 850); }},
        {"the newest bar stops being a first bar", false,
         [](Bench& b) {
             BarTable& t = *b.table;
             t(t.count, kBarTime) += 1;
             return int(t.count);
         }},
        {"an old bar changes under the long windows", false,
         [](Bench& b) {
             (*b.table)(10, kBarLow) -= 500;
             return 10;
         }},
        {"bars are dropped", false,
         [](Bench& b) {
             b.table->count = int16_t(b.table->count - 13);
             return int(b.table->count) + 1;
         }},
        {"a load replaces every bar", false,
         [](Bench& b) {
             fill(*b.table, generated_days(kTx, 4, 4242));
             b.index = day_index_of(*b.table);  // a load rebuilds the index
             return 1;
         }},
        {"the product switches session lists", false,
         [](Bench& b) {
             b.session = kA50;
             b.builder->set_boundaries(boundaries_of(kA50));
             return int(b.table->count) + 1;
         }},
        {"back-test: the last bar ticks", true,
         [](Bench& b) {
             BarTable& t = *b.table;
             t(t.count, kBarLow) -= 30;
             return int(t.count);
         }},
        {"back-test: a bar is appended", true,
         [&](Bench& b) {
             const BarTable& t = *b.table;
             return append(b, t(t.count, kBarDate), float(add_carried(int(t(t.count, kBarTime)), 5)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three days, then cut back to a row that opens a ten-minute bar. Adding one minute to its
        // time takes it off the list of first bars, which joins it to the period bar before.
        std::vector<Row> rows = generated_days(kTx, 3, 31);
        // End on a bar that opens a 10-minute bar, so that changing its time moves a boundary.
        while (!boundaries_of(kTx).is_first_bar(3, int(rows.back().time))) rows.pop_back();
        Bench b(kTx, c.backtest, rows);
        BarTable& t = *b.table;
        // Takes the builder through all the rows first, so that it holds remembered results that
        // the change could make stale.
        for (int r = 1; r <= t.count; ++r) b.builder->build(b.windows, kAllSlots, t(r, kBarDate), t(r, kBarTime), r, 2);

        const int first = c.change(b);  // the day index stays as it was between two updates
        b.builder->base_bars_changed(first);
        // Copied before the next build, because a run bar number other than 1 continues from the
        // counts in the windows it is given. Both builders have to start from the same ones for
        // their counts to be equal.
        PeriodWindows fresh_windows = b.windows;
        const uint32_t before = b.windows.generation;
        const float date = t(t.count, kBarDate), time = t(t.count, kBarTime);
        b.builder->build(b.windows, kAllSlots, date, time, t.count + 1, 2);
        const auto fresh = b.make_builder();
        fresh->build(fresh_windows, kAllSlots, date, time, t.count + 1, 2);

        EXPECT_NE(b.windows.generation, before);
        const int current = reference_current(t, date, time);
        // The question is for the last row, so a current row further back would mean that the case
        // itself is set up wrongly.
        ASSERT_EQ(current, t.count);
        for (int s = 0; s < kMinuteSlots; ++s) {
            SCOPED_TRACE(::testing::Message() << "slot " << s);
            const WindowView& got = b.windows.minute[size_t(s)];
            const WindowView& want = fresh_windows.minute[size_t(s)];
            ASSERT_EQ(got.count(), want.count());
            std::vector<Entry> expected(size_t(want.count()));
            for (int k = 0; k < want.count(); ++k) {
                for (int p = 0; p < kMinutePlanes; ++p) expected[size_t(k)][size_t(p)] = want.at(kNewestPosition - k, p);
            }
            EXPECT_TRUE(same_entries(got, expected, got.count()));
            // Compared with the walk as well, since two builders could agree and both be wrong.
            EXPECT_TRUE(same_entries(got, reference_window(t, b.lists(), s, current), got.count()));
        }
    }
}

// A builder that found the last bar's rows tries them first for the next bar; it must find
// what a builder that never asked before finds, whatever order the bars come in. The back-test's
// builder too, which finds a date's rows by its runs (here a later day under an earlier date).
class RememberedRows : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(PeriodWindowBuilder, RememberedRows, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Backtest" : "Main"; });

// Asks one builder with a past and one without the same questions, in an order that jumps forward,
// back and between days. Run bar number 1 is used throughout, so the counts do not depend on
// earlier questions and the two can be compared directly.
TEST_P(RememberedRows, EqualAFreshSearch) {
    std::vector<Row> rows = generated_days(kTx, 6, 4242);  // with holes: bars are missing
    const auto day_rows = [&](float date) {
        std::vector<size_t> out;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].date == date) out.push_back(i);
        return out;
    };
    const std::vector<size_t> third = day_rows(1150305), fourth = day_rows(1150307), fifth = day_rows(1150309);
    // Falling times within a day, and a later day under an earlier day's date.
    rows[fourth[10]].time = rows[fourth[7]].time;
    rows[fourth[11]].time = rows[fourth[0]].time - 1;  // below the day's first bar
    // The fifth day takes the date of the second, so one date has two separate runs of rows with
    // other days between them.
    for (size_t i : fifth) rows[i].date = 1150303;
    Bench b(kTx, GetParam(), rows);
    BarTable& t = *b.table;
    const PeriodMask mask = mask_of({0, 2});

    struct Ask {
        float date, time;
    };
    // Mostly the rows in order, which suits a builder that tries its last place first. Mixed in
    // are times between rows, jumps back by nine rows, times before the day begins and questions
    // about the first date, where that guess is wrong.
    std::vector<Ask> asks;
    for (int r = 1; r <= t.count; ++r) {
        asks.push_back({t(r, kBarDate), t(r, kBarTime)});
        if (r % 3 == 0) asks.push_back({t(r, kBarDate), t(r, kBarTime) + 2});  // between two bars
        if (r % 17 == 0) asks.push_back({t(r - 9, kBarDate), t(r - 9, kBarTime)});  // back in time
        if (r % 23 == 0) asks.push_back({t(r, kBarDate), 800});  // before the day's first bar
        if (r % 29 == 0) asks.push_back({1150301, t(r, kBarTime)});  // another day
    }
    // From the end of a day to the first bar of one whose times fall below it later.
    asks.push_back({rows[third.back()].date, rows[third.back()].time});
    asks.push_back({rows[fourth[0]].date, rows[fourth[0]].time});
    // The five-minute rows asked alone take their own way to the next row.
    const std::unique_ptr<PeriodWindowBuilder> alone = b.make_builder();
    PeriodWindows alone_windows;
    bool asked = false;
    WindowView previous_view;
    uint32_t generation = 0;
    for (size_t k = 0; k < asks.size(); ++k) {
        // Live ticks: the newest row changes, rows are added (the index now and then behind them).
        if (k % 50 == 49) {
            // The close changes every 50 questions. Every second time the last row's time also
            // drops to five below the row before it, so the order within the day is broken while
            // the builders hold on to their place.
            t(t.count, kBarClose) += 1;
            t(t.count, kBarTime) = k % 100 == 99 ? t(t.count - 1, kBarTime) - 5 : t(t.count, kBarTime);
            b.builder->base_bars_changed(t.count);
            alone->base_bars_changed(t.count);
        }
        if (k % 70 == 69) {
            set_row(t, t.count + 1, {t(t.count, kBarDate), t(t.count, kBarTime) + 5, 1, 2, 0, 1, 0, 1});
            ++t.count;
            // The index is renewed at every second added row only. In between, the main builder
            // has to find rows that its day index does not yet know.
            if (k % 140 == 69) b.index = day_index_of(t);
            b.builder->base_bars_changed(t.count);
            if (k % 210 != 69) alone->base_bars_changed(t.count);  // a new row is seen without it
            // The new row is asked about straight after this question. The insertion makes the
            // vector grow while it is walked, which is why the loop goes by index.
            asks.insert(asks.begin() + std::ptrdiff_t(k) + 1, {t(t.count, kBarDate), t(t.count, kBarTime)});
        }
        // Taken after the insertion, as that may move the elements and leave an earlier reference
        // dangling.
        const Ask& a = asks[k];
        b.builder->build(b.windows, mask, a.date, a.time, 1, 2);
        alone->build(alone_windows, mask_of({0}), a.date, a.time, 1, 2);
        const std::unique_ptr<PeriodWindowBuilder> fresh = b.make_builder();
        PeriodWindows searched;
        fresh->build(searched, mask, a.date, a.time, 1, 2);
        SCOPED_TRACE(::testing::Message() << "ask " << k << ": " << a.date << " " << a.time);
        const WindowView& got = b.windows.minute[0];
        // Slot 0 is compared as a view, since both must point at the same table rows. Folded bars
        // are compared value by value below.
        ASSERT_TRUE(got == searched.minute[0]);
        ASSERT_TRUE(alone_windows.minute[0] == searched.minute[0]);
        const WindowView& folded = b.windows.minute[2];
        ASSERT_EQ(folded.count(), searched.minute[2].count());
        for (int p = kNewestPosition - folded.count() + 1; p <= kNewestPosition; ++p) {
            for (int plane = 0; plane < kMinutePlanes; ++plane)
                ASSERT_EQ(std::bit_cast<uint32_t>(folded.at(p, plane)), std::bit_cast<uint32_t>(searched.minute[2].at(p, plane)));
        }
        // If the five-minute window differs from the one before, the generation must too; nothing
        // is demanded when the window stays the same.
        if (asked && !(got == previous_view)) {
            EXPECT_NE(b.windows.generation, generation);
        }
        asked = true;
        previous_view = got;
        generation = b.windows.generation;
    }
}

// Shows both sides of the rule: the same question again keeps the generation, while a changed bar
// or a new current row moves it.
TEST(PeriodWindowBuilder, GenerationMovesOnlyWithTheWindows) {
    Bench b(kTx, false, generated_days(kTx, 3, 17));
    BarTable& t = *b.table;
    const int r = t.count - 2;
    const auto build_at = [&](int row, int run_bar) {
        b.builder->build(b.windows, kAllSlots, t(row, kBarDate), t(row, kBarTime), run_bar, 2);
        return b.windows.generation;
    };
    const uint32_t first = build_at(r, 1);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(build_at(r, 1), first) << "the same windows again";

    // The table is changed behind a window that points into it, so its place and count stay the
    // same and only the report to the builder can tell that the content is new.
    t(r, kBarClose) += 5;
    b.builder->base_bars_changed(r);
    const uint32_t changed = build_at(r, 1);
    EXPECT_NE(changed, first) << "a bar behind the windows changed";
    EXPECT_EQ(b.windows.minute[0].at(kNewestPosition, kBarClose), t(r, kBarClose));

    EXPECT_NE(build_at(r + 1, 2), changed) << "the run moved on";

    // A generation of 0 stands for views that the builder did not make. Even though the question
    // is the same as the last one, the build must give a number again.
    b.windows.generation = 0;  // views set by hand
    EXPECT_NE(build_at(r + 1, 2), 0u);
}

// The builder visits only the slots of the mask it is asked with: a change of mask, of the windows
// it fills or views set by hand must still leave every other slot empty, and the used ones as a
// builder asked for every slot makes them.
TEST(PeriodWindowBuilder, MaskChangesLeaveOnlyTheAskedSlots) {
    Bench b(kTx, false, generated_days(kTx, 3, 23));
    const BarTable& t = *b.table;
    // Is asked for every slot at each step, so its windows are right whatever the other builder
    // was asked before.
    const std::unique_ptr<PeriodWindowBuilder> every = b.make_builder();
    PeriodWindows all, other;
    struct Step {
        PeriodMask mask;
        bool other_windows;  // the builder fills a second windows object
        bool by_hand;        // views were set by hand before the build
    };
    // The steps repeat a mask, swap it, move to a second windows object and back, overwrite views
    // by hand, and go through an empty and a full mask. Each start leaves something in the windows
    // that the next step has to clear.
    const std::vector<Step> steps = {
        {mask_of({0, 1, 5}), false, false}, {mask_of({0, 1, 5}), false, false}, {mask_of({2, 9}), false, false},
        {mask_of({2, 9}), true, false},     {mask_of({2, 9}), false, false},    {mask_of({2, 9}), false, true},
        {mask_of({}), false, false},        {kAllSlots, false, false},          {mask_of({3}), true, true},
        {mask_of({3}), true, false},
    };
    // Ten steps of three rows end 13 rows before the last, so the current row moves each time and
    // stays within the table.
    int r = t.count - 40;
    for (size_t k = 0; k < steps.size(); ++k, r += 3) {
        const Step& step = steps[k];
        SCOPED_TRACE(::testing::Message() << "step " << k);
        PeriodWindows& w = step.other_windows ? other : b.windows;
        if (step.by_hand) {
            // Every slot gets a view of one row. A slot that the builder forgot to clear would
            // then show a count of 1 instead of 0.
            for (WindowView& v : w.minute) v = WindowView(t.row(1).data(), kBarColumnCount, 1);
            w.generation = 0;
        }
        b.builder->build(w, step.mask, t(r, kBarDate), t(r, kBarTime), 1, 2);
        every->build(all, kAllSlots, t(r, kBarDate), t(r, kBarTime), 1, 2);
        for (int s = 0; s < kMinuteSlots; ++s) {
            // A slot that was not asked for must look like a view that was never set, even if the
            // step before had filled it.
            const WindowView expected = step.mask[size_t(s)] ? all.minute[size_t(s)] : WindowView();
            EXPECT_EQ(w.minute[size_t(s)].count(), expected.count()) << "slot " << s;
            for (int p = kNewestPosition - expected.count() + 1; p <= kNewestPosition; ++p) {
                for (int plane = 0; plane < kMinutePlanes; ++plane)
                    ASSERT_EQ(w.minute[size_t(s)].at(p, plane), expected.at(p, plane)) << "slot " << s << " position " << p;
            }
        }
    }
}

}  // namespace
}  // namespace kavo
