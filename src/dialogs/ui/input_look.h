#pragma once
// What every parameter dialog window shares: the blue borderless frame captioned "輸入", its
// headings and labels, and the coloured OK and Cancel buttons in the bottom row.

#include "dialogs/dialog_table.h"
#include "widgets/dialog_frame.h"

#include <QString>

class QLabel;
class QPushButton;

namespace kavo {

inline constexpr char16_t kDialogCaption[] = u"輸入";

// Heights and steps of the drawn rows, in twips.
inline constexpr int kMarginTwips = 120;
inline constexpr int kHeadingTopTwips = 105;
inline constexpr int kHeadingHeightTwips = 255;
inline constexpr int kRowPitchTwips = 390;
inline constexpr int kControlHeightTwips = 300;
inline constexpr int kButtonWidthTwips = 735;
inline constexpr int kButtonHeightTwips = 255;

// The first row's top, under a heading or without one.
int first_row_twips(bool heading);

enum class LabelColour { white, yellow, grey };
QLabel* input_label(const QString& text, LabelColour colour, QWidget* parent, const QRect& geometry,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The heading of a row's kind; nothing for Heading::none.
QLabel* input_heading(Heading heading, const QString& text, QWidget* parent, int width_twips);

struct InputButtons {
    QPushButton* ok;
    QPushButton* cancel;
};
// C_ok and C_cancle side by side, centred, `top` twips down; neither is a default button.
InputButtons input_buttons(DialogFrame& dialog, int width_twips, int top_twips);

// White captions on the blue ground for check boxes and option buttons; their marks stay drawn.
void input_toggle_look(QWidget* toggle);

// The window itself: size, blue ground, and the face its texts need.
void input_window(DialogFrame& dialog, int width_twips, int height_twips);

}  // namespace kavo
