// The generator's line model: its edits, its caret and how its box wraps it.
#include "generator/generator_line.h"

#include "strategy/program/function_codes.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace kavo {
namespace {

// Every character 100 twips.
struct FixedWidth : TextMeasurer {
    int width(const QString& text) const override { return int(text.size()) * 100; }
};

TEST(GeneratorLineModel, EditsAndTheCaret) {
    GeneratorLine line;
    line.delete_after();
    line.delete_before();
    line.left();
    EXPECT_EQ(line.count(), 0);
    EXPECT_EQ(line.cursor(), 1);
    EXPECT_TRUE(line.insert(u("100"), u("Va")));
    EXPECT_TRUE(line.insert(u("008"), u("=")));
    EXPECT_TRUE(line.insert(u("0251"), u("1")));
    EXPECT_EQ(line.cursor(), 4);
    line.home();
    line.delete_before();  // nothing before the first token
    EXPECT_EQ(line.count(), 3);
    line.right();
    line.delete_after();
    EXPECT_EQ(line.tokens(), (QStringList{u("100"), u("0251")}));
    line.end();
    line.delete_after();  // nothing after the last
    line.delete_before();
    EXPECT_EQ(line.tokens(), QStringList{u("100")});
    EXPECT_EQ(line.cursor(), 2);
    // 編輯: the new token before the old one, then the old one goes.
    line.home();
    EXPECT_EQ(line.code_after_caret(), fn::Va);
    const int before = line.count();
    line.insert(u("101"), u("Vb"));
    line.finish_edit(before);
    EXPECT_EQ(line.tokens(), QStringList{u("101")});
    EXPECT_EQ(line.cursor(), 2);
    // 200 tokens and no more.
    line.clear();
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(line.insert(u("000"), u("+")));
    EXPECT_FALSE(line.insert(u("000"), u("+")));
    EXPECT_EQ(line.count(), 200);
}

TEST(GeneratorLineModel, WrapsCharacterByCharacter) {
    const FixedWidth w;  // 100 a character; the box 1000 wide wraps after x passes 750
    GeneratorLine line;
    EXPECT_EQ(lay_out_generator_line(line, w, 1000).caret_x, 20);
    EXPECT_EQ(lay_out_generator_line(line, w, 1000).caret_y, 30);
    line.insert(u("1"), u("abcdef"));  // 20 + 8 characters: a break inside the text
    line.insert(u("2"), u("x"));
    const GeneratorLineLayout laid = lay_out_generator_line(line, w, 1000);
    EXPECT_EQ(laid.rows, (QStringList{u("abcdef　x"), u("　")}));
    EXPECT_EQ(laid.caret_y, 230);
    EXPECT_EQ(laid.caret_x, 120);
}

}  // namespace
}  // namespace kavo
