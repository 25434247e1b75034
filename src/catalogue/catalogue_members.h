#pragma once
// The members of the catalogue, one row a code: which of the catalogue's procedures composes its
// token and what it hands its dialog. Layouts and texts are the codec's and the renderer's.

#include <array>
#include <cstdint>

namespace kavo {

enum class MemberFamily : uint8_t {
    Word,           // the code alone: operators, control and truth words
    LineJump,       // Goto
    ChartMark,      // Show
    Number,         // a number literal
    OneVariable,    // Int, Abs
    Round,
    Print,
    Extremes,       // Max, Min
    Series,         // a bar series
    Institutional,  // 法人區間買賣
    Indicator,      // the indicator dialog's codes
    StopAndReverse, // SAR
    Nothing,        // 股票代號: a button that inserts nothing
};

// A parameter of the indicator dialog: its default and label, as the preset's slot writes them.
struct IndicatorSlot {
    const char16_t* slot;  // eight characters: two-digit default, six-character label
    bool limited = false;  // held to the member's limit
};

struct CatalogueMember {
    int code;
    MemberFamily family;
    char16_t kind = u'a';  // the periods offered: "a" minutes, "d" 日, "m" 日 週 月
    const char16_t* title = nullptr;
    std::array<IndicatorSlot, 4> params{};
    int param_count = 0;
    int limit = 0;
    const char16_t* limit_message = nullptr;
    bool offers_names = true;
    bool ema = false;    // the dialog offers its "EMA" box
    bool mixed = false;  // several parameters sorted by one loop
};

// Nothing for a code without a member.
const CatalogueMember* catalogue_member(int code);

}  // namespace kavo
