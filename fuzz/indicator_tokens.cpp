// The indicator, level, range, divergence and quote value codes, the array built-ins and the other value
// functions on any payload: whatever the offsets, lengths and fields, an evaluation answers a value or a
// run failure, never undefined behaviour. The reuse of
// a series call must not show: asked twice, a runtime whose windows allow reuse answers the second
// time what one that never reuses answers. Input: a byte choosing the code, a byte choosing the
// bars (their count, a non-finite bar, volumes), then the payload after the code as UTF-8.

#include "fuzz_support.h"

#include "marketdata/bar_table.h"
#include "strategy/eval/value_functions.h"
#include "strategy/program/function_codes.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace kavo;

constexpr int kCodes[] = {
    fn::VolumeLevel, fn::DayTradeLevel, fn::ShortMove, fn::PriceLevel, fn::MarginLevel, fn::ShortLevel,
    fn::ForeignHoldingLevel, fn::MtmLevel, fn::Rsi, fn::WRsi, fn::Bias, fn::Psy, fn::PlusDi, fn::MinusDi, fn::Adx,
    fn::PlusDiLevel, fn::MinusDiLevel, fn::Cci, fn::CciLevel, fn::AccumulationChange, fn::AccumulationLevel,
    fn::SarCover, fn::SarSell, fn::BiasLevel, fn::RangeMaxVolume, fn::RangeMaxDayTrade, fn::RangeMaxAccumulation,
    fn::RangeMaxDistribution, fn::SkyEarth, fn::WilliamsR, fn::AccumulationVolume, fn::RangeRank, fn::RangeMinVolume,
    fn::Mfi, fn::Adxr, fn::Obv, fn::HistoryQuote, fn::DayQuote, fn::RangeExtremeDate, fn::LevelMaxDate, fn::CrossType,
    fn::RangeLow, fn::RangeHigh, fn::BollingerUpper, fn::BollingerLower, fn::BollingerWidth, fn::BodyPercent,
    fn::Concentration, fn::IndexChange, fn::SwingHigh, fn::SwingLow, fn::BarDistance, fn::RangeAmplitude,
    fn::HighVolumeDivergence, fn::LowVolumeDivergence, fn::HighIndicatorDivergence, fn::LowIndicatorDivergence,
    fn::ManipulationWarning, fn::HighAverageDivergence, fn::LowAverageDivergence, fn::GapType, fn::DayTradeRatio,
    fn::UpperShadowPercent, fn::LowerShadowPercent, fn::Rnd,
};
// Chosen by a first byte from 128 on, so that the inputs kept for the codes above keep theirs.
constexpr int kMoreCodes[] = {
    fn::LoadArray, fn::ArrayValue, fn::ArraySort, fn::ArrayArithmetic, fn::ArraySum, fn::ArrayShift, fn::ArrayRank,
    fn::ArrayFill, fn::ArrayCross, fn::ArrayDivergence, fn::ArrayTurningPoints, fn::SupportPressure,
    fn::ConsolidationBoxes, fn::ArrayMean, fn::ArrayEma, fn::ArrayStdDev, fn::Sqr, fn::Exp, fn::Log, fn::Tan,
    fn::Len, fn::Left, fn::Right, fn::Mid, fn::Instr, fn::Trim, fn::Space, fn::Cstr, fn::Cnum, fn::InitialBar,
    fn::HistoryVariable, fn::SettlementDay, fn::KdCrossState, fn::MacdCrossState, fn::MtmCrossState,
    fn::AverageStep, fn::KdJ, fn::MacdHistogram, fn::AverageTrend, fn::AverageSlope, fn::AverageCrossState,
    fn::TradeCount, fn::TurningPoint, fn::WavePoint, fn::Trigger, fn::DrawnLine, fn::ReadFile,
    fn::FindData, fn::DataCount, fn::InputBox, fn::SharedInfo,
};

struct Bars {
    std::vector<std::array<float, kMinutePlanes>> minute;
    std::vector<std::array<float, kLongPlanes>> day;
    BarTable table;
    int count = 0;
};

