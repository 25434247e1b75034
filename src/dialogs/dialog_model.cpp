/*
 * Holds the state and rules of the parameter dialogs apart from their drawing. Most dialogs are
 * described by a form table that one general model interprets; the Max and Min dialog and the
 * indicator dialog have models of their own, and a factory picks the model by id. In each, load
 * reads the caller's block, sets the starting state and then empties the results, user actions
 * change that state, and OK writes answers back and keeps the entries for a reopening. Load must
 * come first, because the other calls index what it builds.
 */
#include "dialogs/dialog_model.h"

#include "chart/pane_indicators.h"
#include "common/basic_number.h"
#include "dialogs/action_models.h"
#include "dialogs/load_array_model.h"
#include "strategy/program/payload_items.h"
#include "strategy/program/function_codes.h"

#include <algorithm>
#include <cmath>

namespace kavo {

namespace {

// A slot that names no member is skipped, so table entries may leave their targets at none.
void write(DialogExchange& block, ExchangeSlot at, const QString& text) {
    if (QString* member = exchange_member(block, at)) *member = text;
}

void write_marks(DialogExchange& block, const std::vector<Mark>& marks) {
    for (const Mark& m : marks) write(block, m.to, QString::fromUtf16(m.text));
}

QString text_of(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// Lists whose answers are codes offer only the names that have one.
int name_limit(Answer answer) {
    constexpr int kPrintNames = 36;       // 26 numeric and 10 text variables
    constexpr int kTextVariables = 10;
    switch (answer) {
    case Answer::print_code: return kPrintNames;
    case Answer::text_variable_code: return kTextVariables;
    default: return -1;
    }
}

QString heading_of(Heading heading, const DialogExchange& block, const char16_t* fixed) {
    switch (heading) {
    case Heading::none: return {};
    case Heading::fixed_yellow: return text_of(fixed);
    default: return block.title;
    }
}

}  // namespace

TableDialogModel::TableDialogModel(const DialogForm& form) : form_(form) {}

TableDialogModel::TableDialogModel(const DialogForm& form, const DialogEnvironment* environment)
    : environment_(environment), form_(form) {}

FontChoice default_sample_font() { return {QStringLiteral("新細明體"), 9, false, false}; }

// Gives -1 when no field has the name, which must not be passed on to the methods that index by
// field.
int TableDialogModel::field_index(const char* name) const {
    for (size_t i = 0; i < form_.fields.size(); ++i) {
        if (qstrcmp(form_.fields[i].name, name) == 0) return int(i);
    }
    return -1;
}

// Builds every field from its form and the block. The order matters: names are read from value1,
// preset and title before the results are emptied, and kept entries replace the defaults only once
// these are complete.
void TableDialogModel::load(DialogExchange& block) {
    declared_.clear();
    // One list of declared names serves the whole dialog, taken from the source of the first field
    // that has one. Other fields with declared names offer the same list and differ only in how
    // they mark it.
    for (const FieldForm& f : form_.fields) {
        if (f.declared == DeclaredFrom::none) continue;
        const bool from_value1 = f.declared == DeclaredFrom::value1 || f.declared == DeclaredFrom::value1_marked;
        declared_ = from_value1 ? declared_names(block.value1) : names_after_placeholder(block.preset);
        break;
    }
    heading_ = heading_of(form_.heading, block, form_.fixed_heading);

    fields_.assign(form_.fields.size(), FieldState{});
    for (size_t i = 0; i < form_.fields.size(); ++i) {
        const FieldForm& f = form_.fields[i];
        FieldState& st = fields_[i];
        if (f.kind == FieldKind::period) {
            st.items = period_items(block.preset, f.letter);
        } else {
            for (const char16_t* item : f.items) st.items << QString::fromUtf16(item);
            st.items += fixed_items(f.fixed);
            // Remembers where the names start behind the fixed items. offered and the
            // amp_handed_name answer count from here.
            st.first_name = int(st.items.size());
            QStringList names;
            if (f.names == NamesFrom::preset) names = split_list(block.preset, kNameListSeparator);
            if (f.names == NamesFrom::title) names = split_list(block.title, kNameListSeparator);
            // Cut before the declared names are added, so a limit does not remove any of those.
            if (const int limit = name_limit(f.answer); limit >= 0 && names.size() > limit) names = names.mid(0, limit);
            if (f.names_limit >= 0 && names.size() > f.names_limit) names = names.mid(0, f.names_limit);
            if (f.kind == FieldKind::file_list && environment_ && environment_->sound_files) {
                names = environment_->sound_files();
            }
            st.items += names;
            if (f.declared != DeclaredFrom::none && !declared_.isEmpty()) {
                // Set only when there are declared names. The answers treat a negative value as
                // none, and a place from here on as a declared item.
                st.first_declared = int(st.items.size());
                // A declared name abc is offered as "abc#", "_abc#" or plain "abc", depending on
                // the field's source. Answers that add the mark themselves expect the plain form.
                for (const QString& name : declared_) {
                    switch (f.declared) {
                    case DeclaredFrom::value1_marked:
                    case DeclaredFrom::placeholder_marked: st.items << marked_declared(name); break;
                    case DeclaredFrom::placeholder_bar: st.items << QStringLiteral("_") + marked_declared(name); break;
                    default: st.items << name; break;
                    }
                }
            }
        }
        if (f.kind == FieldKind::check) {
            st.checked = f.select != 0;
        } else if (f.kind == FieldKind::colour) {
            st.text = QString::number(f.colour);
        } else if (f.kind == FieldKind::font) {
            st.font = default_sample_font();
        } else if (f.kind == FieldKind::file_list || f.kind == FieldKind::play_button) {
            // Nothing is chosen at first, so opening the dialog leaves the field that a pick would
            // fill with its own text.
            st.index = -1;
        } else if (f.editable || f.kind == FieldKind::free_text) {
            st.text = text_of(f.text);
        } else if (!st.items.isEmpty()) {
            // A starting choice past the end falls back to the last item: 5 in a list of three
            // selects index 2. An empty list keeps no choice and no text.
            st.index = std::clamp(f.select, 0, int(st.items.size()) - 1);
            st.text = st.items[st.index];
        }
        st.enabled = !f.starts_disabled;
        st.visible = !(f.hidden_for_title && block.title == QString::fromUtf16(f.hidden_for_title));
        st.label = f.label_for_title && block.title == QString::fromUtf16(f.label_for_title) ? text_of(f.label_alt)
                                                                                                : text_of(f.label);
    }
    // A second pass, because ticks and choices switch other fields on or off. Done in the first
    // pass, this would be overwritten when a later field's own enabled state is set.
    for (size_t i = 0; i < form_.fields.size(); ++i) {
        if (form_.fields[i].kind == FieldKind::check) tick(int(i), fields_[i].checked);
        if (form_.fields[i].options && !form_.fields[i].enables.empty()) apply_enables(int(i));
    }
    if (form_.system_indicator_rows) lay_out_indicator_rows();
    refused_field_ = -1;
    // Only a short numeric preset, at most two characters, replaces the first field's text. A
    // longer preset is left alone, as it may be a list of names.
    if (form_.preset_digit && !fields_.empty() && block.preset.size() < 3 && reads_as_number(block.preset)) {
        fields_[0].text = block.preset;
    }
    refresh_active();
    // Comes after all defaults, so that kept entries are not overwritten by them.
    reopened_ = reopen_entries(block, id(), fields_);
    // Emptied last, since the declared names may have come from value1. The marks follow the
    // emptying, so a slot in both lists ends up with its mark.
    if (!form_.load_keeps_value1) block.value1.clear();
    for (ExchangeSlot at : form_.load_empties) write(block, at, {});
    write_marks(block, form_.load_marks);
}

// Puts ticks and choices on one scale for conditions: a check box is 0 or 1, any other field its
// chosen index, -1 for none.
int TableDialogModel::state_of(int field) const {
    const FieldState& st = fields_[size_t(field)];
    return form_.fields[size_t(field)].kind == FieldKind::check ? int(st.checked) : st.index;
}

// A field without a condition is active at all times. OK uses this to leave out the answers of
// fields that do not apply.
bool TableDialogModel::active(int field) const {
    const Condition& c = form_.fields[size_t(field)].active_if;
    return c.field < 0 || state_of(c.field) == c.value;
}

// Touches only fields with a condition; the others keep the state that ticks and choices gave
// them.
void TableDialogModel::refresh_active() {
    for (size_t i = 0; i < form_.fields.size(); ++i) {
        if (form_.fields[i].active_if.field >= 0) fields_[i].enabled = active(int(i));
    }
}

// False means that nothing changed, because the field is disabled or the index lies outside its
// items. Conditions are refreshed last, so for a field that both an enabling field and a condition
// govern, the condition decides.
bool TableDialogModel::choose(int field, int index) {
    FieldState& st = fields_[size_t(field)];
    if (!st.enabled || index < 0 || index >= st.items.size()) return false;
    st.index = index;
    st.text = st.items[index];
    apply_enables(field);
    if (form_.system_indicator_rows && field == 1) lay_out_indicator_rows();
    refresh_active();
    return true;
}

// A text that is not listed becomes index -1, which choose refuses.
bool TableDialogModel::choose_text(int field, const QString& item) {
    return choose(field, int(fields_[size_t(field)].items.indexOf(item)));
}

void TableDialogModel::type(int field, const QString& text) {
    FieldState& st = fields_[size_t(field)];
    const FieldForm& f = form_.fields[size_t(field)];
    if (!st.enabled || !(f.editable || f.kind == FieldKind::free_text)) return;
    // Cut before the lookup, so the match is made on the text that is really kept.
    st.text = f.max_length > 0 ? text.left(f.max_length) : text;
    // Typed text that equals an item is that item; other text chooses none.
    st.index = int(st.items.indexOf(st.text));
}

// Also run by load with the starting state, so that dependent fields agree with the box from the
// first showing. A disabled box changes neither itself nor its dependants.
void TableDialogModel::tick(int field, bool checked) {
    FieldState& st = fields_[size_t(field)];
    if (!st.enabled) return;
    st.checked = checked;
    const FieldForm& f = form_.fields[size_t(field)];
    for (int target : {f.enables_inverse, f.enables_inverse_2}) {
        if (target >= 0) fields_[size_t(target)].enabled = !checked;
    }
    apply_enables(field);
    refresh_active();
}

void TableDialogModel::apply_enables(int field) {
    const FieldForm& f = form_.fields[size_t(field)];
    const FieldState& st = fields_[size_t(field)];
    // For a list, the first item counts as off: index 0 and no choice disable the targets, any
    // later item enables them.
    const bool on = f.kind == FieldKind::check ? st.checked : st.index > 0;
    for (int target : f.enables) fields_[size_t(target)].enabled = on;
}

void TableDialogModel::lay_out_indicator_rows() {
    // The dialog's own starting values, by the item number of Cb2; the rows' labels are the
    // indicator's parameters. OBV needs no parameter and leaves the rows' texts alone.
    static constexpr std::array<std::array<const char16_t*, kPaneParameterCount>, 13> kValues = {{
        {u"10"}, {u"9"}, {u"10", u"10", u"20"}, {u"9", u"9"}, {u"9", u"9"}, {u"9"}, {u"9"},
        {u"15", u"10"}, {}, {u"10"}, {u"15"}, {u"9"}, {u"9"},
    }};
    // The compiler checks the table against the indicators. A value missing for a shown row would
    // otherwise reach fromUtf16 as null further down.
    static_assert([] {
        for (size_t item = 0; item < kValues.size(); ++item) {
            for (int r = 0; r < kPaneParameterCount; ++r) {
                if ((kValues[item][size_t(r)] != nullptr) != (r < kPaneIndicators[item].parameter_count)) return false;
            }
        }
        return true;
    }(), "a starting value for each of an indicator's parameters");
    // The rows are fields 2 onward, right behind the indicator's list in field 1. Item 2 with its
    // three parameters thus fills fields 2, 3 and 4 with 10, 10 and 20.
    constexpr int kFirstRow = 2;
    const int item = fields_[1].index;
    if (item < 0 || item >= int(std::size(kValues))) return;
    const PaneIndicator& indicator = kPaneIndicators[size_t(item)];
    for (int r = 0; r < kPaneParameterCount; ++r) {
        FieldState& row = fields_[size_t(kFirstRow + r)];
        row.visible = r < indicator.parameter_count;
        // Hidden rows are skipped because the tables hold no caption or value for them.
        if (!row.visible) continue;
        row.label = QString::fromUtf16(indicator.parameter_captions[size_t(r)]);
        row.text = QString::fromUtf16(kValues[item][size_t(r)]);
    }
}

// Kept as decimal text in the same form load uses, so the ordinary text answer can pass it on.
void TableDialogModel::set_colour(int field, uint32_t colour) {
    FieldState& st = fields_[size_t(field)];
    if (st.enabled) st.text = QString::number(colour);
}

void TableDialogModel::set_font(int field, const FontChoice& font) { fields_[size_t(field)].font = font; }

// The picked name is copied into the field that fills names. The pick itself is only remembered as
// an index.
void TableDialogModel::pick_file(int field, int index) {
    FieldState& st = fields_[size_t(field)];
    const int target = form_.fields[size_t(field)].fills;
    if (!st.enabled || target < 0 || index < 0 || index >= st.items.size()) return;
    st.index = index;
    fields_[size_t(target)].text = st.items[index];
}

// Plays the name now in the target field, which may have been typed since the last pick. Without a
// player or a target nothing happens.
void TableDialogModel::play(int field) const {
    const int target = form_.fields[size_t(field)].fills;
    if (!fields_[size_t(field)].enabled || target < 0 || !environment_ || !environment_->play_sound) return;
    environment_->play_sound(fields_[size_t(target)].text);
}

// Leaves out the fixed items, so a caption such as a prompt is not accepted as a name by check.
QStringList TableDialogModel::offered(int field) const {
    const FieldState& st = fields_[size_t(field)];
    return st.items.mid(st.first_name);
}

// Tests one field against its form and changes nothing. For values the order is offered name,
// permitted word, then number, so a name is never measured against the bounds.
std::optional<Refusal> TableDialogModel::check(int field) const {
    const FieldForm& f = form_.fields[size_t(field)];
    if (!f.check) return std::nullopt;
    const ValueCheck& c = *f.check;
    const QString& text = fields_[size_t(field)].text;
    const QString message = text_of(c.message);
    switch (c.kind) {
    case Check::not_empty:
        if (text.isEmpty()) return Refusal{RefusalKind::missing, message};
        return std::nullopt;
    case Check::min_length:
        if (text.size() < c.length) return Refusal{RefusalKind::missing, message};
        return std::nullopt;
    case Check::listed_or_number: break;
    }
    // The names may be those of another field, for a box that accepts what its neighbour offers.
    if (offered(c.names_of >= 0 ? c.names_of : field).contains(text)) return std::nullopt;
    switch (c.passes) {
    case Passes::nothing: break;
    case Passes::all_word:
        if (text == u"全數") return std::nullopt;
        break;
    // The word is accepted only while the preceding field's text starts with 3 or 4. A form that
    // uses this rule therefore needs the kind directly before the box and cannot put it on field
    // 0.
    case Passes::all_when_closing: {
        // The kind is the field before.
        const QString& kind = fields_[size_t(field - 1)].text;
        if (text == u"全數" && (kind.startsWith(u'3') || kind.startsWith(u'4'))) return std::nullopt;
        break;
    }
    case Passes::price_word:
        if (text.endsWith(u'價')) return std::nullopt;
        break;
    case Passes::system_word:
        if (text == u"系統") return std::nullopt;
        break;
    }
    const std::optional<double> v = read_number(text);
    if (!v) return Refusal{RefusalKind::not_a_number, message};
    // The bounds themselves pass. Where a whole number is required, 2.5 is refused even between
    // them, with the general message if the form has none for the range.
    if (*v < c.min || *v > c.max || (c.whole && *v != std::floor(*v))) {
        return Refusal{RefusalKind::out_of_range, c.out_of_range ? text_of(c.out_of_range) : message};
    }
    return std::nullopt;
}

// Tests a single field as the focus leaves it and reports a failure at once. OK does not repeat
// this test; it relies on check, the text rule and the answer's own refusal.
bool TableDialogModel::leave(int field, Notifier& notifier) {
    const FieldState& st = fields_[size_t(field)];
    const FieldForm& f = form_.fields[size_t(field)];
    bool passes = true;
    switch (f.leave) {
    case LeaveCheck::none: break;
    case LeaveCheck::number: passes = reads_as_number(st.text); break;
    case LeaveCheck::not_empty: passes = !st.text.isEmpty(); break;
    }
    if (!passes) notifier.message(text_of(f.leave_message));
    return passes;
}

// Encodes a field's present state into the text a caller expects, or refuses it. Some answers go
// by the chosen index and others by the place of the shown text, which also finds a typed item;
// where a list holds equal texts, the two can differ.
FieldAnswer TableDialogModel::answer(int field, Answer kind) const {
    const FieldState& st = fields_[size_t(field)];
    const FieldForm& f = form_.fields[size_t(field)];
    const int at = int(st.items.indexOf(st.text));  // the first equal item
    switch (kind) {
    // A character outside the basic plane takes two units, so both are kept rather than half a
    // pair.
    case Answer::first_char: return st.text.left(st.text.size() > 1 && st.text[0].isHighSurrogate() ? 2 : 1);
    case Answer::option_text:
        return st.index >= 0 && st.index < int(f.item_texts.size()) ? QString::fromUtf16(f.item_texts[size_t(st.index)]) : st.text;
    // Only the first 36 handed names are encoded. With three fixed items, item 5 is name 2 and is
    // encoded, while item 39 is name 36 and stays plain, as do fixed items and declared names.
    case Answer::amp_handed_name: {
        constexpr int kProgramVariables = 36;
        const int name = at - st.first_name;
        const bool handed = name >= 0 && name < kProgramVariables && (st.first_declared < 0 || at < st.first_declared);
        return handed ? payload::encode_picked_item(st.text) : st.text;
    }
    case Answer::uau_unless_listed: return at >= 0 ? st.text : payload::encode_free_row_text(st.text);
    case Answer::path: return QString(st.text).replace(u'/', u'\\');
    case Answer::text: return st.text;
    case Answer::mark_declared: return declared_.contains(st.text) ? marked_declared(st.text) : st.text;
    // Goes by place, not by text, so a handed name spelled like a declared one stays unmarked.
    // mark_declared above would mark both.
    case Answer::mark_declared_item:
        return st.first_declared >= 0 && st.index >= st.first_declared ? marked_declared(st.text) : st.text;
    // The first item gives "100", the second "101". Anything past the numeric variables, or not
    // listed, is answered as it stands.
    case Answer::variable_code:
        return at >= 0 && at < kNumericVariableCount ? listed_variable_code(at + 1) : st.text;
    // Item 0 gives "99", items 1 to 26 give "100" to "125", and item 27 is the first text
    // variable. The list must keep this order.
    case Answer::print_code: {
        constexpr int kStockCode = 99;
        if (at == 0) return QString::number(kStockCode);
        if (at > 0 && at <= kNumericVariableCount) return listed_variable_code(at);
        const std::optional<int> code = text_variable_code(at - kNumericVariableCount);
        return code ? QString::number(*code) : st.text;
    }
    // A text that is not listed counts as the first variable. The dereference relies on the list
    // holding no more than ten items, to which name_limit cuts the handed names.
    case Answer::text_variable_code: return QString::number(*text_variable_code(at >= 0 ? at + 1 : 1));
    case Answer::listed_with_amp: return at >= 0 ? payload::encode_picked_item(st.text) : st.text;
    case Answer::whole16_or_variable: return whole16_or_variable(st.text);
    case Answer::whole32_or_item: return at >= 0 ? st.text : whole32(st.text);
    case Answer::index_and_caption: return variable_pair_code(st.index) + st.text;
    case Answer::option_number: return QString::number(st.index + 1);
    case Answer::flag_1_0: return st.checked ? QStringLiteral("1") : QStringLiteral("0");
    case Answer::cell_number: return cell_number(st.text);
    case Answer::result_number: return result_number(st.text);
    case Answer::value_number: return value_number(st.text);
    // Counts from the middle item: of five items the first gives -2, the third 0 and the last 2. A
    // text that is not listed gives 0.
    case Answer::centred_index: return QString::number((at >= 0 ? at : int(st.items.size()) / 2) - int(st.items.size()) / 2);
    case Answer::item_text:
        // Without a text for the choice the answer is empty, where option_text would fall back to
        // the shown text.
        return st.index >= 0 && st.index < int(f.item_texts.size()) ? QString::fromUtf16(f.item_texts[size_t(st.index)]) : QString();
    // Anything but an array item counts as array 1. The variant below pads the same number, so
    // array 3 gives "03".
    case Answer::array_number: return QString::number(array_item_number(st.text).value_or(1));
    case Answer::array_number_2: return QStringLiteral("%1").arg(array_item_number(st.text).value_or(1), 2, 10, QLatin1Char('0'));
    case Answer::fixed_cell_number: return fixed_cell_number(st.text);
    case Answer::narrow_range_number: return narrow_cell_number(st.text);
    case Answer::narrow_result_number: return narrow_result_number(st.text);
    // A text that is no number is quietly replaced by the form's starting text, with no message.
    case Answer::number_or_default: return reads_as_number(st.text) ? st.text : text_of(f.text);
    }
    return st.text;
}

// Tests all fields, gathers their answers and only then writes, so a refusal at any field leaves
// the block as it was and the dialog open.
bool TableDialogModel::ok(DialogExchange& block, Notifier& notifier) {
    refused_field_ = -1;
    // When this field is empty, OK closes the dialog with no tests, no answers and no marks. The
    // results stay as load left them.
    if (form_.writes_when_filled >= 0 && fields_[size_t(form_.writes_when_filled)].text.isEmpty()) {
        keep_entries(block, id(), fields_);
        return true;
    }
    // Fields named in the form's order come first, the rest follow by index: with four fields and
    // an order of 2, the sequence is 2, 0, 1, 3. This decides which of several faults is reported.
    std::vector<int> order = form_.check_order;
    for (int i = 0; i < int(form_.fields.size()); ++i) {
        if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    }
    auto refuse = [&](int field, const Refusal& r) {
        const FieldForm& f = form_.fields[size_t(field)];
        // The focus may go to another field than the one refused, where the form names one.
        refused_field_ = f.check && f.check->focus >= 0 ? f.check->focus : field;
        notifier.message(r.message);
        return false;
    };
    struct Write {
        ExchangeSlot at;
        QString text;
        bool append = false;
    };
    std::vector<Write> writes;
    for (const int i : order) {
        const FieldForm& f = form_.fields[size_t(i)];
        const FieldState& st = fields_[size_t(i)];
        if (const std::optional<Refusal> r = check(i)) return refuse(i, *r);
        if (f.rule) {
            if (const std::optional<Refusal> r = text_refusal(st.text, *f.rule)) return refuse(i, *r);
        }
        // A font spreads over several slots: points in its own param, bold and italic in the next
        // two, and the family in the second target. A form must keep those two params free.
        if (f.kind == FieldKind::font) {
            if (const std::optional<Refusal> r = text_refusal(st.font.family, TextRule::slash_joined)) return refuse(i, *r);
            const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
            // Whole points, halves to even, in at least three digits.
            const int points = int(std::nearbyint(st.font.points));
            writes.push_back({f.to, QStringLiteral("%1").arg(points, 3, 10, QLatin1Char('0'))});
            writes.push_back({slot::param(f.to.index + 1), flag(st.font.bold)});
            writes.push_back({slot::param(f.to.index + 2), flag(st.font.italic)});
            writes.push_back({f.also, st.font.family});
            continue;
        }
        const FieldAnswer a = answer(i);
        if (const Refusal* r = std::get_if<Refusal>(&a)) return refuse(i, *r);
        // A field that is not active is tested all the same.
        if (!active(i)) continue;
        // Only the first target can be appended to; the second one is replaced.
        writes.push_back({f.to, std::get<QString>(a), f.append});
        writes.push_back({f.also, std::get<QString>(a)});
        if (f.to2.member != ExchangeSlot::Member::none) {
            // A refusal of the second answer is not reported. Its slot is just not written.
            const FieldAnswer second = answer(i, f.answer2);
            if (const QString* text = std::get_if<QString>(&second)) writes.push_back({f.to2, *text});
        }
    }
    // Applied in the order of testing, so when several fields share a slot, that order also sets
    // the order of appended pieces. Appending starts from whatever the member already holds.
    for (const Write& w : writes) {
        if (QString* member = exchange_member(block, w.at)) *member = w.append ? *member + w.text : w.text;
    }
    // Written after the answers, so a mark wins over an answer in the same slot.
    write_marks(block, form_.ok_marks);
    keep_entries(block, id(), fields_);
    return true;
}

void TableDialogModel::cancel(DialogExchange& block) { write_marks(block, form_.cancel_marks); }

// Lists the handed names, then the declared ones with their mark. Names between the fixed boxes
// and the declared ones are shown but cannot be ticked, as OK has no code for them.
void MaxMinModel::load(DialogExchange& block) {
    heading_ = block.title;
    boxes_.assign(kBoxes, Box{});
    QStringList entries = split_list(block.preset, kNameListSeparator);
    const int listed = int(entries.size());
    for (const QString& name : declared_names(block.value1)) entries << marked_declared(name);
    // Entries past the last box are dropped.
    entries_ = std::min(int(entries.size()), kBoxes);
    for (int k = 0; k < kBoxes; ++k) {
        Box& box = boxes_[size_t(k)];
        if (k >= entries_) continue;  // no caption, disabled
        box.caption = entries[k];
        box.enabled = k < kFixedBoxes || k >= listed;
    }
    // Three columns at least, then as many as the entries fill.
    constexpr int kColumnWidth = 1950;
    // Rounds up, so a single entry beyond three full columns opens a fourth. Three columns give a
    // width of 3900.
    const int columns = std::max(3, (entries_ + kRows - 1) / kRows);
    width_ = kColumnWidth * (columns - 1);
    // Hides only whole columns that are not needed. Empty boxes in the last column in use stay
    // visible, though disabled.
    for (int k = columns * kRows; k < kBoxes; ++k) boxes_[size_t(k)].visible = false;
    reopen_entries(block, id(), boxes_);
    block.value1.clear();
    block.params[1].clear();
}

void MaxMinModel::tick(int box, bool ticked) {
    if (box < 0 || box >= int(boxes_.size()) || !boxes_[size_t(box)].enabled) return;
    boxes_[size_t(box)].ticked = ticked;
}

// Each ticked box adds two characters to value1: its number, or "##" for a declared name, whose
// text goes to the second param. Box 3 with declared ab and cd gives "03####" and "ab#cd#", so the
// nth "##" belongs to the nth name.
bool MaxMinModel::ok(DialogExchange& block, Notifier&) {
    QString pieces;
    QString names;
    for (int k = 0; k < entries_; ++k) {
        const Box& box = boxes_[size_t(k)];
        if (!box.ticked) continue;
        if (k < kFixedBoxes) {
            pieces += variable_pair_code(k);
        } else {
            pieces += QStringLiteral("##");
            names += box.caption;
        }
    }
    block.value1 = pieces;
    block.params[1] = names;
    keep_entries(block, id(), boxes_);
    return true;
}

// Takes the kinds from the whole preset, then cuts the preset down to the row slots. That cut
// changes the caller's block, so the kinds must be read first, and the caller has to set the
// preset again before each show.
void IndicatorModel::load(DialogExchange& block) {
    heading_ = block.title;
    declared_ = declared_names(block.value1);
    positions_ = fixed_items(FixedItems::bar_positions) + declared_;
    parameter_items_ = fixed_items(FixedItems::variables) + declared_;
    kinds_ = period_items(block.preset, KindLetter::preset_first);
    position_ = positions_.front();
    kind_ = kinds_.front();
    block.preset = block.preset.mid(1, kPresetLength);
    const QString& slot_text = block.preset;
    rows_ = {};
    // Each slot is two characters of starting value followed by the label. Rows beyond the end of
    // the text stay disabled and are answered as empty.
    for (int i = 0, offset = 0; i < kRows && offset < slot_text.size(); ++i, offset += kSlotLength) {
        Row& row = rows_[size_t(i)];
        row.enabled = true;
        row.label = slot_text.mid(offset + 2, kSlotLength - 2).trimmed();
        const QString digits = slot_text.mid(offset, 2);
        const std::optional<double> start = read_number(digits);
        const std::optional<int32_t> whole = start ? to_int32(*start) : std::nullopt;
        // Reading it as a number drops padding, so "09" is shown as "9". Other text is shown
        // trimmed.
        row.text = whole ? QString::number(*whole) : digits.trimmed();
    }
    ema_shown_ = block.ema_mode == -1;
    // The EMA box takes the place of the last row, so only one of them is shown.
    rows_[kRows - 1].visible = !ema_shown_;
    ema_ = false;
    reopen_entries(block, id(), position_, kind_, rows_, ema_);
    block.value1.clear();
    block.value2.clear();
}

bool IndicatorModel::choose_position(const QString& item) {
    if (!positions_.contains(item)) return false;
    position_ = item;
    return true;
}

bool IndicatorModel::choose_kind(const QString& item) {
    if (!kinds_.contains(item)) return false;
    kind_ = item;
    return true;
}

// Typing into a disabled or nonexistent row is ignored.
void IndicatorModel::type(int row, const QString& text) {
    if (row >= 0 && row < kRows && rows_[size_t(row)].enabled) rows_[size_t(row)].text = text;
}

// Compares the text, so a declared name gets its "#" whether it was picked or typed.
QString IndicatorModel::marked(const QString& text) const {
    return declared_.contains(text) ? marked_declared(text) : text;
}

// Accepts the rows as they stand, without tests or messages. The param after the rows holds "1"
// for a ticked EMA box and is empty otherwise, never "0".
bool IndicatorModel::ok(DialogExchange& block, Notifier&) {
    block.value1 = marked(position_);
    block.value2 = kind_;
    for (int j = 0; j < kRows; ++j) block.params[size_t(j)] = rows_[size_t(j)].enabled ? marked(rows_[size_t(j)].text) : QString();
    block.params[kRows] = ema_ ? QStringLiteral("1") : QString();
    keep_entries(block, id(), position_, kind_, rows_, ema_);
    return true;
}

// Clears the rows and the EMA flag behind them, hence the inclusive bound. value1 and value2 were
// already emptied by load, so a cancelled dialog leaves no earlier answer to be read.
void IndicatorModel::cancel(DialogExchange& block) {
    for (int j = 0; j <= kRows; ++j) block.params[size_t(j)].clear();
}

std::unique_ptr<DialogModel> make_dialog_model(DialogId id) { return make_dialog_model(id, nullptr); }

// Tries the models written for one dialog first. make_action_model gives null for an id it does
// not build, and the form table then serves as the fallback, so a new model of its own must be
// reachable before that last line.
std::unique_ptr<DialogModel> make_dialog_model(DialogId id, const DialogEnvironment* environment) {
    switch (id) {
    case DialogId::Input5: return std::make_unique<MaxMinModel>();
    case DialogId::Input7: return std::make_unique<IndicatorModel>();
    case DialogId::Input53: return std::make_unique<LoadArrayModel>();
    default:
        if (std::unique_ptr<DialogModel> hand_built = make_action_model(id, environment)) return hand_built;
        return std::make_unique<TableDialogModel>(dialog_form(id), environment);
    }
}

}  // namespace kavo
