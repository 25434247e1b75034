#include "strategy/runtime/strategy_runtime.h"

#include "support/qt_printers.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <random>
#include <vector>

namespace kavo {
namespace {

TEST(VariableStore, NamedVariablesKeepTheirOrderAndNames) {
    VariableStore store;
    ASSERT_TRUE(store.assign_named(QStringLiteral("b"), 2).ok());
    ASSERT_TRUE(store.assign_named(QStringLiteral("a"), 1).ok());
    ASSERT_TRUE(store.assign_named(QStringLiteral("b"), 3).ok());
    EXPECT_EQ(store.named_count, 2);
    EXPECT_EQ(store.named_index(QStringLiteral("b")), 1);
    EXPECT_EQ(store.named_values[1], 3.0f);
    EXPECT_EQ(store.named_index(QStringLiteral("B")), 0);  // names compare exactly
    for (int i = 3; i <= kMaxNamedVariables; ++i) ASSERT_TRUE(store.assign_named(QString::number(i), float(i)).ok());
    const Status full = store.assign_named(QStringLiteral("one more"), 0);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.kind(), RunFault::Subscript) << full.error().toStdString();
    store.clear_values();
    EXPECT_EQ(store.named_count, 0);
    EXPECT_EQ(store.named_index(QStringLiteral("b")), 0);
    EXPECT_EQ(store.named_names[1], QStringLiteral("b"));  // overwritten only as new names arrive
}

TEST(VariableHistory, ShiftsKeepTheLastBars) {
    for (const int last : {kMainHistoryLast, kBacktestHistoryLast}) {
        VariableHistory history(last);
        VariableStore store;
        // Va = Va + 1 over 300 bars: index n holds 300 - n, up to the last index.
        for (int bar = 1; bar <= 300; ++bar) {
            if (bar > 1) history.shift(store.named_count);
            store.numeric[0] = float(bar);
            store.text[0] = QString::number(bar);
            history.record_all(store);
        }
        EXPECT_EQ(*history.numeric(0, 0), 300.0f);
        EXPECT_EQ(*history.numeric(0, 9), 291.0f);
        EXPECT_EQ(*history.numeric(0, last), float(300 - last));
        EXPECT_EQ(*history.text(0, 3), QStringLiteral("297"));
        EXPECT_EQ(history.numeric(0, last + 1).kind(), RunFault::Subscript);
        EXPECT_EQ(history.numeric(31, 0).kind(), RunFault::Subscript);
        EXPECT_EQ(history.text(0, -1).kind(), RunFault::Subscript);
    }
}

TEST(VariableHistory, IndexZeroIsRewrittenAndOnlyUsedNamesMove) {
    VariableHistory history(kMainHistoryLast);
    VariableStore store;
    ASSERT_TRUE(store.assign_named(QStringLiteral("x"), 5).ok());
    history.record_named(2, 9);  // an entry past the count
    history.record_all(store);
    EXPECT_EQ(*history.named(1, 0), 5.0f);
    EXPECT_EQ(*history.named(2, 0), 0.0f);
    history.record_named(2, 9);
    history.shift(store.named_count);
    // A shift copies index 0 on, so until the bar writes it, index 0 repeats index 1.
    EXPECT_EQ(*history.named(1, 0), 5.0f);
    EXPECT_EQ(*history.named(1, 1), 5.0f);
    EXPECT_EQ(*history.named(2, 0), 9.0f);
    EXPECT_EQ(*history.named(2, 1), 0.0f);  // not shifted: beyond the count
    history.record_numeric(3, 7);
    EXPECT_EQ(*history.numeric(3, 0), 7.0f);
    EXPECT_EQ(*history.numeric(3, 1), 0.0f);
}

// The history as the rules state it, with every shift moving the values themselves.
struct PlainHistory {
    explicit PlainHistory(int last) : last(last), numeric(size_t(last) + 1), text(size_t(last) + 1), named(size_t(last) + 1) {}
    int last;
    std::vector<std::array<float, kNumericSlots>> numeric;
    std::vector<std::array<QString, kTextSlots>> text;
    std::vector<std::array<float, kMaxNamedVariables + 1>> named;

