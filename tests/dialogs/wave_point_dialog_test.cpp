// The wave-point dialog: which extreme, the wave counted back, the bars on either side, the fact
// read and the minute period.
#include "dialog_cases.h"

#include "dialogs/dialog_model.h"

#include <gtest/gtest.h>

using namespace kavo;

// Named: the tests of this folder are compiled together.
namespace wave_point_dialog {
namespace {

using namespace dialog_cases;
using namespace kavo::slot;

// The lambda runs once at start-up and yields twenty-six names, Va|Vb and so on up to Vz. The rows
// below rely on this range: one picks Vz, another replaces Vc, and a shorter list would break
// both.
const QString kNumeric = [] {
    QStringList names;
    for (char16_t c = u'a'; c <= u'z'; ++c) names << QStringLiteral("V") + QChar(c);
    return names.join(u'|');
}();

// Each row opens the dialog, acts on it and compares slots or refusals. In "untouched", value2,
// param(0) and param(5) must still hold kOld, so the dialog may write value1 and param(1) to
// param(4) but not those. The "count 0" row expects two refusals in order: 0 is a number but not a
// positive one, and once 2 replaces it the check gets as far as the bars, where 1.5 fails.
TEST(WavePointDialog, AnswersAndRefusals) {
    const Case cases[] = {
        {"untouched", DialogId::Input80, "", kNumeric, "", {}, false,
         {{value1, "高點"}, {param(1), "1"}, {param(2), "3"}, {param(3), "1.最高價"}, {param(4), "5分"}, {value2, kOld},
          {param(0), kOld}, {param(5), kOld}}},
        {"low, names and variables, 300分", DialogId::Input80, "", kNumeric, "rate/len",
         {{Act::choose, "Cb1", "低點"}, {Act::choose, "Cb2", "len#"}, {Act::choose, "Cb3", "Vz"},
          {Act::choose, "Cb4", "9.開盤價"}, {Act::choose, "Cb5", "300分"}},
         false, {{value1, "低點"}, {param(1), "len#"}, {param(2), "Vz"}, {param(3), "9.開盤價"}, {param(4), "300分"}}},
        {"typed numbers", DialogId::Input80, "", kNumeric, "", {{Act::type, "Cb2", "12"}, {Act::type, "Cb3", "5"}}, false,
         {{param(1), "12"}, {param(2), "5"}}},
        {"a renamed variable is offered by its name", DialogId::Input80, "", QString(kNumeric).replace("Vc", "量"), "",
         {{Act::choose, "Cb2", "量"}}, false, {{param(1), "量"}}},
        {"count not a number", DialogId::Input80, "", kNumeric, "", {{Act::type, "Cb2", "x"}}, false, {},
         {"波數必須是數字!!"}},
        {"a declared name needs its #", DialogId::Input80, "", kNumeric, "len", {{Act::type, "Cb2", "len"}}, false, {},
         {"波數必須是數字!!"}},
        {"count 0, then bars 1.5", DialogId::Input80, "", kNumeric, "", {{Act::type, "Cb2", "0"}, {Act::type, "Cb3", "1.5"}},
         false, {}, {"波數必須是正整數!!", "K線數必須是正整數!!"}, {{Act::type, "Cb2", "2"}}},
        {"bars not a number", DialogId::Input80, "", kNumeric, "", {{Act::type, "Cb3", "a"}}, false, {},
         {"K線數必須是數字!!"}},
        {"cancel", DialogId::Input80, "", kNumeric, "", {{Act::choose, "Cb1", "低點"}}, true, {{value1, ""}}},
    };
    for (const Case& c : cases) run(c);
}

TEST(WavePointDialog, OffersTheMinutePeriodsAndNumberedFacts) {
    DialogExchange block;
    block.preset = kNumeric;
    block.value1 = QStringLiteral("len");
    TableDialogModel model(dialog_form(DialogId::Input80));
    model.load(block);
    EXPECT_EQ(model.field(model.field_index("Cb5")).items,
              (QStringList{"5分", "10分", "15分", "20分", "30分", "60分", "90分", "120分", "150分", "300分"}));
    // The variable names come first in their preset order, and the declared len follows with its #
    // added. The plain len is not offered, which matches the refusal of a typed len above.
    EXPECT_EQ(model.offered(model.field_index("Cb2")), kNumeric.split(u'|') + QStringList{"len#"});
    // The token shows a fact from its third character, five of them at most.
    for (const QString& fact : model.field(model.field_index("Cb4")).items) {
        // A fact must be one digit, a dot and then its text. In 1.最高價 the dot is at index 1 and
        // the text takes 5 - 2 = 3 characters. A two-digit number would move the dot and shift the
        // text the token shows.
        EXPECT_EQ(fact.mid(1, 1), ".") << qPrintable(fact);
        EXPECT_LE(fact.size() - 2, 5) << qPrintable(fact);
    }
}

}  // namespace
}  // namespace wave_point_dialog
