#pragma once
// The members of the catalogue, one row a code: which of the catalogue's procedures composes its
// token and what it hands its dialog. Layouts and texts are the codec's and the renderer's.

#include "strategy/program/strategy_program.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavo {

enum class Composer : uint8_t {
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
    Own,            // the member's own procedure composes its token
};

class CatalogueCall;
struct CatalogueMember;
// Nothing when cancelled or refused (the refusal told through the call).
using ComposeFn = std::optional<Token> (*)(CatalogueCall& call, const CatalogueMember& member);

// A parameter of the indicator dialog: its default and label, as the preset's slot writes them.
struct IndicatorSlot {
    const char16_t* slot;  // eight characters: two-digit default, six-character label
    bool limited = false;  // held to the member's limit
};

struct CatalogueMember {
    int code;
    Composer composer;
    char16_t kind = u'a';  // the periods offered: "a" minutes, "d" 日, "m" 日 週 月
    const char16_t* title = nullptr;
    std::array<IndicatorSlot, 4> params{};
    int param_count = 0;
    int limit = 0;
    const char16_t* limit_message = nullptr;
    bool offers_names = true;
    bool ema = false;    // the dialog offers its "EMA" box
    bool mixed = false;  // several parameters sorted by one loop
    ComposeFn compose = nullptr;  // Own
    int variant = 0;              // which of its procedure's forms an Own member takes
};

// A row of a member's own procedure: the form it takes and the title its dialog shows.
CatalogueMember composed_member(int code, ComposeFn compose, int variant = 0, const char16_t* title = nullptr);
// A row of the indicator dialog with one parameter held to `limit`.
CatalogueMember indicator_member(int code, char16_t kind, const char16_t* title, const char16_t* slot, int limit,
                                 const char16_t* limit_message, bool offers_names = true, bool ema = false);

// The members of the codes from 100 on, each range in a file of its own.
void add_statement_members(std::vector<CatalogueMember>& t);   // 100-149
void add_range_members(std::vector<CatalogueMember>& t);       // 150-186, 188
void add_array_members(std::vector<CatalogueMember>& t);       // 187, 189-209
void add_object_members(std::vector<CatalogueMember>& t);      // 210-232
void add_state_members(std::vector<CatalogueMember>& t);       // 233-253
void add_action_members(std::vector<CatalogueMember>& t);      // 254-282
void add_parameter_members(std::vector<CatalogueMember>& t);   // 300-326

// Nothing for a code without a member.
const CatalogueMember* catalogue_member(int code);

}  // namespace kavo
