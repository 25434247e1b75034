// The windows of the chart-object and action dialogs: their key controls, colour faces, the
// boxes a tick enables, the file list and its test button.
#include "key_cases.h"

#include "dialogs/ui/parameter_dialog.h"

#include "support/qt_app.h"
#include "support/recording_notifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace kavo;

namespace action_windows {

using namespace key_cases;

// The colour a button shows in the middle of its face.
QColor face_colour(QWidget* button) {
    // grab() renders the button, so the test sees what is painted and not a stored value. One
    // pixel is read, at the centre: a caption or an icon drawn there would be sampled in place of
    // the colour.
    const QImage shown = button->grab().toImage();
    return shown.pixelColor(shown.rect().center());
}

// The last two columns say whether the key closes the window and whether it counts as accepted.
// Rows with false, false name controls that must leave the window open, such as the outline box of
// the candles dialog.
TEST(ActionWindows, EnterAndEscInTheKeyControls) {
    const KeyCase cases[] = {
        {"mark: Enter in the symbol box", DialogId::Input27, field("Cb_mark"), Qt::Key_Return, true, true},
        {"mark: Esc in the symbol box answers X", DialogId::Input27, field("Cb_mark"), Qt::Key_Escape, true, false},
        {"mark: Enter on the colour", DialogId::Input27, field("C_clr"), Qt::Key_Return, false, false},
        {"candles: Enter on the wick colour", DialogId::Input55, field("C_color(2)"), Qt::Key_Return, true, true},
        {"candles: Esc on the body colour", DialogId::Input55, field("C_color(0)"), Qt::Key_Escape, true, false},
        {"candles: Enter on the outline box", DialogId::Input55, field("Chk1"), Qt::Key_Return, false, false},
        {"line: Enter in point 1 X", DialogId::Input34, field("Cb1"), Qt::Key_Return, true, true},
        {"line: Enter in point 2 X", DialogId::Input34, field("Cb3"), Qt::Key_Return, false, false},
        {"hot key: Enter on a modifier", DialogId::Input49, field("Opt1", 2), Qt::Key_Return, true, true},
        {"information: Enter in the text", DialogId::Input43, field("Cb3"), Qt::Key_Enter, true, true},
    };
    run_key_cases(cases, {}, [](const KeyCase& c, const DialogExchange& block, const RecordingNotifier&) {
        // Esc does not simply leave the mark dialog's answer empty: value1 becomes X, while Enter
        // gives the default U. The row that stays open on the colour is skipped, since no answer
        // has been given yet.
        if (c.id == DialogId::Input27 && c.closes) { EXPECT_EQ(block.value1, c.accepted ? "U" : "X"); }
    });
}

TEST(ActionWindows, TicksEnableTheirBoxesAndColoursShowOnTheFace) {
    RecordingNotifier notes;
    DialogExchange block;
    ParameterDialog line(DialogId::Input34, block, notes);
    line.show();
    auto* name = line.field_control<QLineEdit>("T_par_name");
    EXPECT_FALSE(name->isEnabled());
    // setChecked fires the same toggled signal as a click, so the name box is enabled through the
    // dialog's own connection.
    line.field_control<QCheckBox>("Chk3")->setChecked(true);
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(face_colour(line.field_control<QPushButton>("C_color")), QColor(255, 255, 255));

    ParameterDialog candles(DialogId::Input55, block, notes);
    candles.show();
    // The first candle colour shows red before anything is chosen, and the second is disabled in
    // the same default state.
    EXPECT_EQ(face_colour(candles.field_control<QPushButton>("C_color(0)")), QColor(255, 0, 0));
    EXPECT_FALSE(candles.field_control<QPushButton>("C_color(1)")->isEnabled());

    ParameterDialog circle(DialogId::Input37, block, notes);
    circle.show();
    auto* angle = circle.field_control<QComboBox>("Cb4");
    EXPECT_FALSE(angle->isEnabled());
    // The second shape option is what makes the angle box usable; under the default shape it stays
    // disabled.
    circle.field_control<QRadioButton>("Opt_shp", 1)->setChecked(true);
    EXPECT_TRUE(angle->isEnabled());
}

TEST(ActionWindows, SoundListFillsTheNameAndTheTestButtonPlaysIt) {
    QStringList played;
    const DialogEnvironment env{.sound_files = [] { return QStringList{"CHARGE.WAV", "DOORBEL2.WAV"}; },
                                .play_sound = [&](const QString& n) { played << n; },
                                .import_file = {}};
    RecordingNotifier notes;
    DialogExchange block;
    ParameterDialog sound(DialogId::Input70, block, notes, nullptr, &env);
    sound.show();
    auto* list = sound.field_control<QListWidget>("File1");
    ASSERT_EQ(list->count(), 2);
    // Row 1 is the second file. Selecting it from code is enough to copy its name into Text1, and
    // the test button then has to pass that same name to play_sound exactly once.
    list->setCurrentRow(1);
    EXPECT_EQ(sound.field_control<QLineEdit>("Text1")->text(), "DOORBEL2.WAV");
    sound.field_control<QPushButton>("Command1")->click();
    EXPECT_EQ(played, QStringList{"DOORBEL2.WAV"});
    // Enter in the name box accepts the window, and the answer is the name in the box.
    press(sound.field_control<QLineEdit>("Text1"), Qt::Key_Return);
    EXPECT_EQ(block.value1, "DOORBEL2.WAV");

    ParameterDialog indicator(DialogId::Input45, block, notes);
    indicator.show();
    indicator.field_control<QComboBox>("Cb2")->setCurrentIndex(2);  // MACD: three rows
    EXPECT_EQ(indicator.field_control<QLineEdit>("T_par(2)")->text(), "20");
    // isVisibleTo asks whether the box would show if its window did, so the result depends on the
    // chosen indicator and not on the state of the window. The third box must go away again when
    // an indicator with fewer rows is chosen.
    EXPECT_TRUE(indicator.field_control<QLineEdit>("T_par(2)")->isVisibleTo(&indicator));
    indicator.field_control<QComboBox>("Cb2")->setCurrentIndex(1);  // KD: one
    EXPECT_FALSE(indicator.field_control<QLineEdit>("T_par(2)")->isVisibleTo(&indicator));
}

TEST(ActionWindows, HotKeyCaptionsFitTheirOptions) {
    RecordingNotifier notes;
    DialogExchange block;
    ParameterDialog keys(DialogId::Input49, block, notes);
    keys.show();
    const QList<QRadioButton*> options = keys.findChildren<QRadioButton*>();
    // The exact count comes first because the loop below would pass on an empty or shortened list.
    // There are 4 options in one set and 93 in the other, 97 together.
    ASSERT_EQ(options.size(), 4 + 93);
    for (QRadioButton* option : options) {
        SCOPED_TRACE(option->text().toStdString());
        // An option narrower than its size hint would cut its caption off. The inner loop then
        // compares each option with the others, so a wider caption cannot be bought by overlapping
        // a neighbour.
        EXPECT_GE(option->width(), option->sizeHint().width());
        for (QRadioButton* other : options) {
            if (other != option) {
                EXPECT_FALSE(option->geometry().intersects(other->geometry())) << other->text().toStdString();
            }
        }
    }
}

}  // namespace action_windows
