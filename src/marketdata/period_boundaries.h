#pragma once
// Where the bars of each period begin and end within a session: for every period 3 to 11 the end
// time of the first five-minute bar of each period bar, and the end time of each period bar.
// Texts "hhmm" in the lists are kept as numbers; kNoTime stands for "XXXX", which sorts after
// every time as the text does.

#include "marketdata/sessions.h"

#include <QString>
#include <array>
#include <vector>

namespace kavo {

inline constexpr int kBoundaryRows = 290;
inline constexpr int16_t kNoTime = 9999;
inline constexpr int kFirstPeriod = 3;
inline constexpr int kLastPeriod = 11;

// hhmm + length in hhmm form, with 60 minutes carried into an hour.
int add_carried(int hhmm, int length);

class PeriodBoundaries {
public:
    PeriodBoundaries() = default;
    PeriodBoundaries(const SessionRow& session, const PeriodSteps& steps, int session_index);

    int session_index() const { return session_index_; }

    // Rows 1 to 290 of a period's lists, as the texts they stand for ("0850", "XXXX").
    QString first_bar_text(int period, int row) const;
    QString end_text(int period, int row) const;
    const std::vector<int16_t>& first_bar_times(int period) const { return lists_[period].first; }
    const std::vector<int16_t>& end_times(int period) const { return lists_[period].end; }

    // The questions folding asks of every bar, answered from tables made once per session.
    // `time_text` is the bar's time as a four-character text.
    bool is_first_bar(int period, const QString& time_text) const;
    QString period_end(int period, const QString& time_text) const;
    // The same for a bar time 0 to 9999 (its four-digit text).
    bool is_first_bar(int period, int time) const { return lists_[period].first_bar[time]; }
    int period_end(int period, int time) const { return lists_[period].end_of[time]; }

private:
    struct Lists {
        std::vector<int16_t> first;   // rows 1.. until kNoTime (row 0 unused)
        std::vector<int16_t> end;
        std::vector<bool> first_bar;  // by time 0 to 9999
        std::vector<int16_t> end_of;  // by time 0 to 9999
    };
    std::array<Lists, kLastPeriod + 1> lists_;
    int session_index_ = 0;
};

// Built lists of every session row, made at most once each.
class BoundaryCache {
public:
    BoundaryCache(const SessionTimes& sessions, const PeriodSteps& steps) : sessions_(sessions), steps_(steps) {}
    const PeriodBoundaries& get(int session_index);

private:
    SessionTimes sessions_;
    PeriodSteps steps_;
    std::array<std::unique_ptr<PeriodBoundaries>, 31> built_;
};

}  // namespace kavo
