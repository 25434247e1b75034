/*
 * Checks how a PaletteButton shows its caption and how palette_face() picks one font for several
 * captions, each given with the width it has room for.
 */
#include "widgets/palette_button.h"

#include "support/qt_app.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

using namespace kavo;

namespace {

TEST(PaletteButtonTest, CaptionStandsOnOneLineWithItsBlanksAsOne) {
    struct Case {
        const char* caption;
        const char* shown;
    };
    // Leading blanks go and each inner run shrinks to one space, a full-width blank counting as a
    // blank too, while text() keeps the original.
    const Case cases[] = {
        {"均線  交叉", "均線 交叉"},     {" Exit", "Exit"},         {"  mtm　 位階", "mtm 位階"},
        {"KD    交叉", "KD 交叉"},       {"-DI　 位階", "-DI 位階"}, {"Va", "Va"},
        {"區間第二", "區間第二"},        {"", ""},
    };
    for (const Case& c : cases) {
        PaletteButton button(u(c.caption), nullptr);
        EXPECT_EQ(button.shown_caption(), u(c.shown)) << c.caption;
        EXPECT_EQ(button.text(), u(c.caption)) << "the caption itself stays as written";
    }
}

TEST(PaletteButtonTest, FaceNarrowsUntilTheLongestCaptionFits) {
    PaletteButton wide(u("成交集中指數"), nullptr);
    wide.resize(49, 17);
    PaletteButton short_one(u("Va"), nullptr);
    short_one.resize(49, 17);
    // Va fits easily, which gives the starting face of 8 points at stretch 100.
    const QFont roomy = palette_face({{short_one.text(), short_one.caption_room().width()}});
    EXPECT_EQ(roomy.pointSize(), 8);
    EXPECT_EQ(roomy.stretch(), 100) << "a palette of short captions keeps the face as it is";

    const QFont face = palette_face({{short_one.text(), short_one.caption_room().width()},
                                     {wide.text(), wide.caption_room().width()}});
    // The longest caption rules: the face is narrowed by its stretch until that one fits, still at
    // 8 points.
    EXPECT_LE(QFontMetrics(face).horizontalAdvance(wide.shown_caption()), wide.caption_room().width());
    EXPECT_LT(face.stretch(), 100);
    EXPECT_EQ(face.pointSize(), 8) << "narrowed before it is made smaller";
}

}  // namespace
