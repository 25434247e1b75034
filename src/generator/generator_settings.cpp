#include "generator/generator_settings.h"

#include "common/basic_number.h"

#include <algorithm>
#include <array>

namespace kavo {

namespace {

struct PeriodRow {
    const char16_t* text;
    const char16_t* minutes;  // the name the dialogs give, without "線"
    QChar letter;
    int code;
};
// The periods of Cb_kind; week and month are known to the settings file alone.
const std::array<PeriodRow, 10> kPeriods{{
    {u"5分線", u"5分", u'D', 102},     {u"10分線", u"10分", u'E', 103},   {u"15分線", u"15分", u'F', 104},
    {u"20分線", u"20分", u'G', 105},   {u"30分線", u"30分", u'H', 106},   {u"60分線", u"60分", u'I', 107},
    {u"90分線", u"90分", u'J', 108},   {u"120分線", u"120分", u'K', 109}, {u"150分線", u"150分", u'L', 110},
    {u"300分線", u"300分", u'M', 111},
}};
constexpr const char16_t* kWeek = u"週線";
constexpr const char16_t* kMonth = u"月線";

QStringList texts(std::initializer_list<const char16_t*> list) {
    QStringList out;
    for (const char16_t* t : list) out << QString::fromUtf16(t);
    return out;
}

void set_sounds(GeneratorSettings& s, const QString& sound) {
    for (SideSettings* side : {&s.long_side, &s.short_side}) {
        side->entry.sound_file = sound;
        side->add_on.sound_file = sound;
        side->exit.sound_file = sound;
    }
}

}  // namespace

GeneratorSettings loaded_generator_settings(const QString& default_sound) {
    GeneratorSettings s;
    s.long_side.entry.mark = QStringLiteral("▲");
    s.long_side.add_on.mark = QStringLiteral("△");
    s.short_side.entry.mark = QStringLiteral("▼");
    s.short_side.add_on.mark = QStringLiteral("▽");
    set_sounds(s, default_sound);
    return s;
}

GeneratorSettings new_file_generator_settings(const QString& default_sound) {
    GeneratorSettings s = loaded_generator_settings(default_sound);
    s.general.system_route = true;
    return s;
}

QStringList generator_period_list() {
    QStringList out;
    for (const PeriodRow& p : kPeriods) out << QString::fromUtf16(p.text);
    return out;
}

QStringList generator_product_list() { return texts({u"TX 台指期", u"TE 電子期", u"TF 金融期", u"MTX 小台指期"}); }

QStringList variable_list() {
    QStringList out;
    for (char16_t c = u'a'; c <= u'z'; ++c) out << QStringLiteral("V") + QChar(c);
    return out;
}

QStringList reference_price_list() { return texts({u"開盤價", u"收盤價", u"最高價", u"最低價"}) + variable_list(); }

QStringList mark_list() {
    return texts({u"多", u"空", u"利", u"損", u"↑", u"↓", u"▲", u"▼", u"△", u"▽", u"※", u"◎"});
}

QStringList scope_list() { return texts({u"任一筆單", u"平均成本"}); }

QStringList generator_time_list() {
    QStringList out;
    for (int h = 800; h <= 1300; h += 100) {
        for (int m = 0; m <= 55; m += 5) {
            const int t = h + m;
            if (t >= 850 && t <= 1345) out << QString::number(t);
        }
    }
    return out;
}

QStringList sound_file_list(const DriveMapper& drives, const QString& base_folder) {
    const Result<QStringList> names = drives.list_files(base_folder + QStringLiteral("\\wav"), QStringLiteral("*.wav"));
    return names ? *names : QStringList{};
}

bool passes_quantity_check(const QString& text) { return reads_as_number(text); }

bool passes_points_check(const QString& text) { return text.startsWith(u'V') || reads_as_number(text); }

QChar minute_period_letter(const QString& period_name) {
    for (const PeriodRow& p : kPeriods) {
        if (period_name == QString::fromUtf16(p.minutes)) return p.letter;
    }
    return u'D';
}

QChar period_letter_of(const QString& period_text) {
    for (const PeriodRow& p : kPeriods) {
        if (period_text == QString::fromUtf16(p.text)) return p.letter;
    }
    return u'D';
}

QString period_code_of(const QString& period_text) {
    for (const PeriodRow& p : kPeriods) {
        if (period_text == QString::fromUtf16(p.text)) return QString::number(p.code);
    }
    // A week or month file opened keeps its code when it is saved again.
    if (period_text == QString::fromUtf16(kWeek)) return QStringLiteral("112");
    if (period_text == QString::fromUtf16(kMonth)) return QStringLiteral("113");
    return QStringLiteral("102");
}

std::optional<QString> period_text_of_code(int code) {
    for (const PeriodRow& p : kPeriods) {
        if (p.code == code) return QString::fromUtf16(p.text);
    }
    if (code == 112) return QString::fromUtf16(kWeek);
    if (code == 113) return QString::fromUtf16(kMonth);
    return std::nullopt;
}

}  // namespace kavo
