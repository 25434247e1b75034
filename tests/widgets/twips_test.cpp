/*
 * Checks the conversion from twips to pixels, at 15 twips a pixel, and the rectangles built from
 * it.
 */
#include "widgets/twips.h"

#include <gtest/gtest.h>

using kavo::PixelFraction;
using kavo::to_pixels;
using kavo::twips;

namespace {

TEST(Twips, APixelsFractionIsRoundedOrDropped) {
    struct Case {
        double twips;
        int rounded, dropped;
    };
    // 2200 / 15 = 146.67 gives 147 rounded and 146 dropped; 7 / 15 rounds to 0, 8 / 15 to 1.
    const Case cases[] = {
        {0, 0, 0}, {7, 0, 0}, {8, 1, 0}, {15, 1, 1}, {29.9, 2, 1}, {255, 17, 17}, {2200, 147, 146}, {1927.5, 129, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(to_pixels(c.twips), c.rounded);
        EXPECT_EQ(to_pixels(c.twips, PixelFraction::dropped), c.dropped);
    }
}

TEST(Twips, AControlIsAtLeastAPixelWideAndHigh) {
    EXPECT_EQ(twips(2200, 535, 877.5, 255), QRect(147, 36, 59, 17));
    EXPECT_EQ(twips(2200, 535, 877.5, 255, PixelFraction::dropped), QRect(146, 35, 58, 17));
    // Sizes of 0 and 7 twips round to 0 pixels and are raised to 1.
    EXPECT_EQ(twips(30, 30, 0, 7), QRect(2, 2, 1, 1));
    EXPECT_EQ(twips(30, 30, 14, 14, PixelFraction::dropped), QRect(2, 2, 1, 1));
}

}  // namespace
