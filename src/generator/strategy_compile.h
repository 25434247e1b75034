#pragma once
// 編譯策略: the generator's settings and its seven condition grids become the lines of one
// strategy program, section by section in a fixed order. Every line is built through the payload
// codec; the section builder's pieces (the bar latch, the replay branch, the exits) also serve
// the day-trade sniper's compile.

#include "common/result.h"
#include "generator/generator_settings.h"
#include "strategy/program/strategy_program.h"

#include <QList>
#include <array>

namespace kavo {

inline constexpr int kGeneratorGridCount = 7;
// The grids by their role; the index is the grid control's.
enum GeneratorGrid : int {
    LongEntryGrid = 0,   // 多單建倉
    LongAddOnGrid = 1,   // 多單加碼
    LongExitGrid = 2,    // 多單平倉
    ShortEntryGrid = 3,  // 空單建倉
    ShortAddOnGrid = 4,  // 空單加碼
    ShortExitGrid = 5,   // 空單平倉
    PrefixGrid = 6,      // 前置程式
};
using GeneratorGridLines = std::array<QList<TokenLine>, kGeneratorGridCount>;
// The grid's frame caption, which also names it in the compile's messages.
inline constexpr std::array<const char16_t*, kGeneratorGridCount> kGeneratorGridCaptions = {
    u"多單建倉", u"多單加碼", u"多單平倉", u"空單建倉", u"空單加碼", u"空單平倉", u"前置程式"};

inline constexpr const char16_t* kNoEntryMessage = u"無進場策略，為無效的策略!!";
inline constexpr int kMaxCompiledLines = 2000;

// The lines of the program, or why there are none: no entry grid holds a row, a reference price
// that names no price and no variable (fewer than two characters), more than 2000 lines, a grid
// whose blocks nest deeper than the runner goes. The error's text is the message to show.
Result<QList<TokenLine>> compile_strategy(const GeneratorSettings& settings, const GeneratorGridLines& grids);

}  // namespace kavo
