#pragma once
// The look every form shares: the Ming face, the grey panels with their dark-blue title bars,
// the blue borderless form, and the borders that decide which windows have a task-bar button.

#include <QFont>
#include <QLocale>
#include <QRect>
#include <QString>
#include <Qt>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QWidget;

namespace kavo {

// A Ming face standing in for the forms' 新細明體.
inline constexpr char16_t kMingFace[] = u"AR PL UMing TW";
QFont ming_font(int point_size, bool bold = false);

// The first face that `fits`: `face` narrowed in steps of 5 per cent of its width down to
// `narrowest_stretch`, then a point smaller and narrowed again, down to `smallest_points`. When none
// fits, the last one tried.
struct FittedFace {
    QFont face;
    bool fits = false;
};
FittedFace fitted_face(QFont face, int narrowest_stretch, int smallest_points,
                       const std::function<bool(const QFont&)>& fits);

// Set once at start-up for the whole program: the face of every window that sets none of its
// own, and Traditional Chinese as written in Taiwan for calendars, month and day names and every
// other text a widget takes from its locale.
QFont program_font();
QLocale program_locale();

enum class FormBorder {
    fixed_dialog,    // a title with a close box, a size the user cannot change
    sizable_dialog,  // Qt's own dialog frame
    tool_window,     // a small title with a close box; no task-bar button
    borderless,      // no frame and no title
    fixed_window,    // a window with a task-bar button, a title and a close box only
    window,          // a window with a task-bar button and every box
};
Qt::WindowFlags form_flags(FormBorder border);

// Names the panel (its style sheet finds it by that name) and gives it the grey box with black
// texts that the small forms over the chart's black share.
void form_panel_look(QFrame* panel, const char* name);
// The panel's dark-blue title bar; an empty name leaves the label unnamed.
QLabel* form_title(const QString& text, const char* name, QWidget* parent, const QRect& geometry);

// The blue ground of the borderless forms.
void blue_form_look(QWidget* form);

// Makes the list take typed text and keep it as typed: it completes nothing from its items, so a
// typed "va" stays "va" and is not turned into the item "Va".
void editable_as_typed(QComboBox* box);

}  // namespace kavo