    void record_all(const VariableStore& s) {
        numeric[0] = s.numeric;
        text[0] = s.text;
        for (int e = 0; e <= kMaxNamedVariables; ++e) named[0][size_t(e)] = e <= s.named_count ? s.named_values[size_t(e)] : 0.0f;
    }
    void shift(int count) {
        for (int n = last; n >= 1; --n) {
            numeric[size_t(n)] = numeric[size_t(n - 1)];
            text[size_t(n)] = text[size_t(n - 1)];
            for (int e = 0; e <= count; ++e) named[size_t(n)][size_t(e)] = named[size_t(n - 1)][size_t(e)];
        }
    }
};

TEST(VariableHistory, RingsEqualThePlainShiftOnRandomRuns) {
    for (int last : {250, 180}) {
        std::mt19937 random{uint32_t(last)};
        VariableHistory ring(last);
        PlainHistory plain(last);
        VariableStore store;
        // Text slots the store took without record_text since the history last saw them all.
        uint32_t unrecorded = 0;
        for (int step = 0; step < 3000; ++step) {
            const int what = int(random() % 10);
            // Text slots come into use one by one, some only long after the run began.
            const int texts_in_use = std::min(kTextSlots, 1 + step / 300);
            if (random() % 700 == 0) {
                // A fresh run: values and history start again from nothing.
                store.clear_values();
                ring.clear();
                plain = PlainHistory(last);
                unrecorded = 0;
            } else if (what < 3) {
                // An assignment: the store and index 0 at once, or a store write that only the
                // bar's end records.
                const int slot = int(random() % kNumericSlots);
                store.numeric[size_t(slot)] = float(step);
                if (random() % 4 != 0) {
                    ring.record_numeric(slot, float(step));
                    plain.numeric[0][size_t(slot)] = float(step);
                }
                const int t = int(random() % uint32_t(texts_in_use));
                store.text[size_t(t)] = random() % 5 == 0 ? QStringLiteral("") : QString::number(step);
                if (random() % 4 == 0) {  // a store write that only the bar's end records
                    unrecorded |= 1u << t;
                    continue;
                }
                ring.record_text(t, store.text[size_t(t)]);
                plain.text[0][size_t(t)] = store.text[size_t(t)];
            } else if (what < 5) {
                // A named assignment, sometimes of a new name; now and then a fresh run drops the count.
                if (random() % 20 == 0) store.named_count = int(random() % 4);
                const int entry = 1 + int(random() % std::min(store.named_count + 1, kMaxNamedVariables));
                if (entry > store.named_count) store.named_count = entry;
                store.named_values[size_t(entry)] = float(-step);
                if (random() % 4 != 0) {
                    ring.record_named(entry, float(-step));
                    plain.named[0][size_t(entry)] = float(-step);
                }
            } else if (what < 7) {
                // The bar's end in one go, told which texts went round record_text or not.
                ring.record_and_shift(store, random() % 3 == 0 ? kAllTextSlots : unrecorded);
                unrecorded = 0;
                plain.record_all(store);
                plain.shift(store.named_count);
            } else {
                ring.record_all(store);
                plain.record_all(store);
                unrecorded = 0;
                if (what < 9) {
                    ring.shift(store.named_count);
                    plain.shift(store.named_count);
                }
            }
            if (step % 97 != 0) continue;
            for (int back = 0; back <= last; back += 7) {
                for (int s = 0; s < kNumericSlots; ++s) ASSERT_EQ(*ring.numeric(s, back), plain.numeric[size_t(back)][size_t(s)]);
                for (int s = 0; s < kTextSlots; ++s) {
                    const QString text = *ring.text(s, back);
                    const QString& expected = plain.text[size_t(back)][size_t(s)];
                    ASSERT_EQ(text, expected) << "slot " << s << " back " << back;
                    ASSERT_EQ(text.isNull(), expected.isNull()) << "slot " << s << " back " << back;
                }
                for (int e = 0; e <= kMaxNamedVariables; ++e)
                    ASSERT_EQ(*ring.named(e, back), plain.named[size_t(back)][size_t(e)]) << "entry " << e << " back " << back;
            }
        }
    }
}

// A clear wipes only the cells written since the last one: every cell reads as after a wipe of
// the whole table, through writes, reads, moved bars and clears in any order.
TEST(BarSlots, ClearsEqualAWipeOfTheWholeTable) {
    for (const auto& [last_slot, last_bar] : {std::pair{kBacktestBarSlotLast, 400}, std::pair{kBarSlotLast, 60}}) {
        std::mt19937 random{uint32_t(last_bar)};
        BarSlots table(last_slot, last_bar);
        std::vector<std::vector<float>> plain(size_t(last_slot + 1), std::vector<float>(size_t(last_bar + 1), 0.0f));
        for (int step = 0; step < 4000; ++step) {
            const int what = int(random() % 100);
            const int slot = int(random() % uint32_t(last_slot + 1));
            // The last bar now and then, where a clear must reach too.
            const int bar = random() % 10 == 0 ? last_bar : int(random() % uint32_t(last_bar + 1));
            if (what < 70) {
                table.at(slot, bar) = float(step);
                plain[size_t(slot)][size_t(bar)] = float(step);
            } else if (what < 85) {
                ASSERT_EQ(table.at(slot, bar), plain[size_t(slot)][size_t(bar)]);
            } else if (what < 90) {
                const int k = int(random() % uint32_t(last_bar + 2));
                table.drop_oldest_bars(k);
                for (std::vector<float>& row : plain) drop_oldest_bars(row, k);
            } else {
                table.clear();
                for (std::vector<float>& row : plain) std::fill(row.begin(), row.end(), 0.0f);
            }
            if (step % 50 != 0) continue;
            const BarSlots& seen = table;
            for (int s = 0; s <= last_slot; ++s)
                for (int b = 0; b <= last_bar; ++b) ASSERT_EQ(seen.at(s, b), plain[size_t(s)][size_t(b)]) << "slot " << s << " bar " << b;
        }
    }
}

// A table of zeros takes memory only for the pages written, and copies and moves carry what was
// written.
TEST(ZeroedTable, ReadsZerosAndTakesMemoryOnlyWhereWritten) {
    constexpr size_t kPage = 4096 / sizeof(float);
    ZeroedTable<float> table(256 * kPage);
    auto resident_pages = [](const ZeroedTable<float>& t) {
        std::vector<unsigned char> in(t.size() * sizeof(float) / 4096);
        if (mincore(const_cast<float*>(t.begin()), t.size() * sizeof(float), in.data()) != 0) return -1;
        return int(std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; }));
    };
    EXPECT_EQ(resident_pages(table), 0);
    table[3 * kPage + 5] = 2.5f;
    EXPECT_EQ(resident_pages(table), 1);
    EXPECT_EQ(table[3 * kPage + 4], 0.0f);
    EXPECT_EQ(table[table.size() - 1], 0.0f);

    ZeroedTable<float> copy = table;
    copy[0] = 1;
    EXPECT_EQ(copy[3 * kPage + 5], 2.5f);
    EXPECT_EQ(table[0], 0.0f);
    const ZeroedTable<float> moved = std::move(copy);
    EXPECT_EQ(moved[0], 1.0f);
    EXPECT_EQ(moved[3 * kPage + 5], 2.5f);
}

