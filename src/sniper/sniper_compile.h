#pragma once
// The day-trade program: one direction's entry and exit sections, from the sniper's settings and
// its two condition lists, on the generator's section builder.

#include "common/result.h"
#include "sniper/sniper_settings.h"
#include "strategy/program/strategy_program.h"

#include <QList>

namespace kavo {

inline constexpr const char16_t* kSniperProgramFile = u"qtrd.rda";
inline constexpr const char16_t* kSniperReadyMessage = u"當沖策略已待命!";
inline constexpr const char16_t* kSniperCompileFailed = u"策略編譯失敗!!";
// The title of a day-trade program whose settings were never saved under one.
inline constexpr const char16_t* kSniperDefaultTitle = u"WLN程式交易策略平台";

// The program's lines: a long program when 操作多單 is ticked, a short one otherwise. Refused
// (kind InvalidArgument) without an entry row with "無進場策略，為無效的策略!!"; any other fault is
// the builder's.
Result<QList<TokenLine>> compile_day_trade(const SniperSettings& settings, const QList<TokenLine>& entry_rows,
                                           const QList<TokenLine>& exit_rows);

}  // namespace kavo
