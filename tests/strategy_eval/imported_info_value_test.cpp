// The imported-information built-in: its arguments as the token holds them, read against the
// main window's table of imported items.

#include "eval_fixture.h"
#include "support/import_boxes_fake.h"
#include "strategy/runtime/imported_info.h"

#include <QTemporaryDir>

namespace kavo::testing {
namespace {

TEST(ImportedInfoValue, ArgumentsNameTheBarsBackTheTopicTheItemAndTheCaption) {
    QTemporaryDir root;
    const DriveMapper drives(root.path());
    BarTable bars;
    const int16_t period = 2;
    FakeImportBoxes boxes;
    boxes.answer_all = true;
    ImportedInfoTable table(bars, period, boxes, drives, CodePage::big5(), QStringLiteral("c:\\mirvap"));
    for (int row = 0; row <= 20; ++row) table.set_value(0, row, float(100 + row));

    Runtimes rts;
    StrategyRuntime& rt = rts.main;
    rt.imported_info = &table;
    rt.evaluated_bar = 20;
    // The first use links box 0, the topic's "=" read as "|" and written back to the list.
    EXPECT_TRUE(same_outcome(num(120), evaluate_operand(rt, u("2720/KAVOQ=QUOTE/TX.close/台指")), {}));
    EXPECT_EQ(boxes.topics[0], u("KAVOQ|QUOTE"));
    EXPECT_EQ(boxes.items[0], u("TX.close"));
    EXPECT_EQ(boxes.captions[0], u("台指"));
    EXPECT_EQ(rt.arg_list[2], u("KAVOQ|QUOTE"));
    const struct {
        const char* token;
        Outcome expected;
    } cases[] = {
        {"2723/KAVOQ=QUOTE/TX.close/x", num(117)},
        {"2722.5/KAVOQ=QUOTE/TX.close/x", num(118)},    // half to even
        {"272#up/KAVOQ=QUOTE/TX.close/x", num(112)},    // named up 7.5 -> 8
        {"272#nothing/KAVOQ=QUOTE/TX.close/x", num(120)},
        {"272c/KAVOQ=QUOTE/TX.close/x", num(116)},      // Vc 3.5 -> 4
        {"272h/KAVOQ=QUOTE/TX.close/x", num(0)},        // Vh -2.5 -> -2: row 22 is past the values
        {"27221/KAVOQ=QUOTE/TX.close/x", num(0)},       // before the first bar
        {"272Z/KAVOQ=QUOTE/TX.close/x", err(RunFault::Subscript)},
        {"272/KAVOQ=QUOTE/TX.close/x", err(RunFault::Subscript)},
        {"27299999/KAVOQ=QUOTE/TX.close/x", err(RunFault::Overflow)},
        {"272#big/KAVOQ=QUOTE/TX.close/x", err(RunFault::Overflow)},
    };
    for (const auto& c : cases) EXPECT_TRUE(same_outcome(c.expected, evaluate_operand(rt, u(c.token)), {})) << c.token;
    EXPECT_EQ(table.link_count(), 1);
    EXPECT_EQ(boxes.link_attempts, 1);

    // Without the main window's table, and in a back-test, nothing is imported.
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.backtest, u("2720/KAVOQ=QUOTE/TX.close/x")), {}));
    rt.imported_info = nullptr;
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rt, u("2720/KAVOQ=QUOTE/TX.close/x")), {}));
}

}  // namespace
}  // namespace kavo::testing