// The per-bar stores made at their first write read as empty everywhere before it, through
// clears and moved bars, and then keep what is written at any bar.
TEST(PerBarStores, ReadEmptyBeforeTheirFirstWrite) {
    ActionLog log;
    DebugRows debug;
    for (int bar : {0, 1, kBarCapacity}) {
        EXPECT_EQ(log.count(bar), 0);
        EXPECT_TRUE(log.records(bar).empty());
        EXPECT_EQ(debug.count(bar), 0);
        EXPECT_TRUE(debug.rows(bar).isEmpty());
        log.clear_bar(bar);
        debug.clear_bar(bar);
    }
    log.drop_oldest_bars(3);
    debug.drop_oldest_bars(3);
    log.clear();
    const ActionRecord mark = TextMarkRecord{MarkColour::of_number(255), QChar(u'U'), QStringLiteral("up")};
    EXPECT_FALSE(log.find(kBarCapacity, mark));
    for (int bar : {kBarCapacity, 0}) {
        ASSERT_TRUE(log.append(bar, mark).ok());
        ASSERT_TRUE(debug.append(bar, QStringLiteral("a row")));
        EXPECT_TRUE(log.find(bar, mark));
        EXPECT_EQ(log.count(bar), 1);
        EXPECT_EQ(debug.rows(bar), QStringList{QStringLiteral("a row")});
    }
    EXPECT_EQ(log.count(1), 0);
    EXPECT_EQ(debug.count(1), 0);
}

