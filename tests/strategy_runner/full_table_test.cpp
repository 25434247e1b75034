#include "runner_fixture.h"

#include "marketdata/live_bars.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>

namespace kavo::testing {
namespace {

float roc_number(const QDate& d) { return float((d.year() - 1911) * 10000 + d.month() * 100 + d.day()); }

// A chart whose five-minute table is full, with a strategy that orders, plays, marks and draws on
// every bar, and the live poll's steps as online mode takes them.
class FullTable : public ::testing::Test {
protected:
    void SetUp() override {
        f.book.base_bars.count = 0;
        while (f.book.base_bars.count < kBarCapacity) add_next_bar();
        f.book.build_day_index();
        ASSERT_TRUE(f.book.fold_base_bars().ok());
        // The first live build notes the newest bar, so that the next new one is flagged.
        ASSERT_TRUE(f.book.build_display_bars().ok());

        f.use_drives();
        cmd = f.host_path(u("c:\\cmd.txt"));
        f.load(program_of({"@259[Vx]zc:\\cmd.txt單", "@125alarm.wav單", "@024U◎255", "@2100/Vc/0/1/Vc/0/1/0/255/0",
                           "@2100/Vc/0/1/Vc/0/1/0/255/1", "@2150/Vc/9/0/0/t/細明體/255/3"}));
        // The view is asked at each bar's start, and once before the first.
        f.host.on_view = [this] {
            const int bar = f.runner.run_bar;
            if (bar < 1 || bar > f.book.display_bars.count) return;
            auto& v = f.runner.runtime.variables.numeric;
            v[size_t('x' - 'a')] = float(bar);
            v[size_t('c' - 'a')] = f.book.display_bars(bar, kBarClose);
        };
        f.view(kBarCapacity - 100, kBarCapacity);
        f.run_fresh();
        expect_normal(f);
    }

    // The next five-minute bar: 08:50 to 13:45 of each day, closes rising by one.
    void add_next_bar() {
        BarTable& base = f.book.base_bars;
        auto& r = base.row(++base.count);
        const float close = float(++serial);
        r[kBarDate] = roc_number(day);
        r[kBarTime] = float((minutes / 60) * 100 + minutes % 60);
        r[kBarOpen] = r[kBarHigh] = r[kBarLow] = r[kBarClose] = close;
        r[kBarVolume] = 1;
        minutes += 5;
        if (minutes > 13 * 60 + 45) {
            minutes = 8 * 60 + 50;
            day = day.addDays(1);
        }
    }

    // One feed tick that brings `bars` new five-minute bars of the next day.
    void poll(int bars) {
        const BarAnchor base_anchor = anchor_bar(f.book.base_bars);
        const BarAnchor display_anchor = anchor_bar(f.book.display_bars);
        make_room(f.book.base_bars, kLiveRoomRows);
        for (int k = 0; k < bars; ++k) {
            if (f.book.base_bars.count >= kBarCapacity) make_room(f.book.base_bars, kLiveRoomRows);
            add_next_bar();
        }
        if (const int dropped = rows_given_way(f.book.base_bars, base_anchor); dropped > 0) {
            f.book.base_rows_dropped(dropped);
            f.runner.bars_dropped(0, dropped);
        }
        ASSERT_TRUE(f.book.build_display_bars().ok());
        if (const int dropped = rows_given_way(f.book.display_bars, display_anchor); dropped > 0) f.runner.bars_dropped(dropped, 0);
        f.view(f.book.display_bars.count - 100, f.book.display_bars.count);
        f.run_again();
        expect_normal(f);
    }

    // Every mark and drawing lies on the bar whose close it was drawn at; the newest `marked` bars
    // all have theirs (a run that is not fresh executes only the newest bar or two).
    void expect_on_their_bars(int marked) {
        const BarTable& bars = f.book.display_bars;
        const StrategyRuntime& rt = f.runner.runtime;
        for (int b = bars.count - 60; b <= bars.count; ++b) {
            const QString close = QString::number(double(bars(b, kBarClose)));
            const std::vector<QString> records = action_record_texts(rt.action_log.records(b));
            if (records.empty() && b <= bars.count - marked) continue;
            ASSERT_EQ(records.size(), 2u) << b;
            EXPECT_TRUE(records[1].split(u'/').contains(close)) << b << " " << records[1].toStdString();
        }
        for (int pane : {0, 2}) {
            ASSERT_GT(rt.program_plot.count(pane), 0);
            for (int e = 1; e <= rt.program_plot.count(pane); ++e) {
                const PaneFigure& entry = rt.program_plot.entry(pane, e);
                const int bar = entry.figure.bar;
                ASSERT_TRUE(bar >= 1 && bar <= bars.count) << e;
                ASSERT_EQ(entry.figure.y1, double(bars(bar, kBarClose))) << "pane " << pane << " entry " << e;
                if (pane == 2) {
                    ASSERT_EQ(rt.program_plot.text(entry.text_slot), u("t")) << e;
                    ASSERT_EQ(rt.program_plot.text(entry.font_slot), u("細明體")) << e;
                }
            }
        }
    }

    RunnerFixture f{1};
    QString cmd;
    int serial = 0;
    QDate day{2014, 1, 6};
    int minutes = 8 * 60 + 50;
};

TEST_F(FullTable, EveryNewBarOrdersPlaysAndDrawsOnItsOwnBar) {
    ASSERT_EQ(f.host.orders.size(), 1u);
    ASSERT_EQ(f.host.sounds.size(), 1u);
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        QFile::remove(cmd);
        poll(1);
        ASSERT_EQ(f.book.base_bars.count, kBarCapacity - kLiveRoomRows + 1);
        EXPECT_EQ(f.host.orders.size(), size_t(1 + n));
        EXPECT_EQ(f.host.sounds.size(), size_t(1 + n));
        EXPECT_EQ(file_bytes(cmd), QByteArray::number(f.book.display_bars.count));
    }
    expect_on_their_bars(60);
    // Every bar since the fresh run's first keeps its one entry in each pane.
    const ProgramPlot& plot = f.runner.runtime.program_plot;
    const int last = f.book.display_bars.count;
    ASSERT_GE(plot.count(0), 100);
    for (int e = 1; e <= plot.count(0); ++e) ASSERT_EQ(plot.entry(0, e).figure.bar, last - plot.count(0) + e) << e;

    // A rerun of the same newest bar sends nothing again.
    f.run_again();
    EXPECT_EQ(f.host.orders.size(), 21u);
    EXPECT_EQ(f.host.sounds.size(), 21u);
}

TEST_F(FullTable, APollOfManyBarsMakesAllTheRoomItNeeds) {
    poll(500);
    const BarTable& bars = f.book.display_bars;
    ASSERT_LE(bars.count, kBarCapacity);
    EXPECT_EQ(bars(bars.count, kBarClose), float(serial));
    EXPECT_EQ(f.host.orders.size(), 2u);
    expect_on_their_bars(2);
    for (int n = 1; n <= 3; ++n) poll(1);
    EXPECT_EQ(f.host.orders.size(), 5u);
    expect_on_their_bars(5);
}

}  // namespace
}  // namespace kavo::testing