// 250 bars of a walk over three days; `shape` picks how many the windows hold and what is odd.
Bars make_bars(uint8_t shape) {
    Bars b;
    const int counts[] = {250, 249, 98, 60, 59, 20, 6, 1, 0};
    b.count = counts[shape % 9];
    const int odd = (shape / 9) % 4;  // 0 none, 1 a NaN close, 2 an infinite high, 3 huge volumes
    float close = 100;
    for (int i = 0; i < 250; ++i) {
        close += float((i * 7919) % 13) - 6.0f;
        std::array<float, kMinutePlanes> r{};
        r[0] = float(1150301 + i / 90);
        r[1] = close - 1;
        r[2] = close + float(i % 5);
        r[3] = close - float(i % 3);
        r[4] = close;
        r[5] = float((i * 31) % 9) - 4.0f;
        r[6] = float(845 + (i % 90) * 5);
        r[7] = odd == 3 ? 3.0e38f : float(1000 + i % 97);
        if (odd == 1 && i == 200) r[4] = std::numeric_limits<float>::quiet_NaN();
        if (odd == 2 && i == 240) r[2] = std::numeric_limits<float>::infinity();
        b.minute.push_back(r);
        std::array<float, kLongPlanes> d{};
        for (int p = 0; p < 5; ++p) d[size_t(p)] = r[size_t(p)];
        d[0] = float(1140101 + i);
        d[5] = r[7];
        for (int p = 7; p < kLongPlanes; ++p) d[size_t(p)] = float((i * p) % 50) - 10.0f;
        d[13] = float(i % 4) * 10;
        b.day.push_back(d);
        b.table(i + 1, kBarDate) = r[0];
        for (int c = 1; c <= 4; ++c) b.table(i + 1, c) = r[size_t(c)];
        b.table(i + 1, kBarVolume) = r[7];
    }
    b.table.count = 250;
    return b;
}

// The runtimes live for the whole run (they are large); each input starts them from the same
// stores, variables and argument lists.
void attach(StrategyRuntime& rt, const Bars& b, uint32_t generation) {
    for (int slot = 0; slot < kMinuteSlots; ++slot) rt.windows.minute[size_t(slot)] = WindowView::of_rows(b.minute, b.count);
    rt.windows.long_windows[0] = WindowView::of_rows(b.day, b.count);
    rt.windows.generation = generation;
    rt.indicators = IndicatorStores{};
    rt.random.reseed();
    rt.argument_parts = ArgumentParts{};
    rt.arg_list.fill(QString());
    rt.bar_table = &b.table;
    rt.bar_table_count = 250;
    rt.evaluated_bar = 250;
    rt.variables.numeric.fill(0);
    rt.variables.text.fill(QStringLiteral("12"));
    for (StrategyArray& a : rt.variables.strategy_arrays) a.fill(1.5f);
    rt.array_result.fill(0);
    rt.array_cell_index.fill(0);
    rt.turning_points = TurningPointState{};
    rt.drawn_lines.count = 2;
    rt.drawn_lines.lines[1] = DrawnLine{0, 100, 7000, 110, 7100};
    rt.drawn_lines.lines[2] = DrawnLine{1, 240, 95, 240, 96};
    rt.variables.numeric[0] = 2.5f;
    rt.variables.numeric[1] = -3.5f;
    rt.variables.numeric[2] = 40000;
    (void)rt.variables.assign_named(QStringLiteral("a"), 10);
    (void)rt.variables.assign_named(QStringLiteral("b"), -2);
}

bool same(const Result<float>& x, const Result<float>& y) {
    if (x.ok() != y.ok()) return false;
    if (!x.ok()) return x.kind() == y.kind();
    return std::bit_cast<uint32_t>(*x) == std::bit_cast<uint32_t>(*y) || (std::isnan(*x) && std::isnan(*y));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 200) return 0;
    const int code = data[0] < 128 ? kCodes[data[0] % std::size(kCodes)] : kMoreCodes[data[0] % std::size(kMoreCodes)];
    static std::array<std::unique_ptr<Bars>, 36> shapes;
    std::unique_ptr<Bars>& made = shapes[data[1] % 36];
    if (!made) made = std::make_unique<Bars>(make_bars(data[1] % 36));
    const Bars& bars = *made;
    const QString token = code_text(code) + QString::fromUtf8(kavo_fuzz::bytes(data + 2, size - 2));

    static StrategyRuntime plain{RuntimeKind::Main};
    static StrategyRuntime reusing{RuntimeKind::Main};
    attach(plain, bars, 0);
    attach(reusing, bars, 1);
    const ValueOperand operand = ValueOperand::decode(token);
    const Result<float> first_plain = evaluate_operand(plain, operand);
    const Result<float> first_reusing = evaluate_operand(reusing, operand);
    KAVO_FUZZ_REQUIRE(same(first_plain, first_reusing));
    KAVO_FUZZ_REQUIRE(same(evaluate_operand(plain, operand), evaluate_operand(reusing, operand)));
    return 0;
}