// Each series holds a row per bar of the bar table, apart from the others, and keeps them
// through moved bars.
TEST(ShownValueTable, EverySeriesKeepsItsOwnRows) {
    ShownValueTable shown;
    const auto stored = [](int series, int row) { return float(series * 100000 + row); };
    for (int s = 0; s < kShownSeries; ++s)
        for (int row = 1; row <= kBarCapacity; ++row) ASSERT_TRUE(shown.record(s, QStringLiteral("v"), 0, stored(s, row), true).ok());
    EXPECT_FALSE(shown.record(0, QStringLiteral("v"), 0, 1, true).ok());
    for (int s = 0; s < kShownSeries; ++s) {
        EXPECT_EQ(shown.count(s), kBarCapacity);
        for (int row : {1, 2, kBarCapacity}) EXPECT_EQ(shown.value(s, row), stored(s, row)) << s << " " << row;
    }
    shown.drop_oldest_bars(2, kBarCapacity);
    for (int s = 0; s < kShownSeries; ++s) {
        EXPECT_EQ(shown.count(s), kBarCapacity - 2);
        EXPECT_EQ(shown.value(s, 1), stored(s, 3)) << s;
        EXPECT_EQ(shown.value(s, kBarCapacity - 2), stored(s, kBarCapacity)) << s;
    }
}

TEST(PeriodWindows, ViewsReadTheNewestBarsAndZeroBeforeThem) {
    BarTable table;
    table.count = 300;
    for (int row = 1; row <= 300; ++row) table(row, kBarClose) = float(row);
    // The bar under evaluation is row 280; 250 rows fill the window.
    const WindowView view = WindowView::of_bar_table(table, 280, 250);
    EXPECT_EQ(view.at(kNewestPosition, kBarClose), 280.0f);
    EXPECT_EQ(view.at(kNewestPosition - 9, kBarClose), 271.0f);
    EXPECT_EQ(view.at(1, kBarClose), 31.0f);
    EXPECT_EQ(view.at(0, kBarClose), 0.0f);
    const WindowView early = WindowView::of_bar_table(table, 3, 3);
    EXPECT_EQ(early.at(248, kBarClose), 1.0f);
    EXPECT_EQ(early.at(247, kBarClose), 0.0f);

    std::vector<std::array<float, kLongPlanes>> days(2);
    days[0][22] = 2;
    days[1][22] = 4;
    const WindowView day = WindowView::of_rows(days, 2);
    EXPECT_EQ(day.at(kNewestPosition, 22), 4.0f);
    EXPECT_EQ(day.at(kNewestPosition - 1, 22), 2.0f);
    EXPECT_EQ(WindowView().at(kNewestPosition, 4), 0.0f);
    StrategyRuntime rt(RuntimeKind::Backtest);
    EXPECT_EQ(rt.history.last_index(), kBacktestHistoryLast);
    EXPECT_EQ(rt.windows.long_window(LongWindow::Month).count(), 0);
}

}  // namespace
}  // namespace kavo

