/*
 * Works out, per session and period, where the first five-minute bar of each period bar ends and
 * where the period bar itself ends. The constructor steps from the session's first bar end and
 * from its open up to the close, bridging the break, then turns both lists into tables indexed by
 * time. The int overloads read those tables; the text overloads scan the lists. BoundaryCache
 * builds a session on its first request.
 */
#include "marketdata/period_boundaries.h"

#include "common/basic_number.h"

#include <memory>

namespace kavo {

namespace {

constexpr int kTimeSlots = 10000;  // every four-digit text

// Steps can run past midnight as 2400 and up, but are stored as clock times: 2530 becomes 130.
int16_t written(int t) { return int16_t(t >= 2400 ? t - 2400 : t); }

QString text_of(int16_t time) {
    return time == kNoTime ? QStringLiteral("XXXX") : QStringLiteral("%1").arg(time, 4, 10, QLatin1Char('0'));
}

int step_of(const PeriodSteps& steps, int period, int session_index, bool first_list) {
    if (period == kLastPeriod && session_index == 5) return 700;
    if (period == kLastPeriod && session_index == 10) return first_list ? 735 : 730;
    return steps[period];
}

}  // namespace

// length is itself hhmm, so an hour must be 100: 845 + 100 gives 945, while 845 + 60 gives 905.
// 855 + 10 is 865 and carries to 905.
int add_carried(int hhmm, int length) {
    int t = hhmm + length;
    while (t % 100 >= 60) t += 40;  // 60 minutes become one hour
    return t;
}

PeriodBoundaries::PeriodBoundaries(const SessionRow& row, const PeriodSteps& steps, int session_index)
    : session_index_(session_index) {
    const int f = row.first_bar_end, o = row.session_open, c = row.session_close, b = row.break_start;
    const int s = row.has_second_session, f2 = row.second_first_bar_end, o2 = row.second_open;
    for (int p = kFirstPeriod; p <= kLastPeriod; ++p) {
        Lists& lists = lists_[p];
        lists.first.assign(1, 0);
        lists.end.assign(1, 0);

        const int first_step = step_of(steps, p, session_index, true);
        lists.first.push_back(int16_t(f));
        for (int t = f, prev = -1; t < c;) {
            t = add_carried(t, first_step);
            // With a break at 1200 and f2 at 1305, a step from 1155 to 1215 lands on 1305 instead.
            if (s > 0 && prev <= b && b < t && t <= f2) t = f2;
            if (t > c) break;
            lists.first.push_back(written(t));
            prev = t;
        }

        const int end_step = step_of(steps, p, session_index, false);
        for (int t = o, prev = -1; t < c;) {
            t = add_carried(t, end_step);
            int shown = t;
            if (s > 0 && prev <= b && b < t && t <= o2) {
                t = o2;
                // The bar that meets the break is listed as ending 1345, while counting resumes
                // from the second open.
                shown = 1345;
            }
            // The last bar may be short: a step of 200 from 1245 gives 1445, which a close of 1345
            // cuts to 1345.
            if (t > c) t = shown = c;
            lists.end.push_back(written(shown));
            prev = t;
        }
        while (int(lists.first.size()) <= kBoundaryRows) lists.first.push_back(kNoTime);
        while (int(lists.end.size()) <= kBoundaryRows) lists.end.push_back(kNoTime);
        lists.first.resize(kBoundaryRows + 1);
        lists.end.resize(kBoundaryRows + 1);

        // The folding questions for every four-digit time, answered once.
        lists.first_bar.assign(kTimeSlots, false);
        for (int k = 1; k <= kBoundaryRows && lists.first[k] != kNoTime; ++k) lists.first_bar[lists.first[k]] = true;

        lists.end_of.resize(kTimeSlots);
        std::vector<bool> decided(kTimeSlots, false);
        for (int t = 0; t < kTimeSlots; ++t) lists.end_of[t] = int16_t(t);
        // The scan stops at the first row equal to the time, or between two rows that enclose it.
        for (int k = 1; k <= kBoundaryRows && lists.end[k] != kNoTime; ++k) {
            const int e = lists.end[k];
            if (!decided[e]) decided[e] = true;
            if (k >= 2) {
                // Ends 900 and 915 send 901 to 914 to 915. Where the list wraps past midnight the
                // range is empty and nothing is assigned.
                for (int t = lists.end[k - 1] + 1; t < e; ++t) {
                    if (decided[t]) continue;
                    decided[t] = true;
                    lists.end_of[t] = int16_t(e);
                }
            }
        }
    }
}

QString PeriodBoundaries::first_bar_text(int period, int row) const { return text_of(lists_[period].first[row]); }

QString PeriodBoundaries::end_text(int period, int row) const { return text_of(lists_[period].end[row]); }

bool PeriodBoundaries::is_first_bar(int period, const QString& time_text) const {
    const auto& first = lists_[period].first;
    for (int k = 1; k <= kBoundaryRows && first[k] != kNoTime; ++k) {
        if (text_of(first[k]) == time_text) return true;
    }
    return false;
}

QString PeriodBoundaries::period_end(int period, const QString& time_text) const {
    const auto& end = lists_[period].end;
    for (int k = 1; k <= kBoundaryRows && end[k] != kNoTime; ++k) {
        const QString e = text_of(end[k]);
        if (e == time_text) return time_text;
        // With four characters on each side, text order is time order.
        if (k >= 2 && text_of(end[k - 1]) < time_text && time_text < e) return e;
    }
    return time_text;
}

const PeriodBoundaries& BoundaryCache::get(int session_index) {
    // session_index must be 0 to 30, the slots of built_.
    auto& slot = built_[session_index];
    if (!slot) slot = std::make_unique<PeriodBoundaries>(sessions_[session_index], steps_, session_index);
    return *slot;
}

}  // namespace kavo
