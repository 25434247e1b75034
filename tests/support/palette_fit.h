/*
 * Fails when a caption is cut short, and also when the drawn caption is wider or taller than the
 * room the button leaves for it.
 */
#pragma once
// Whether a palette button shows its whole caption: measured with the face the button draws in.

#include "widgets/palette_button.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

inline void expect_caption_fits(const QPushButton* button) {
    const auto* b = dynamic_cast<const kavo::PaletteButton*>(button);
    // A fatal assertion returns from this function only, so the null pointer is never used but the
    // calling test goes on.
    ASSERT_NE(b, nullptr) << button->objectName().toStdString();
    const QFontMetrics metrics(b->font());
    const QString shown = b->shown_caption();
    QString letters = b->text();
    // Ideographic spaces go too: "A", U+3000, "B" becomes "AB", which a drawn "A B" matches.
    letters.remove(u' ').remove(u'\u3000');
    EXPECT_EQ(QString(shown).remove(u' '), letters) << "every character of the caption is drawn";
    EXPECT_LE(metrics.horizontalAdvance(shown), b->caption_room().width())
        << b->objectName().toStdString() << " " << shown.toStdString();
    EXPECT_LE(metrics.height(), b->caption_room().height()) << b->objectName().toStdString();
    EXPECT_GE(b->font().pointSize(), 7) << "small enough to fit, not too small to read";
    EXPECT_EQ(b->toolTip(), b->text());
}
