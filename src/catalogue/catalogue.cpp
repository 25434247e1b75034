/*
 * Turns a function code into a program token and its shown text by asking the user through
 * dialogs. Catalogue::compose keeps one CatalogueCall for the whole exchange and repeats it while
 * an answer is refused; each round runs the method of the member's family, then checks and renders
 * the token. Those methods share the exchange x_: they fill in titles and presets, show a dialog
 * and read the answers from the same object, so the order of these steps matters. A plain nullopt
 * means a cancel, while one from refuse() brings the dialog back.
 */
#include "catalogue/catalogue.h"

#include "catalogue/catalogue_call.h"

#include "catalogue/argument_helpers.h"
#include "catalogue/catalogue_members.h"
#include "common/basic_number.h"
#include "dialogs/dialog_encodings.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/token_payload.h"
#include "strategy/render/render_rules.h"
#include "strategy/render/token_renderer.h"

#include <QSet>
#include <algorithm>

namespace kavo {

Catalogue::Catalogue(DialogHost& dialogs, DialogExchange& exchange, Notifier& notifier, Prompter& prompter)
    : dialogs_(dialogs), exchange_(exchange), notifier_(notifier), prompter_(prompter) {}

bool Catalogue::has_member(int code) { return catalogue_member(code) != nullptr; }

namespace catalogue_checks {

// Empty when the text is no number or its value does not fit 16 bits: "0.5" gives 0, while "40000"
// gives nothing because the largest value is 32767.
std::optional<int> whole16(const QString& text) {
    const std::optional<double> v = read_number(text);
    if (!v) return std::nullopt;
    const std::optional<int16_t> w = to_int16(*v);
    if (!w) return std::nullopt;
    return int(*w);
}

QString not_a_number(const QString& answer) { return answer + QStringLiteral("不是數字!!"); }

}  // namespace catalogue_checks

namespace {

using catalogue_checks::not_a_number;
using catalogue_checks::whole16;

constexpr int kTextVariableItemBase = 300;  // what the Print dialog answers for S1$
constexpr int kTextVariableItemShift = 14;  // S1$ is item 314 of a Print token

}  // namespace

CatalogueCall::CatalogueCall(Catalogue& catalogue, const CatalogueContext& context, const QString& key_preset)
    : c_(catalogue), context_(context), x_(catalogue.exchange_), key_preset_(key_preset) {}

// The reopen mark is set only while the dialog is up, since the exchange outlives this call.
// answered_ gathers over all dialogs of a round, so one accepted dialog is enough for a later
// refusal to reopen.
bool CatalogueCall::show(DialogId id) {
    x_.reopen = reopen_;
    const bool ok = c_.dialogs_.show(id, x_);
    x_.reopen = false;
    answered_ = answered_ || ok;
    return ok;
}

// An empty answer counts as a cancel. The last answer is kept in typed_ and offered again when the
// round is repeated after a refusal.
std::optional<QString> CatalogueCall::prompt(const QString& text) {
    std::optional<QString> answer = c_.prompter_.ask(text, reopen_ ? typed_ : QString());
    if (!answer || answer->isEmpty()) return std::nullopt;
    answered_ = true;
    typed_ = *answer;
    return answer;
}

// Returns an empty token so that a family method can tell the user and leave in one statement;
// refused_ is what sets this apart from a cancel.
std::optional<Token> CatalogueCall::refuse(const QString& text) {
    c_.notifier_.message(text, QString::fromUtf16(kCatalogueCaption));
    refused_ = true;
    return std::nullopt;
}

// Both flags are needed: a refusal in a round where nothing was accepted would come back at once
// on every repeat, and the loop in Catalogue::compose would not end. They are cleared for the next
// round, while reopen_ stays set throughout it.
bool CatalogueCall::reopen_after_refusal() {
    reopen_ = refused_ && answered_;
    refused_ = answered_ = false;
    return reopen_;
}

std::optional<Token> CatalogueCall::encoded(const Result<Token>& token) {
    if (!token) return refuse(token.failure().message);
    return *token;
}

// Has already told the user when it returns false, so the caller only has to return an empty
// token.
bool CatalogueCall::carriable(const QString& text, TextPlace place) {
    // The dialogs' own check, so that one kind of fault reads alike wherever it is typed.
    const std::optional<Refusal> r = text_refusal(text, place == TextPlace::slash_piece ? TextRule::slash_joined : TextRule::token);
    if (!r) return true;
    refuse(r->message);
    return false;
}

QString CatalogueCall::user_variables() const { return user_variable_list(lines()); }

std::optional<Token> CatalogueCall::run(const CatalogueMember& m) {
    switch (m.family) {
    case MemberFamily::Word: return payload::encode_code_alone(m.code);
    case MemberFamily::LineJump: return line_jump();
    case MemberFamily::ChartMark: return chart_mark();
    case MemberFamily::Number: return number();
    case MemberFamily::OneVariable: return one_variable(m.code);
    case MemberFamily::Round: return round();
    case MemberFamily::Print: return print();
    case MemberFamily::Extremes: return extremes(m.code);
    case MemberFamily::Series: return series(m);
    case MemberFamily::Institutional: return institutional();
    case MemberFamily::Indicator:
    case MemberFamily::StopAndReverse: return indicator(m);
    case MemberFamily::Nothing: return std::nullopt;
    case MemberFamily::Composed: return m.compose(*this, m);
    }
    return std::nullopt;
}

std::optional<Token> CatalogueCall::line_jump() {
    x_.title = QStringLiteral("請輸入行號");
    x_.preset.clear();
    show(DialogId::Input1);
    // The result of show() is not looked at; an empty answer is what ends the method as a cancel.
    const QString answer = x_.value1;
    if (answer.isEmpty()) return std::nullopt;
    if (!reads_as_number(answer)) return refuse(not_a_number(answer));
    const std::optional<int> line = whole16(answer);
    // Zero and negative tens such as -10 pass the remainder test, so the range test below is
    // needed as well.
    if (!line || *line % 10 != 0) return refuse(QStringLiteral("行號必須是10的倍數!!"));
    // Rounded as the runner reads it: 0.5, -0 and 1e-400 are line 0, which no program has.
    const int last = StrategyProgram::line_number(kMaxProgramLines);
    if (*line < StrategyProgram::line_number(1) || *line > last)
        return refuse(QStringLiteral("行號必須在%1到%2之間!!").arg(StrategyProgram::line_number(1)).arg(last));
    // The payload takes the text as typed, not the rounded number that was checked.
    return encoded(payload::encode(fn::Goto, payload::LineNumber{answer}));
}

std::optional<Token> CatalogueCall::chart_mark() {
    show(DialogId::Input27);
    const QString where = x_.value1;
    // Anything but these two answers ends the call like a cancel.
    if (where != u"U" && where != u"D") return std::nullopt;
    // The default also guarantees that mark[0] exists when the token is built.
    const QString mark = x_.value3.isEmpty() ? QStringLiteral("◎") : x_.value3;
    if (!carriable(mark)) return std::nullopt;
    return encoded(payload::encode(fn::Show, ChartMark{where[0], mark[0], x_.value2}));
}

std::optional<Token> CatalogueCall::number() {
    x_.title = QStringLiteral("請輸入數值");
    x_.preset = key_preset_;
    show(DialogId::Input1);
    const QString answer = x_.value1;
    if (answer.isEmpty()) return std::nullopt;
    if (!reads_as_number(answer)) return refuse(not_a_number(answer));
    return encoded(payload::encode(fn::Number, payload::NumberLiteral{answer}));
}

std::optional<Token> CatalogueCall::one_variable(int code) {
    // value1 works both ways: it takes the declared names into the dialog and brings the chosen
    // variable back.
    x_.value1 = user_variables();
    x_.title = QStringLiteral("請選擇變數名稱");
    x_.preset = numeric_variable_list(captions());
    show(DialogId::Input2);
    const QString answer = x_.value1;
    if (answer.isEmpty()) return std::nullopt;
    // The ending "#" marks a variable declared in the program's lines; exactly one of the two
    // fields is filled, according to it.
    payload::VariableRef ref;
    (answer.endsWith(u'#') ? ref.declared : ref.number) = answer;
    return encoded(payload::encode(code, ref));
}

std::optional<Token> CatalogueCall::round() {
    x_.value1 = user_variables();
    x_.preset = numeric_variable_list(captions());
    show(DialogId::Input9);
    const QString answer = x_.value1;
    if (answer.isEmpty()) return std::nullopt;
    payload::RoundRef ref;
    ref.decimals = x_.value2;
    if (answer.endsWith(u'#')) ref.declared = answer;
    else ref.number = answer;
    return encoded(payload::encode(fn::Round, ref));
}

std::optional<Token> CatalogueCall::print() {
    x_.preset = variable_list(captions());
    show(DialogId::Input3);
    const QString answer = x_.value1;
    if (answer.isEmpty()) return std::nullopt;
    const QString text = x_.value2;
    if (!carriable(text)) return std::nullopt;
    std::optional<int> item = whole16(answer);
    if (!item) return std::nullopt;
    // Answer 300 becomes item 314 and 301 becomes 315. Lower items keep their number and are only
    // padded, so 5 is stored as "005".
    if (*item >= kTextVariableItemBase) *item += kTextVariableItemShift;
    return encoded(payload::encode(fn::Print, payload::PrintItem{QString::number(*item).rightJustified(3, u'0'), text}));
}

std::optional<Token> CatalogueCall::extremes(int code) {
    x_.value1 = user_variables();
    x_.title = code == fn::Max ? QStringLiteral("Max變數名稱") : QStringLiteral("Min變數名稱");
    x_.preset = numeric_variable_list(captions());
    show(DialogId::Input5);
    const QString answer = x_.value1;
    if (answer.isEmpty()) return std::nullopt;
    payload::VariableGroups groups;
    groups.groups = variable_list_groups(answer);
    if (!x_.params[1].isEmpty()) groups.names = hash_pieces(x_.params[1]);
    return encoded(payload::encode(code, groups));
}

std::optional<Token> CatalogueCall::series(const CatalogueMember& m) {
    const bool named = payload_family(m.code) == PayloadFamily::BarSeriesNamed;
    // A token of the other series carries no name, so none is offered.
    x_.value1 = named ? user_variables() : QString();
    x_.title = m.title ? QString::fromUtf16(m.title) : render::shown_word(m.code);
    x_.preset = QString(QChar(m.kind));
    show(DialogId::Input4);
    const QString position = x_.value1;
    if (position.isEmpty()) return std::nullopt;
    // The offset exists because position is not empty here. letter_of_period gives an empty text
    // for an unknown period, so front() relies on value2 holding a known period name.
    payload::BarHead head{offset_code_of_position(position)[0], letter_of_period(x_.value2).front()};
    if (!named) return encoded(payload::encode(m.code, payload::BarOffsetLetter{head}));
    payload::BarSeriesNamed p{head, {}};
    // An answer such as "abc#" is a declared variable used as the position: the head carries "#"
    // and the name goes separately as "abc".
    if (head.offset == u'#') p.name = position.chopped(1);
    return encoded(payload::encode(m.code, p));
}

std::optional<Token> CatalogueCall::institutional() {
    show(DialogId::Input6);
    const QString days = x_.value2;
    if (days.isEmpty()) return std::nullopt;
    if (reads_as_number(days)) {
        const std::optional<int> n = whole16(days);
        // A number too large for 16 bits gets the same message as 181, since whole16 gives nothing
        // for it.
        if (!n || *n > 180) return refuse(QStringLiteral("天數不可大於180天!!"));
    } else if (!days.startsWith(u'V')) {
        return refuse(not_a_number(days));
    }
    if (!carriable(days)) return std::nullopt;
    return encoded(payload::encode(fn::InstitutionalRange, payload::InvestorDays{x_.value1, days}));
}

// How an indicator answer is sorted.
struct SortedAnswer {
    // number holds a value only with Form::number, so it may be dereferenced only after the form
    // was checked.
    enum class Form { number, declared, variable, empty, other } form = Form::empty;
    std::optional<double> number;
    QString text;
};

// The order of the tests decides: where names are offered, "Vol#" is a declared name although it
// starts with V; where they are not, it counts as a variable. A number is recognised before
// either.
SortedAnswer sort_answer(const QString& p, bool offers_names) {
    SortedAnswer a;
    a.text = p;
    if (p.isEmpty()) return a;
    if ((a.number = read_number(p))) a.form = SortedAnswer::Form::number;
    else if (offers_names && p.endsWith(u'#')) a.form = SortedAnswer::Form::declared;
    else if (p.startsWith(u'V')) a.form = SortedAnswer::Form::variable;
    else a.form = SortedAnswer::Form::other;
    return a;
}

// Works in two passes. The first looks at the answers together to tell a cancel from a refusal and
// to check limits; the second writes each answer into its payload field and collects the declared
// names.
std::optional<Token> CatalogueCall::indicator(const CatalogueMember& m) {
    const bool sar = m.family == MemberFamily::StopAndReverse;
    x_.value1 = m.offers_names ? user_variables() : QString();
    x_.title = QString::fromUtf16(m.title);
    QString preset(QChar(m.kind));
    // The preset is the kind letter followed by each parameter's slot text; for a StopAndReverse
    // member it is the kind letter alone.
    for (int i = 0; i < m.param_count && !sar; ++i) preset += QString::fromUtf16(m.params[size_t(i)].slot);
    x_.preset = preset;
    // compose() sets this to 0 before every round, so only members with ema show the dialog with
    // -1.
    if (m.ema) x_.ema_mode = -1;
    show(sar ? DialogId::Input8 : DialogId::Input7);
    const QString position = x_.value1;
    const QString period = x_.value2;
    std::vector<SortedAnswer> answers;
    for (int i = 0; i < m.param_count; ++i) answers.push_back(sort_answer(x_.params[size_t(i)], m.offers_names));
    const bool exponential = m.ema && x_.params[4] == u"1";
    if (position.isEmpty()) return std::nullopt;
    using Form = SortedAnswer::Form;
    const auto all_of_form = [&](Form f) {
        return std::all_of(answers.begin(), answers.end(), [&](const SortedAnswer& a) { return a.form == f; });
    };
    const auto any_of_form = [&](Form f) {
        return std::any_of(answers.begin(), answers.end(), [&](const SortedAnswer& a) { return a.form == f; });
    };
    const QString limit_message = QString::fromUtf16(m.limit_message);
    const bool several = m.mixed || sar;

    // A member with a single answer is only sorted here; its limit is checked in the second pass.
    if (!several) {
        const SortedAnswer& a = answers[0];
        if (a.form == Form::empty) return std::nullopt;
        if (a.form == Form::other) return refuse(not_a_number(a.text));
    } else if (all_of_form(Form::number)) {
        if (sar) {
            const std::optional<int> bars = whole16(answers[0].text);
            // Compared in single precision, so a typed 0.50000001 rounds to 0.5 and is accepted.
            if (!bars || *bars > 50 || to_single(*answers[1].number) > 0.5f || to_single(*answers[2].number) > 1.0f)
                return refuse(limit_message);
        } else {
            for (int i = 0; i < m.param_count; ++i) {
                const std::optional<int> w = whole16(answers[size_t(i)].text);
                // Every parameter must fit 16 bits, but only those marked limited are held to the
                // member's limit.
                if (!w || (m.params[size_t(i)].limited && *w > m.limit)) return refuse(limit_message);
            }
        }
    } else if (any_of_form(Form::empty)) {
        // One empty answer cancels the whole indicator, even when another would have been refused.
        // Once a variable stands among several answers, the numbers beside it are not compared
        // with the limits; the second pass still checks their range and sign.
        return std::nullopt;
    } else if (any_of_form(Form::other)) {
        return refuse(QStringLiteral("K線數必須是數字!!"));
    }

    payload::Indicator p;
    p.head = {offset_code_of_position(position)[0], letter_of_period(period).front()};
    p.exponential = exponential;
    // Names are kept in the order of the "#" marks they belong to, the position's first. Position
    // "A#" with parameters "5" and "B#" gives offset "#", fields "5" and "#", and names "A" and
    // "B".
    QStringList names;
    if (p.head.offset == u'#') names << position.chopped(1);
    for (int i = 0; i < m.param_count; ++i) {
        const SortedAnswer& a = answers[size_t(i)];
        switch (a.form) {
        case Form::number: {
            // Only the first StopAndReverse answer is a whole number; the others are written with
            // two decimals, so 0.2 is stored as "0.20". The sign is tested here because the first
            // pass sets only upper bounds.
            if (sar && i > 0) {
                if (*a.number < 0) return refuse(limit_message);
                p.fields << format_number(to_single(*a.number), QStringLiteral("0.00"));
                break;
            }
            const std::optional<int> w = whole16(a.text);
            if (!w || (!several && *w > m.limit)) return refuse(limit_message);
            // A field of three digits holds no sign.
            if (several && *w < 0) return refuse(sar ? limit_message : QStringLiteral("參數不可為負數!!"));
            p.fields << QString::number(*w);
            break;
        }
        case Form::declared:
            p.fields << QStringLiteral("#");
            names << a.text.chopped(1);
            break;
        default: p.fields << a.text; break;
        }
    }
    if (!names.isEmpty()) p.names = names;
    const Result<Token> token = payload::encode(m.code, p);
    // A value too wide for its field is out of the member's range.
    if (!token) return refuse(limit_message);
    return *token;
}

std::optional<Composed> CatalogueCall::compose(const CatalogueMember& m) {
    // The exchange is shared between calls, so the value an earlier indicator left there must not
    // reach this round's dialog.
    x_.ema_mode = 0;
    std::optional<Token> token = run(m);
    if (!token) return std::nullopt;
    // The finished token is searched, so the character is caught whichever answer brought it in.
    if (context_.uncarried && token->contains(*context_.uncarried)) {
        refuse(forbidden_character_message(*context_.uncarried));
        return std::nullopt;
    }
    const QList<TokenLine>& declaring = lines();
    const QSet<QString> declared(declaring.isEmpty() ? QSet<QString>() : declared_variable_names(declaring));
    Token rendered = *token;
    // A token that cannot be rendered is refused like a wrong answer, so a composed result always
    // has a text to show.
    const Result<QString> text = render_token(rendered, RenderContext{captions(), &declared, &c_.notifier_});
    if (!text) {
        refuse(text.failure().message);
        return std::nullopt;
    }
    return Composed{rendered, *text};
}

// A code without a member returns before any dialog opens and before busy_ is set. busy_ then
// stays true over all the repeated rounds, not just one dialog.
std::optional<Composed> Catalogue::compose(int code, const CatalogueContext& context, const QString& key_preset) {
    const CatalogueMember* member = catalogue_member(code);
    if (!member) return std::nullopt;
    busy_ = true;
    // One object serves every round, because the typed text and the reopen state must survive from
    // a refusal to the next try.
    CatalogueCall call(*this, context, key_preset);
    std::optional<Composed> composed;
    // A refused answer is corrected where it was typed, until it composes or is cancelled.
    do {
        composed = call.compose(*member);
    } while (!composed && call.reopen_after_refusal());
    busy_ = false;
    return composed;
}

}  // namespace kavo
