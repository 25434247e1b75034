#pragma once
// The day-trade sniper's 97 ready-made conditions, one table in the order of the window's tree:
// each condition's label (its tree node's text), the template shown to the user, its parameters'
// names, and the tokens it is made of. Sending fills the period and the parameter values in; the
// row's display text is what the renderer gives for its tokens, so a row reads as the compiled
// program reads in the editor.

#include "common/result.h"
#include "generator/condition_grid.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

namespace kavo {

inline constexpr const char16_t* kSniperParameterNotANumber = u"參數必須為數字!!";

struct SniperCondition;

// A group node of the tree and its conditions, in tree order.
struct SniperGroup {
    QString label;
    std::vector<const SniperCondition*> conditions;
};

// The ten groups, in tree order; the conditions of all of them are the 97 of the catalogue.
const std::vector<SniperGroup>& sniper_groups();
// The 97 conditions in tree order.
const std::vector<const SniperCondition*>& sniper_conditions();
// The condition whose label is exactly `label`; nothing for a group's label or any other text.
const SniperCondition* find_sniper_condition(const QString& label);

const QString& sniper_condition_label(const SniperCondition& c);
// The condition with "?" where the period's minutes go and each parameter's name where its value
// goes.
const QString& sniper_condition_template(const SniperCondition& c);
// 0 to 5 names; parameter N is the N-th.
const QStringList& sniper_condition_parameters(const SniperCondition& c);
// The condition as it is written, the template's source: literal texts and the placeholders ";m"
// (the period's minutes) and ";v1" to ";v5" (a parameter's value as a plain number).
const QStringList& sniper_condition_pieces(const SniperCondition& c);

// The periods of Cb_kind, "5分線" to "300分線".
QStringList sniper_period_list();
// "5分線" D .. "300分線" M; the null QChar for a text the list does not hold.
QChar sniper_period_letter(const QString& period_text);

// The condition with the period and the parameter texts (one per parameter, in order) filled in:
// its token line and its display text, the rendered texts of its tokens joined by "　". Refused,
// with the message as the error, for a period the list does not hold, a parameter that is no
// number (kSniperParameterNotANumber) and one that does not fit its place in a token: a
// three-digit field takes 0 to 999 once rounded, the drawn line's number a whole 1 to 9. Texts
// past the condition's parameters are not read.
Result<ConditionRow> compose_sniper_condition(const SniperCondition& c, const QString& period_text,
                                              const QStringList& parameter_texts);

}  // namespace kavo
