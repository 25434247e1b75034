#pragma once
// The scenario of one practice session or examination question, the practice settings dialog's
// boxes without their widgets, and the filling from an exam question.

#include "common/result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace kavo {

// Empty and 0 at program start; the dialog's design values are SettingsBoxes' defaults.
struct PracticeSettings {
    QString practice_date;  // the letter form ("A10801", "B00801"); empty: no scenario chosen
    QString practice_time;  // hhmm, four digits
    QString practice_prod;  // lower case, "tx5"
    int32_t practice_pre_bars = 0;
    int32_t practice_trade_bars = 0;
    bool practice_hide_dates = false;
    bool practice_random_date = false;
    bool practice_think_on = false;
    int16_t practice_think_secs = 0;
    bool practice_end_on = false;
    QString practice_end_time;  // hhmm
    bool practice_strategy_allowed = false;
    bool practice_max_on = false;
    int16_t practice_max_lots = 0;
    bool practice_fee_on = false;
    int16_t practice_fee_points = 0;  // 0 whenever the fee is off
    QString practice_prod_name;       // "台指期五分線"

    bool operator==(const PracticeSettings&) const = default;
};

inline constexpr const char16_t* kPracticeProductEntry = u"TX5 台指期五分線";
inline constexpr const char16_t* kRandomDateMark = u"隨機";

inline constexpr const char16_t* kBadDateMessage = u"日期格式錯誤!!";
inline constexpr const char16_t* kFutureDateMessage = u"日期請勿超過今天!!";
inline constexpr const char16_t* kBadTimeMessage = u"時間格式錯誤!!";
inline constexpr const char16_t* kBadBoxMessage = u"資料有誤，請再詳細檢查!!";

// The dialog's boxes as typed, with their design values.
struct SettingsBoxes {
    bool random_date = false;  // Chk_rnd
    QString day = QStringLiteral("1010801");
    QString time = QStringLiteral("0850");
    QString product = QString::fromUtf16(kPracticeProductEntry);
    QString pre_bars = QStringLiteral("600");
    QString trade_bars = QStringLiteral("60");
    bool max_on = false;
    QString max_lots = QStringLiteral("1");
    bool hide_dates = false;
    bool fee_on = false;
    QString fee_points = QStringLiteral("2");
    bool think_on = false;
    QString think_secs = QStringLiteral("180");
    bool end_on = false;
    QString end_time = QStringLiteral("1345");
    bool strategy_allowed = false;

    bool operator==(const SettingsBoxes&) const = default;
};

// Where the focus goes back after a refusal.
enum class SettingsBox : uint8_t { Day, Time, PreBars, TradeBars, ThinkSecs, EndTime, MaxLots, FeePoints };

struct BoxRefusal {
    SettingsBox box;
    QString message;
    bool operator==(const BoxRefusal&) const = default;
};

// Three fractions in [0, 1) for the random date; tests hand in their own.
using Fractions = std::function<double()>;
// Seeded from the clock.
Fractions clock_fractions();

// A ROC date text of a date number (1010801 -> "A10801", 1100801 -> "B00801", 990801 -> "990801");
// nothing for a number that is no day.
std::optional<QString> letter_form(int roc_date);

// Opening: with `kept` the boxes show `settings`; without, the settings are emptied and the boxes
// keep their design values.
SettingsBoxes open_settings_boxes(PracticeSettings& settings, bool kept);

// Leaving T_day and T_tme. Today itself is refused: a scenario needs the bars after its start.
std::optional<BoxRefusal> check_day_box(const QString& day, const QDate& today);
std::optional<BoxRefusal> check_time_box(const QString& time);

// A scenario start drawn at random: a weekday before today, as the letterless date text
// ("1050302"). The caller sets practice_random_date and applies the letter form.
QString draw_random_date(const QDate& today, const Fractions& fractions);

// 確定: the boxes taken into a scratch record. Either every box converts and the record comes back
// whole, or the first box that does not is named and nothing of it is kept.
struct TakenSettings {
    std::optional<PracticeSettings> settings;
    std::optional<BoxRefusal> refusal;
};
TakenSettings take_settings_boxes(const SettingsBoxes& boxes, const QDate& today, const Fractions& fractions);

// The control panel's L_con lines: the active limits in their order, one a line.
QStringList practice_limit_lines(const PracticeSettings& settings);

// One question of a test, its twelve fields in the order the server pages keep them; the pages'
// keys are seq, stdte, sttme, prod, prek, trdk, maxq, hidek, pertrd, think, endtme and prgexe.
struct ExamQuestion {
    QString seq;
    QString start_date;  // a ROC date text, or "隨機"
    QString start_time;
    QString product;     // "TX5 台指期五分線"
    QString pre_bars;    // the bars shown before trading starts
    QString trade_bars;
    QString max_lots;    // "0": no limit
    QString hide_dates;  // "0": dates shown
    QString fee_points;  // "0": no fee
    QString think_secs;  // "0": no countdown
    QString end_time;    // "9999": no fixed end
    QString strategy_allowed;  // "0": no strategies
};

// The settings a question runs with; a field that does not convert refuses the whole question.
Result<PracticeSettings> settings_from_question(const ExamQuestion& question, const QDate& today,
                                                const Fractions& fractions);

}  // namespace kavo