namespace kavo {
namespace {

// The oldest bars leave the table: what is kept by bar follows, and the freed end is empty.
TEST(DroppedBars, PerBarStoresFollowTheBars) {
    StrategyRuntime rt(RuntimeKind::Main);
    auto mark = [](int bar) { return ActionRecord{TextMarkRecord{MarkColour::of_number(255), u'U', QString::number(bar)}}; };
    for (int bar = 1; bar <= 6; ++bar) {
        rt.bar_slots.at(3, bar) = float(bar);
        rt.bar_output_counts.command_files[size_t(bar)] = int16_t(bar);
        ASSERT_TRUE(rt.action_log.append(bar, mark(bar)).ok());
        ASSERT_TRUE(rt.debug_rows.append(bar, QString::number(bar)));
    }
    rt.bar_slots.at(3, kBarCapacity) = 99;
    rt.once_sound_bar = 6;
    rt.last_snapshot_bar = 6;
    rt.positions.append(PositionEntry{1150302, 900, 4, 1, 100, 1});
    rt.drop_oldest_bars(2);
    for (int bar = 1; bar <= 4; ++bar) {
        EXPECT_EQ(rt.bar_slots.at(3, bar), float(bar + 2)) << bar;
        EXPECT_EQ(rt.bar_output_counts.command_files[size_t(bar)], bar + 2) << bar;
        EXPECT_EQ(rt.action_log.records(bar), std::vector<ActionRecord>{mark(bar + 2)}) << bar;
        EXPECT_EQ(rt.debug_rows.rows(bar), QStringList{QString::number(bar + 2)}) << bar;
    }
    EXPECT_EQ(rt.bar_slots.at(3, 5), 0.0f);
    EXPECT_EQ(rt.bar_slots.at(3, kBarCapacity - 2), 99.0f);
    EXPECT_EQ(rt.bar_slots.at(3, kBarCapacity), 0.0f);
    EXPECT_EQ(rt.action_log.count(5), 0);
    EXPECT_EQ(rt.once_sound_bar, 4);
    EXPECT_EQ(rt.last_snapshot_bar, 4);
    EXPECT_EQ(rt.positions.entry(1).bar, 2.0f);

    // Bars that left the table are no bars any more.
    rt.drop_oldest_bars(10);
    EXPECT_EQ(rt.once_sound_bar, 0);
    EXPECT_EQ(rt.last_snapshot_bar, -1);
    EXPECT_EQ(rt.positions.entry(1).bar, -8.0f) << "bars since the opening stay true";
    EXPECT_EQ(rt.action_log.count(1), 0);
}

TEST(DroppedBars, PaneEntriesTextsAndReadOutsFollowTheBars) {
    ProgramPlot plot;
    auto entry = [](FigureMark::Kind kind, double y) { return FigureMark{.kind = kind, .y1 = y, .y2 = y}; };
    for (int bar = 1; bar <= 5; ++bar) {
        plot.begin_bar(bar, false);
        const PlotPass pass{bar, 5, true, false};
        ASSERT_TRUE(plot.append(0, pass, entry(FigureMark::Kind::Line, bar == 1 ? 1000 : bar)).ok());
        ASSERT_TRUE(plot.append(0, pass, entry(FigureMark::Kind::Text, bar), QStringLiteral("t%1").arg(bar), QStringLiteral("f")).ok());
    }
    EXPECT_EQ(plot.highest(0), 1000.0f);
    plot.drop_oldest_bars(2);
    ASSERT_EQ(plot.count(0), 6);
    EXPECT_EQ(plot.text_count(), 6);
    for (int e = 1; e <= 6; ++e) {
        const PaneFigure& got = plot.entry(0, e);
        const int bar = (e + 1) / 2;
        EXPECT_EQ(got.figure.bar, bar) << e;
        EXPECT_EQ(got.figure.y1, double(bar + 2)) << e;
        if (got.figure.kind == FigureMark::Kind::Text) {
            EXPECT_EQ(plot.text(got.text_slot), QStringLiteral("t%1").arg(bar + 2)) << e;
            EXPECT_EQ(plot.text(got.font_slot), QStringLiteral("f")) << e;
        }
    }
    // The range is the remaining figures' own: the dropped bar's high value went with it.
    EXPECT_EQ(plot.lowest(0), 3.0f);
    EXPECT_EQ(plot.highest(0), 5.0f);

    // A rerun of the newest bar rolls back to that bar's own start, as before the drop.
    plot.begin_bar(3, true);
    ASSERT_TRUE(plot.append(0, PlotPass{3, 3, false, false}, entry(FigureMark::Kind::Line, 7)).ok());
    EXPECT_EQ(plot.count(0), 5);

    ShownValueTable shown;
    for (int bar = 3; bar <= 8; ++bar) ASSERT_TRUE(shown.record(0, QStringLiteral("v"), 0, float(bar), true).ok());
    shown.drop_oldest_bars(4, 8);  // rows of bars 3 and 4 go; bar 5 is bar 1 now
    ASSERT_EQ(shown.count(0), 4);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(shown.value(0, row), float(row + 4)) << row;
}

}  // namespace
}  // namespace kavo
