#pragma once
// The block through which a caller and a parameter dialog talk: the caller sets what the dialog
// reads, shows it, and reads what it wrote. The main window owns the one block and hands it by
// reference; a member keeps its value until the next writer, so callers set every member their
// dialog reads before each show.

#include <QString>
#include <any>
#include <array>
#include <cstdint>

namespace kavo {

enum class DialogId : uint8_t;

inline constexpr int kDialogParamCount = 21;

struct DialogExchange {
    QString title;   // dialog_title
    QString preset;  // dialog_preset
    QString value1;  // the first result; emptied by every dialog while it loads
    QString value2;
    QString value3;
    QString value4;
    std::array<QString, kDialogParamCount> params;  // dialog_params(0) to (20)
    int16_t ema_mode = 0;  // -1: the indicator dialog offers its "EMA" box
    // What the last dialog closed by OK showed, in its model's own terms.
    struct Entries {
        DialogId dialog{};
        std::any state;
    } entries;
    // Set by a caller that refused what was answered: the next load shows that dialog's entries
    // instead of its defaults, so that they can be corrected. Every load clears it.
    bool reopen = false;
};

// A member of the block, as the dialog table names where an answer goes.
struct ExchangeSlot {
    enum class Member : uint8_t { none, preset, value1, value2, value3, value4, param };
    Member member = Member::none;
    int8_t index = 0;  // of dialog_params
};

namespace slot {
inline constexpr ExchangeSlot none{};
inline constexpr ExchangeSlot preset{ExchangeSlot::Member::preset, 0};
inline constexpr ExchangeSlot value1{ExchangeSlot::Member::value1, 0};
inline constexpr ExchangeSlot value2{ExchangeSlot::Member::value2, 0};
inline constexpr ExchangeSlot value3{ExchangeSlot::Member::value3, 0};
inline constexpr ExchangeSlot value4{ExchangeSlot::Member::value4, 0};
constexpr ExchangeSlot param(int i) { return {ExchangeSlot::Member::param, int8_t(i)}; }
}  // namespace slot

// The member a slot names; nothing for slot::none.
QString* exchange_member(DialogExchange& block, ExchangeSlot at);

}  // namespace kavo
