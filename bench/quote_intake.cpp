// Quotes through the intake's fold into today's slot bars: a day session of ticks as the quote
// program writes them, one fold_quote per tick, for the sources whose texts read differently.

#include "marketdata/quote_intake.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace kavo;

using Fields = std::array<QString, kIntakeFieldCount>;

// Indexed by the clock time read as the number hhmm, giving five-minute slots counted from 1: 845
// gives 8 * 12 + 45 / 5 + 1 = 106. Indexes that are no clock time, such as 860 to 899, keep 0.
SlotOfMinuteTable build_slot_of_minute() {
    SlotOfMinuteTable t{};
    for (int hhmm = 0; hhmm <= 2400; ++hhmm) {
        if (hhmm == 2400) t[hhmm] = kLastSlot;
        else if (hhmm % 100 < 60) t[hhmm] = int16_t(hhmm / 100 * 12 + hhmm % 100 / 5 + 1);
    }
    return t;
}

// 08:45:00 to 13:44:59, a tick every 0.3 s; the price wanders, the day's volume grows.
std::vector<Fields> day_of_ticks(int source) {
    std::vector<Fields> ticks;
    const int count = 60000;
    ticks.reserve(count);
    double price = 17000;
    int volume = 0;
    unsigned seed = 12345;
    for (int i = 0; i < count; ++i) {
        // The fixed seed and wrapping unsigned arithmetic give the same ticks on every run; each
        // moves the price by -2 to 2 and adds 1 to 3 to the volume.
        seed = seed * 1103515245u + 12345u;
        price += double(int(seed >> 16) % 5 - 2);
        volume += 1 + int(seed >> 20) % 3;
        // Multiplying before the integer division keeps the 0.3 s pace: tick 59999 lands 17999 s
        // after the start, at 13:44:59.
        const int second = 8 * 3600 + 45 * 60 + i * 3 / 10;
        const int hh = second / 3600, mm = second / 60 % 60, ss = second % 60;
        const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
        Fields f;
        switch (source) {
        case 1:
            // The comma position suits a five-digit price: 17000 becomes 17,000.
            f = {QString::number(price, 'f', 0).insert(2, u','), QString::number(volume),
                 two(hh) + u':' + two(mm) + u':' + two(ss)};
            break;
        case 3:
            f = {QString::number(price), QString::number(volume),
                 u' ' + QString::number(hh) + u':' + two(mm) + u':' + two(ss) + QStringLiteral(".00")};
            break;
        default:
            f = {QString::number(price), QString::number(volume), two(hh) + two(mm) + two(ss)};
            break;
        }
        ticks.push_back(f);
    }
    return ticks;
}

void BM_QuoteIntakeFold(benchmark::State& state) {
    // Selects the text layout in day_of_ticks and is also the source handed to fold_quote; values
    // other than 1 and 3 get times like 084500.
    const int source = int(state.range(0));
    const std::vector<Fields> ticks = day_of_ticks(source);
    const SlotOfMinuteTable slot_of_minute = build_slot_of_minute();
    SlotBarTable bars;
    IntakeState intake;
    size_t i = 0;
    for (auto _ : state) {
        // Replaying the day sends time and volume backwards, so bars and intake state start afresh
        // together.
        if (i == ticks.size()) {
            i = 0;
            bars = SlotBarTable{};
            intake = IntakeState{};
        }
        const Status s = fold_quote(source, ticks[i++], intake, bars, slot_of_minute);
        if (!s) {
            state.SkipWithError(s.error().toStdString().c_str());
            break;
        }
    }
    benchmark::DoNotOptimize(bars(bars.current_slot, kSlotClose));
    // One iteration folds one tick, so the reported rate is ticks per second.
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("ticks");
}
BENCHMARK(BM_QuoteIntakeFold)->Arg(0)->Arg(1)->Arg(3)->Arg(kCustomDdeSource);

}  // namespace
