#include "strategy/runtime/strategy_runtime.h"

#include "qt_printers.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(is_run_fault(full.error(), RunFault::Subscript));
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
        EXPECT_TRUE(is_run_fault(history.numeric(0, last + 1).error(), RunFault::Subscript));
        EXPECT_TRUE(is_run_fault(history.numeric(31, 0).error(), RunFault::Subscript));
        EXPECT_TRUE(is_run_fault(history.text(0, -1).error(), RunFault::Subscript));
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
