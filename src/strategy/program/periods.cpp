/*
 * Checks the period table while compiling and looks up its texts at run time. The static_asserts
 * stop the build when an edited row breaks the table's order, its texts or its file numbers. The
 * two functions at the end take the text column as a pointer to member, so the same loop serves
 * caption, box_text and long_text.
 */
#include "strategy/program/periods.h"

#include <string_view>

namespace kavo {

namespace {

constexpr std::u16string_view periods_view(const char16_t* text) { return text; }

// "5分" for 5 minutes.
constexpr bool names_minutes(std::u16string_view caption, int minutes) {
    if (!caption.ends_with(u"分")) return false;
    caption.remove_suffix(1);
    int read = 0;
    for (char16_t c : caption) {
        if (c < u'0' || c > u'9') return false;
        read = read * 10 + (c - u'0');
    }
    // "05分" reads as 5 but is refused for its leading zero, and a bare "分" for having no digits.
    return !caption.empty() && caption.front() != u'0' && read == minutes;
}

constexpr bool periods_hold_together() {
    for (size_t i = 0; i < kPeriods.size(); ++i) {
        const Period& p = kPeriods[i];
        const std::u16string_view caption = periods_view(p.caption);
        const std::u16string_view box = periods_view(p.box_text);
        const std::u16string_view long_text = periods_view(p.long_text);
        // period_of_window takes row window - 1 without comparing, so a row out of place would
        // answer for another period.
        if (p.letter != u'A' + i || p.window != int(i) + 1) return false;
        if (!box.starts_with(caption) || box.substr(caption.size()) != u"線") return false;
        const bool minute = i >= kDayWeekMonth.size();
        if (minute != (p.minutes > 0)) return false;
        if (!minute && long_text != box) return false;
        if (minute) {
            if (!names_minutes(caption, p.minutes)) return false;
            if (!long_text.starts_with(caption) || long_text.substr(caption.size()) != u"鐘線") return false;
            if (i > kDayWeekMonth.size() && p.minutes <= kPeriods[i - 1].minutes) return false;
        }
    }
    return true;
}

// Minute periods 102 on in order, then the week and the month; the day is 300分's.
constexpr bool file_numbers_follow_the_periods() {
    int next = kMinutePeriods.front().file_number;
    for (const Period& p : kMinutePeriods)
        if (p.file_number != next++) return false;
    // The loop leaves next at 112, after 102 to 111 for the ten minute rows; the week must then be
    // 112 and the month 113.
    return kMinutePeriods.front().file_number == 102 && kDayWeekMonth[1].file_number == next &&
           kDayWeekMonth[2].file_number == next + 1 && kDayWeekMonth[0].file_number == kMinutePeriods.back().file_number;
}

static_assert(periods_hold_together());
static_assert(file_numbers_follow_the_periods());
static_assert(kDayWeekMonth.size() + kMinutePeriods.size() == kPeriods.size());
// The day has 111 too, so this holds only while period_of_file_number searches the minute rows
// first.
static_assert(period_of_file_number(111)->letter == u'M');

}  // namespace

// The pointer returned points into rows and lasts only as long as they do. With &Period::box_text,
// "5分線" finds the row of "D".
const Period* period_with_text(const char16_t* Period::*text, QStringView value, std::span<const Period> rows) {
    for (const Period& p : rows)
        if (value == QStringView(p.*text)) return &p;
    return nullptr;
}

QStringList period_texts(std::span<const Period> rows, const char16_t* Period::*text) {
    QStringList out;
    for (const Period& p : rows) out << QString::fromUtf16(p.*text);
    return out;
}

}  // namespace kavo
