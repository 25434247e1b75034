#pragma once
// The generator's settings: every control of its window that the compile and the settings file
// read, as plain values, with their lists, their defaults and the checks made when a box is left.
// The window shows one GeneratorSettings and writes every change back into it.

#include "platform/virtual_drive.h"
#include "strategy/program/periods.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavo {

inline constexpr const char16_t* kGeneratorLoadedCaption = u"策略產生器 - [未命名]";
inline constexpr const char16_t* kGeneratorNewCaption = u"KAVO策略產生器 - [未命名]";
inline constexpr const char16_t* kGeneratorFileCaption = u"KAVO策略產生器 - [";
inline constexpr const char16_t* kNotANumberMessage = u"此欄位必須是數字!!";
inline constexpr const char16_t* kDiscardQuestion = u"是否放棄目前資料?";
inline constexpr const char16_t* kAttentionCaption = u"注意";
// What T_mobil shows until the user types a number of their own.
inline constexpr const char16_t* kSampleMobile = u"0912345678";

// Cb_kind, Cb_prod, Opt_ord, T_cmd, Chk_price, Chk_msg, T_mobil.
struct GeneralSettings {
    QString period = QString::fromUtf16(kMinutePeriods.front().box_text);
    QString product = QStringLiteral("TX 台指期");
    bool system_route = false;  // Opt_ord(0) "WLN系統下單"; else Opt_ord(1) "透過下單機下單"
    QString command_file = QStringLiteral("c:\\cmd.txt");
    bool market_price = true;  // stored only
    bool sms = false;
    QString mobile = QString::fromUtf16(kSampleMobile);
    bool operator==(const GeneralSettings&) const = default;
};

// One entry or add-on part of a side's frame.
struct OpeningSettings {
    QString lots = QStringLiteral("1");      // T_qty(0) entry, T_qty(1) add-on
    QString max_lots = QStringLiteral("1");  // add-on: T_qty(2)
    bool from_opposite = true;               // entry: Chk_1(0) / Chk_0(0)
    bool time_window = false;
    QString window_from = QStringLiteral("850");
    QString window_to = QStringLiteral("1345");
    bool limit = false;
    QString limit_variable = QStringLiteral("Va");
    QString reference_price = QStringLiteral("開盤價");
    QString mark;
    bool sound = false;
    QString sound_file;
    bool operator==(const OpeningSettings&) const = default;
};

// A side's exit frame.
struct ExitSettings {
    bool stop_loss = false;
    QString stop_loss_scope = QStringLiteral("任一筆單");
    QString stop_loss_points = QStringLiteral("30");
    bool take_profit = false;
    QString take_profit_scope = QStringLiteral("任一筆單");
    QString take_profit_points = QStringLiteral("30");
    bool trailing = false;
    QString trailing_points = QStringLiteral("30");
    bool end_of_day = false;
    QString end_of_day_time = QStringLiteral("1345");
    QString reference_price = QStringLiteral("開盤價");
    QString mark = QStringLiteral("◎");
    bool sound = false;
    QString sound_file;
    bool operator==(const ExitSettings&) const = default;
};

enum class Side { Long, Short };

struct SideSettings {
    OpeningSettings entry;
    OpeningSettings add_on;
    ExitSettings exit;
    bool operator==(const SideSettings&) const = default;
};

struct GeneratorSettings {
    GeneralSettings general;
    SideSettings long_side;
    SideSettings short_side;
    const SideSettings& side(Side s) const { return s == Side::Long ? long_side : short_side; }
    SideSettings& side(Side s) { return s == Side::Long ? long_side : short_side; }
    bool operator==(const GeneratorSettings&) const = default;
};

// The window's values when it loads, and after 開新檔案, which differs only in selecting the
// system route. Every sound list shows the default sound.
GeneratorSettings loaded_generator_settings(const QString& default_sound);
GeneratorSettings new_file_generator_settings(const QString& default_sound);

// The lists, filled once when the window loads.
QStringList generator_period_list();     // "5分線" .. "300分線"
QStringList generator_product_list();    // "TX 台指期" ..
QStringList reference_price_list();      // the four prices, then "Va" .. "Vz"
QStringList mark_list();                 // "多" .. "◎"
QStringList variable_list();             // "Va" .. "Vz"
QStringList scope_list();                // "任一筆單", "平均成本"
QStringList generator_time_list();       // "850" .. "1345" every five minutes
// The *.wav names of the install folder's wav folder, sorted ignoring case; none without it.
QStringList sound_file_list(const DriveMapper& drives, const QString& base_folder);

// The boxes' checks when they lose the focus: a quantity must read as a number; exit points may
// also be a variable, any text that begins with "V".
bool passes_quantity_check(const QString& text);
bool passes_points_check(const QString& text);

// The program's period letter P of a Cb_kind text ("15分線" F); any other text D.
QChar period_letter_of(const QString& period_text);
// The file number written as a file's first item: "5分線" "102" .. "300分線" "111"; "102" for a
// text the list does not hold.
QString period_file_number_of(const QString& period_text);
// The Cb_kind text a stored number selects: 102..111 their entries, 112 "週線" and 113 "月線"
// (which the list does not hold); nothing for any other number.
std::optional<QString> period_text_of_file_number(int number);

}  // namespace kavo
