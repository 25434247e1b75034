#pragma once
// The quote intake: the three field texts a quote program (or the broker library) fills — the
// last price, the day's cumulative volume and the quote time — read every 50 ms and folded into
// today's five-minute slot bars. This is the logic of the hidden intake window: which item each
// field links to for each source, how each source's texts are read, and the fold with its jump
// filter. The window itself (links, timer, clock) sits in the application layer.

#include "common/result.h"
#include "marketdata/slot_bars.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>

namespace kavo {

inline constexpr int kIntakeTickMs = 50;
inline constexpr int kCustomDdeSource = 12;

// The near-month futures contract: the current month until its third Wednesday, then the next.
struct ContractMonth {
    int year = 0;          // the contract's year
    int month = 1;         // 1 to 12 (contract_month)
    QChar letter = u'A';   // A for January ... L for December
    QChar year_digit = u'0';  // the last digit of the year
};
ContractMonth near_month_contract(const QDate& today);

enum IntakeField : int { kPriceField = 0, kVolumeField = 1, kTimeField = 2 };
inline constexpr int kIntakeFieldCount = 3;

// How a field follows its item: pushed at every change, filled only when the intake asks, or
// not linked (the time field then takes the local clock).
enum class LinkMode : uint8_t { None, Automatic, Manual };

struct FieldLink {
    QString topic;  // "service|topic"
    QString item;
    LinkMode mode = LinkMode::None;
};
using IntakeLinks = std::array<FieldLink, kIntakeFieldCount>;

// The user-defined source's rows dde1 (topic) and dde2 to dde4 (price, volume, time items).
struct CustomDdeSource {
    QString topic;
    std::array<QString, kIntakeFieldCount> items;
};

// The links of a source for a product. Sources 0 to 11 link only TX, TE, TF and MTX; source 7
// (the broker library) and the non-intake sources link nothing.
IntakeLinks intake_links(int source, const QString& product, const ContractMonth& contract,
                         const CustomDdeSource& custom = {});

// Whether a tick asks the time field afresh (sources 0, 1, 3, 8, 10, and 12 with a time item);
// where not, and the source is not 7, the tick writes the local clock into it as hhmmss.
bool requests_time(int source, const CustomDdeSource& custom = {});

// The intake's state between ticks, created at 0 each time the window opens.
struct IntakeState {
    float last_volume = 0;
    float last_price = 0;
    float rejected_price = 0;
};

// Steps 5 to 7 of one tick on the three texts: reads price and volume, the quote time (which
// sets current_slot whether or not a quote is folded) and folds a moved quote into its slot.
// Fails when a text cannot be read as the source reads it; the intake then closes, and what
// was written before stays.
Status fold_quote(int source, const std::array<QString, kIntakeFieldCount>& fields, IntakeState& state,
                  SlotBarTable& bars, const SlotOfMinuteTable& slot_of_minute);

}  // namespace kavo
