// The exact floor of the indicator benchmark (bench/exact_floor.h) against what it stands for:
// on generated bars of several kinds, from the first bar of a window on, its KD, RSI and
// averages are the calculators' at every bar, bit for bit, with the batches of a run over fixed
// rows and without, and its variables after the rule's last bar are the runner's.

#include "exact_floor.h"
#include "marketdata/bar_book.h"
#include "marketdata/sample_bars.h"
#include "marketdata/sessions.h"
#include "strategy/eval/indicators.h"
#include "strategy/runner/strategy_runner.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kavo::testing {
namespace {

namespace exact = bench::exact;

constexpr int kBars = 3000;

struct Planes4 {
    float high, low, close;
};

// Sample bars with their prices reshaped bar by bar; the change is the close's from the bar
// before, as the bar book works it out.
struct Shape {
    const char* what;
    std::function<Planes4(int row, const Planes4& sample)> reshape;
};

struct Book {
    RunnerFlags flags;
    BarBook book{standard_session_times(), standard_period_steps(), flags};
    explicit Book(const Shape& shape) {
        book.product_index = 1;
        book.build_period_boundaries(1);
        SampleBarPlan plan;
        plan.count = kBars;
        plan.last_day = QDate(2026, 3, 13);
        plan.seed = 77;
        copy_to_bar_table(generate_sample_bars(plan), book.base_bars);
        BarTable& t = book.base_bars;
        for (int row = 1; row <= t.count; ++row) {
            const Planes4 p = shape.reshape(row, {t(row, kBarHigh), t(row, kBarLow), t(row, kBarClose)});
            t(row, kBarHigh) = p.high;
            t(row, kBarLow) = p.low;
            t(row, kBarClose) = p.close;
            t(row, kBarChange) = row > 1 ? float(double(p.close) - t(row - 1, kBarClose)) : 0.0f;
        }
        book.period_index = 2;
        book.build_day_index();
        (void)book.fold_base_bars();
    }
};

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = {
        {"a walk in whole points", [](int, const Planes4& p) { return p; }},
        {"tenths", [](int, const Planes4& p) { return Planes4{p.high * 0.1f, p.low * 0.1f, p.close * 0.1f}; }},
        // Flat stretches of a few bars (flat KD windows) and one longer than RSI's window (its
        // averages end at 0).
        {"flat runs",
         [](int row, const Planes4& p) {
             if (row >= 1200 && row < 1600) return Planes4{16000, 16000, 16000};
             if (row % 400 >= 100 && row % 400 < 130) return Planes4{17000, 17000, 17000};
             return p;
         }},
        // Flat stretches a little shorter than a window: KD's bounds over a block's starts stay
        // apart through one and meet among the block's own bars, some of whose recursions start
        // inside it.
        {"flat stretches shorter than a window",
         [](int row, const Planes4& p) { return row % 500 >= 150 && row % 500 < 390 ? Planes4{16000, 16000, 16000} : p; }},
        // Every 250 bars the prices jump by a fifth, up or down.
        {"gaps",
         [](int row, const Planes4& p) {
             const float f = (row / 250) % 2 ? 1.2f : 0.8f;
             return Planes4{p.high * f, p.low * f, p.close * f};
         }},
        // Above KD's 999999 ceiling of the low, tiny, below zero, and huge.
        {"extreme values",
         [](int row, const Planes4& p) {
             if (row < 600) return Planes4{p.high * 100, p.low * 100, p.close * 100};
             if (row < 1200) return Planes4{p.high * 1e-7f, p.low * 1e-7f, p.close * 1e-7f};
             if (row < 1800) return Planes4{p.high - 20000, p.low - 20000, p.close - 20000};
             if (row < 2400) return Planes4{p.high * 1e25f, p.low * 1e25f, p.close * 1e25f};
             return p;
         }},
    };
    return all;
}

bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool wide_unit() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

