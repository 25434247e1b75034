#pragma once
// The day-trade sniper's settings: every control of its window that the compile and the settings
// file read, as plain values, with their lists and defaults. The window shows one SniperSettings
// and writes every change back into it.

#include "strategy/program/periods.h"

#include <QString>
#include <QStringList>

namespace kavo {

inline constexpr const char16_t* kSniperCaption = u"當沖狙擊手";
inline constexpr const char16_t* kSniperScope = u"任一筆單";

struct SniperSettings {
    QString period = QString::fromUtf16(kMinutePeriods.front().box_text);  // Cb_kind
    QString product = QStringLiteral("TX 台指期");
    bool system_route = true;  // Opt_ord(0) "WLN系統下單"; else Opt_ord(1) "透過下單機下單"
    QString command_file = QStringLiteral("c:\\cmd.txt");
    bool sms = false;
    QString mobile;               // the sample number at load
    bool short_side = true;       // Chk_op(0) "操作空單"
    bool long_side = false;       // Chk_op(1) "操作多單": a long program when ticked
    QString lots = QStringLiteral("1");
    bool entry_sound = false;
    QString entry_sound_file;
    bool stop_loss = false;
    QString stop_loss_scope = QString::fromUtf16(kSniperScope);
    QString stop_loss_points = QStringLiteral("20");
    bool take_profit = false;
    QString take_profit_scope = QString::fromUtf16(kSniperScope);
    QString take_profit_points = QStringLiteral("20");
    bool trailing = false;
    QString trailing_points = QStringLiteral("20");
    bool tail_exit = false;
    QString tail_exit_time = QStringLiteral("1345");
    bool exit_sound = false;
    QString exit_sound_file;
    bool operator==(const SniperSettings&) const = default;
};

// The window's values when it loads, every sound box on the first sound.
SniperSettings loaded_sniper_settings(const QString& default_sound);
// 開新檔案: the load defaults but for the direction and the two sound files, which stay.
SniperSettings new_file_sniper_settings(const SniperSettings& current);

// The scope lists hold "任一筆單" alone; the period, product, time and sound lists are the
// generator's.
QStringList sniper_scope_list();

}  // namespace kavo
