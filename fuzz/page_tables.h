#pragma once
// The bar tables a page parse merges into and seeds: two stored bars of 2016-03-14, so that the
// page's bars land after, among and before stored ones.

#include "fuzz_support.h"

#include "app/startup.h"
#include "marketdata/bar_page.h"

#include <memory>

namespace kavo_fuzz {

struct PageTables {
    kavo::BarTable bars;
    kavo::SlotBarTable slot_bars;
    kavo::SlotOfMinute slot_of_minute = kavo::build_slot_of_minute();
    bool pending = true;

    static constexpr int kToday = 1050314;

    // Made once: the tables are large.
    static PageTables& get() {
        static const std::unique_ptr<PageTables> tables = std::make_unique<PageTables>();
        return *tables;
    }

    // The two stored bars again, and a context that merges into them and seeds today's slots.
    kavo::BarPageContext fresh_context() {
        bars.count = 2;
        for (int i = 1; i <= 2; ++i) {
            kavo::BarTable::Row& row = bars.row(i);
            row.fill(0);
            row[kavo::kBarDate] = kToday;
            row[kavo::kBarTime] = float(840 + 5 * i);
            row[kavo::kBarOpen] = 8600;
            row[kavo::kBarHigh] = 8620;
            row[kavo::kBarLow] = 8590;
            row[kavo::kBarClose] = 8610;
            row[kavo::kBarChange] = 5;
            row[kavo::kBarVolume] = 1200;
        }
        pending = true;
        kavo::BarPageContext context;
        context.bars = &bars;
        context.seeding = {&slot_bars, &slot_of_minute, kToday, &pending};
        return context;
    }

    // What holds after any parse that succeeded.
    void check() const { KAVO_FUZZ_REQUIRE(bars.count >= 2 && bars.count <= kavo::kBarCapacity); }
};

}  // namespace kavo_fuzz