TEST(ExactFloor, ItsValuesAreTheCalculatorsAtEveryBar) {
    if (!wide_unit()) GTEST_SKIP() << "the floor runs on the wider vector unit";
    constexpr int code = kMinutePeriods.front().window;
    for (const Shape& shape : shapes()) {
        const Book b(shape);
        const BarTable& bars = b.book.base_bars;
        const exact::Planes planes(bars);
        exact::Values floor(planes.count);
        exact::kd_values(planes, 1, planes.count, floor);
        exact::rsi_values(planes, 1, planes.count, floor);
        exact::average_values(planes, 1, planes.count, floor);
        for (const bool batched : {true, false}) {
            PeriodWindows w;
            IndicatorStores s;
            s.batching = batched;
            s.fix_rows({bars.row(1).data(), bars.row(bars.count).data(), kBarColumnCount});
            int differences = 0;
            for (int bar = 1; bar <= bars.count && differences < 10; ++bar) {
                w.minute[0] = WindowView::of_bar_table(bars, bar, exact::window_count(bar));
                w.generation = uint32_t(bar);
                const size_t i = size_t(bar);
                std::string d;
                auto expect = [&](const char* what, float calculator, float floor_value) {
                    if (!same_bits(calculator, floor_value))
                        d += std::string(what) + " " + std::to_string(calculator) + ", the floor's " +
                             std::to_string(floor_value) + "; ";
                };
                ASSERT_TRUE(calc_kd(w, s, code, 0, exact::kKdLength).ok());
                expect("K", s.point(250).value1, floor.k[i]);
                expect("D", s.point(250).value2, floor.d[i]);
                expect("K at 249", s.point(249).value1, floor.k_before[i]);
                expect("D at 249", s.point(249).value2, floor.d_before[i]);
                ASSERT_TRUE(calc_rsi(w, s, code, 0, exact::kRsiLength).ok());
                expect("RSI", s.point(250).value1, floor.rsi[i]);
                expect("MA(10)", *calc_ma(w, s, code, 0, exact::kShort), floor.short_now[i]);
                expect("MA(10) at 249", *calc_ma(w, s, code, 1, exact::kShort), floor.short_before[i]);
                expect("MA(20)", *calc_ma(w, s, code, 0, exact::kLong), floor.long_now[i]);
                expect("MA(20) at 249", *calc_ma(w, s, code, 1, exact::kLong), floor.long_before[i]);
                if (d.empty()) continue;
                ADD_FAILURE() << shape.what << (batched ? ", batched" : ", bar by bar") << ", bar " << bar << ": " << d;
                ++differences;
            }
        }
    }
}

[[gnu::target("avx2,fma")]] void quotients_by_14(const double* s, double* q) {
    _mm256_storeu_pd(q, exact::detail::divide_by_14(_mm256_loadu_pd(s)));
}

// The floor divides its RSI sums by 14 with a product and its remainder: the quotient bit for
// bit, for dividends around 14 times the midpoints of two doubles (where a product alone is off)
// and of two singles, and the sums the lanes form.
TEST(ExactFloor, ItsDivisionBy14IsTheQuotientBitForBit) {
    if (!wide_unit()) GTEST_SKIP() << "the floor runs on the wider vector unit";
    std::mt19937_64 random(14);
    std::uniform_real_distribution<float> price(0.0f, 30000.0f);
    std::vector<double> s;
    for (int i = 0; i < 20000; ++i) {
        const double d = std::ldexp(1.0 + double(random() >> 12) * 0x1p-52, int(random() % 80) - 40);
        const double double_mid = d + (std::nextafter(d, INFINITY) - d) / 2;
        const float f = price(random);
        const double single_mid = f + (double(std::nextafter(f, INFINITY)) - f) / 2;
        for (const double x : {double_mid * 14, single_mid * 14, 13.0 * f + double(price(random))})
            for (double y = x, k = 0; k < 3; ++k, y = std::nextafter(y, INFINITY)) s.push_back(y);
    }
    while (s.size() % 4 != 0) s.push_back(1);
    int differences = 0;
    for (size_t i = 0; i < s.size(); i += 4) {
        double q[4];
        quotients_by_14(&s[i], q);
        for (size_t l = 0; l < 4; ++l)
            if (std::bit_cast<uint64_t>(q[l]) != std::bit_cast<uint64_t>(s[i + l] / 14) && ++differences <= 5)
                ADD_FAILURE() << std::hexfloat << s[i + l] << " / 14: " << q[l] << ", not " << s[i + l] / 14;
    }
    EXPECT_EQ(differences, 0);
}

TEST(ExactFloor, ItsVariablesAfterTheRuleAreTheRunners) {
    if (!wide_unit()) GTEST_SKIP() << "the floor runs on the wider vector unit";
    for (const Shape& shape : shapes()) {
        Book b(shape);
        StrategyRunner runner(b.book, b.flags);
        runner.load_program(bench::program_of(exact::rule_program()), QStringLiteral("c:\\mirvap\\floor.rda"));
        bench::QuietHost host;
        host.v.view_first_bar = 101;
        host.v.view_last_bar = b.book.display_bars.count;
        host.v.picture_width = 12000;
        b.flags.fresh_run = true;
        runner.run(host.hosts());
        ASSERT_EQ(runner.last_end(), RunEnd::Normal) << shape.what << ": " << runner.last_failure().toStdString();

        const exact::Planes planes(b.book.base_bars);
        exact::Values x(planes.count);
        const int last = planes.count, first = last - runner.bars_run + 1;
        const exact::Rule floor = exact::run(planes, first, last, x);
        EXPECT_GT(floor.entries(), 10) << shape.what << ": the bars hold few average crosses";
        for (int slot = 0; slot < int(floor.v.size()); ++slot)
            EXPECT_TRUE(same_bits(runner.runtime.variables.numeric[size_t(slot)], floor.v[size_t(slot)]))
                << shape.what << ", V" << char('a' + slot) << ": the runner's " << runner.runtime.variables.numeric[size_t(slot)]
                << ", the floor's " << floor.v[size_t(slot)];
    }
}

}  // namespace
}  // namespace kavo::testing
