// The generator's commands as the window runs them, with the dialogs, questions and messages
// answered by the test.
#include "generator/generator_model.h"

#include "strategy/program/program_file.h"
#include "support/recording_notifier.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_answers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

using namespace kavo;

namespace {

class GeneratorModelTest : public ::testing::Test {
protected:
    GeneratorModelTest() {
        // The drive letter becomes a folder under the temporary directory: c:\mirvap is found at
        // c/mirvap below it.
        QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap/wav"));
        // The files are made out of order and with mixed case, and one is no sound, so the listing
        // has to filter and sort to give A.wav, b.wav.
        for (const char* name : {"b.wav", "A.wav", "note.txt"}) {
            QFile f(dir_.path() + QStringLiteral("/c/mirvap/wav/") + QLatin1String(name));
            // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns from its
            // function and cannot be used in a constructor.
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        model_.load();
    }
    static QString path(const char* name) { return QStringLiteral("c:\\mirvap\\") + QLatin1String(name); }
    bool exists(const char* name) const { return drives_.exists(path(name)); }
    // A long entry row: If 收盤價 > 開盤價 Then.
    void send_entry() {
        // A failure here ends this helper alone; the test that called it goes on.
        ASSERT_TRUE(model_.send({u("017"), u("0340D"), u("009"), u("0310D"), u("021")},
                                {u("If"), u("收盤價"), u(">"), u("開盤價"), u("Then")}));
    }

    // The order of the members matters: drives_ is built from the path of dir_, and model_ is
    // given the address or a reference of the others, so it comes last and is destroyed first.
    QTemporaryDir dir_;
    DriveMapper drives_{dir_.path()};
    ScriptedFileDialogs dialogs_;
    RecordingNotifier notifier_;
    ScriptedAsker asker_;
    // A fixed seed keeps the random numbers the same from run to run.
    QRandomGenerator random_{7};
    GeneratorModel model_{{&drives_, CodePage::big5(), u("c:\\mirvap"), u("0123-ABCD"), &random_},
                          dialogs_, notifier_, asker_};
};

TEST_F(GeneratorModelTest, LoadListsTheSoundsAndSetsTheDefaults) {
    EXPECT_EQ(model_.sound_files(), (QStringList{u("A.wav"), u("b.wav")}));
    EXPECT_EQ(model_.default_sound(), u("A.wav"));
    EXPECT_EQ(model_.settings(), loaded_generator_settings(u("A.wav")));
    EXPECT_EQ(model_.caption(), u("策略產生器 - [未命名]"));

    QTemporaryDir empty;
    DriveMapper drives{empty.path()};
    // A second model on an empty drive, without the sounds folder. It leaves out the last two
    // values of the setup, which loading gets by without.
    GeneratorModel bare{{&drives, CodePage::big5(), u("c:\\mirvap")}, dialogs_, notifier_, asker_};
    bare.load();
    EXPECT_TRUE(bare.sound_files().isEmpty());
    EXPECT_EQ(bare.settings().long_side.entry.sound_file, QString());
}

TEST_F(GeneratorModelTest, NewFileAsksFirst) {
    send_entry();
    model_.settings().general.product = u("TE 電子期");
    // The answers are used up in order. The no must keep the row; the yes must clear the grid and
    // also replace the settings, where the product was changed.
    asker_.answers = {Asker::Answer::no};
    EXPECT_FALSE(model_.new_file());
    EXPECT_EQ(model_.grids().grid(0).row_count(), 1);
    EXPECT_EQ(asker_.questions, QStringList{u("是否放棄目前資料?")});
    EXPECT_EQ(asker_.captions, QStringList{u("注意")});
    asker_.answers = {Asker::Answer::yes};
    EXPECT_TRUE(model_.new_file());
    EXPECT_EQ(model_.grids().grid(0).row_count(), 0);
    EXPECT_EQ(model_.settings(), new_file_generator_settings(u("A.wav")));
    EXPECT_EQ(model_.caption(), u("KAVO策略產生器 - [未命名]"));
}

// A line is stored as tokens joined by "|" and texts joined by full-width spaces. Either character
// inside a token or text would split it in two when the row is read back, so such a line is
// refused.
TEST_F(GeneratorModelTest, SendChecksTheLineAndRefusesWhatCannotBeStored) {
    struct Case {
        QStringList tokens;
        QStringList texts;
        const char16_t* message;
    };
    // In turn: an If without its Then, one left bracket with no right one, a "|" inside a token
    // and a full-width space inside a text.
    const Case cases[] = {
        {{u("017")}, {u("If")}, u" 語法錯誤!!"},
        {{u("017"), u("006"), u("0340D"), u("009"), u("0310D"), u("021")},
         {u("If"), u("("), u("收盤價"), u(">"), u("開盤價"), u("Then")}, u" 左括弧數不等於右括弧數!!"},
        {{u("114a|b")}, {u("註解")}, u"條件中的文字不可包含「|」或全形空白!!"},
        {{u("114a")}, {u("註解　a")}, u"條件中的文字不可包含「|」或全形空白!!"},
    };
    for (const Case& c : cases) {
        notifier_.clear();
        EXPECT_FALSE(model_.send(c.tokens, c.texts));
        EXPECT_EQ(notifier_.messages, QStringList{QString::fromUtf16(c.message)}) << c.tokens.join('|').toStdString();
        EXPECT_EQ(model_.grids().grid(0).row_count(), 0);
    }
    notifier_.clear();
    // An empty line is refused without a message, unlike the cases above.
    EXPECT_FALSE(model_.send({}, {}));
    EXPECT_TRUE(notifier_.messages.isEmpty());
    // 500 rows fill the grid; the next line is sound in itself and is refused for the row limit
    // alone.
    for (int i = 0; i < 500; ++i) send_entry();
    EXPECT_FALSE(model_.send({u("114a")}, {u("註解")}));
    EXPECT_EQ(notifier_.messages, QStringList{u("本欄已達條件列數上限，無法再加入!!")});
    EXPECT_EQ(model_.grids().grid(0).row_count(), 500);
}

TEST_F(GeneratorModelTest, DeleteAndClearAskOnlyWhenThereIsSomethingToRemove) {
    // A grid of -1 in the result means nothing was changed. With no row there is nothing to
    // confirm, so no question may be asked either.
    EXPECT_EQ(model_.delete_row(0).grid, -1);
    EXPECT_EQ(model_.clear_grid(0).grid, -1);
    EXPECT_TRUE(asker_.questions.isEmpty());
    send_entry();
    send_entry();
    // Deleting works on the marked row, so row 2 is marked first. The declined deletion has to
    // keep the mark, since the second attempt finds it without another click.
    model_.grids().click(0, 2);
    asker_.answers = {Asker::Answer::no, Asker::Answer::yes, Asker::Answer::yes};
    EXPECT_EQ(model_.delete_row(0).grid, -1);
    EXPECT_EQ(model_.grids().grid(0).row_count(), 2);
    EXPECT_EQ(model_.delete_row(0).grid, 0);
    EXPECT_EQ(model_.grids().grid(0).row_count(), 1);
    EXPECT_EQ(model_.clear_grid(0).grid, 0);
    EXPECT_EQ(model_.grids().grid(0).row_count(), 0);
    EXPECT_EQ(asker_.questions, (QStringList{u("是否刪除此行?"), u("是否刪除此行?"), u("是否清除本欄所有程式?")}));
}

TEST_F(GeneratorModelTest, CompileRefusesAStrategyWithoutEntriesBeforeTheDialog) {
    model_.compile();
    EXPECT_EQ(notifier_.messages, QStringList{u("無進場策略，為無效的策略!!")});
    EXPECT_EQ(notifier_.captions, QStringList{QString()});
    // No dialog was asked for, which shows that the check for entries runs before the user is made
    // to choose a file.
    EXPECT_TRUE(dialogs_.asked.empty());
}

TEST_F(GeneratorModelTest, CompileWritesAProgramTheRunnerReads) {
    send_entry();
    // The scripted choice holds the path, the file name and the title; the title comes back as the
    // window title when the program is read.
    dialogs_.choices = {{path("gen.rda"), u("gen.rda"), u("產生的策略")}};
    model_.compile();
    EXPECT_EQ(notifier_.messages, QStringList{u("編譯完畢!!")});
    // The file is read back with the program reader and the same code page, so the test checks
    // what a reader gets and not the bytes.
    StrategyProgram program;
    TitleWindow window;
    ASSERT_TRUE(read_program_file(drives_, path("gen.rda"), CodePage::big5(), program, window));
    EXPECT_EQ(window.title, u("產生的策略"));
    // The entry grid's heading is stored as a token of code 114 with its text behind it, and the
    // row's own tokens follow at index 3.
    EXPECT_EQ(program.program_lines[0], u("114多單進場"));
    EXPECT_EQ(program.program_lines[3], u("017|0340D|009|0310D|021"));
}

// A grid nested deeper than the runner goes is told before the file dialog; one whose program
// the file cannot hold, after it. Neither touches the old program.
TEST_F(GeneratorModelTest, CompileRefusesWhatTheProgramCannotHoldAndKeepsTheOldOne) {
    send_entry();
    dialogs_.choices = {{path("gen.rda"), u("gen.rda"), u("第一版")}};
    model_.compile();
    ASSERT_EQ(notifier_.messages, QStringList{u("編譯完畢!!")});
    // Reads the compiled file as it stands on disk. The marker text keeps a file that is gone
    // apart from one that is empty.
    const auto bytes = [&] {
        QFile f(dir_.path() + QStringLiteral("/c/mirvap/gen.rda"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QByteArray first = bytes();
    const ConditionRow entry = model_.grids().grid(0).rows[0];

    // Nineteen rows that each open an If, one more than the 18 levels allowed. The rows are put in
    // with fill, past the checks that send makes.
    QList<ConditionRow> deep(19, entry);
    deep.append(ConditionRow{u("019"), u("Else")});
    model_.grids().fill(0, deep);
    notifier_.clear();
    // The record of the first compile's dialog has to go, or the check that no dialog was asked
    // would fail.
    dialogs_.asked.clear();
    model_.compile();
    EXPECT_EQ(notifier_.messages, QStringList{u("「多單建倉」的If巢狀超過18層，無法編譯!!")});
    EXPECT_TRUE(dialogs_.asked.empty());
    EXPECT_EQ(bytes(), first);

    // 480 rows are below the grid's limit of 500 and are not nested too deep once filled in, yet
    // their program is too large for the file. This shows only after the path is chosen, so a
    // choice and the yes to overwriting are scripted.
    model_.grids().fill(0, QList<ConditionRow>(480, entry));
    notifier_.clear();
    dialogs_.choices = {{path("gen.rda"), u("gen.rda"), u("第二版")}};
    asker_.answers = {Asker::Answer::yes};
    model_.compile();
    ASSERT_EQ(notifier_.messages.size(), 1);
    // Just the beginning is compared; the rest of the message is left open.
    EXPECT_TRUE(notifier_.messages[0].startsWith(u("策略程式有"))) << notifier_.messages[0].toStdString();
    EXPECT_EQ(bytes(), first);
}

TEST_F(GeneratorModelTest, CancelAndNoToTheOverwriteQuestionWriteNothing) {
    send_entry();
    model_.compile();  // the dialog cancelled
    EXPECT_TRUE(notifier_.messages.isEmpty());
    EXPECT_FALSE(exists("gen.rda"));

    dialogs_.choices = {{path("gen.rda"), u("gen.rda"), u("第一版")}};
    model_.compile();
    // The content of the first compile is kept, so that the end of the test can show the declined
    // overwrite left it byte for byte the same.
    const QByteArray first = [&] {
        QFile f(dir_.path() + QStringLiteral("/c/mirvap/gen.rda"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    notifier_.clear();
    dialogs_.choices = {{path("gen.rda"), u("gen.rda"), u("第二版")}};
    asker_.answers = {Asker::Answer::no};
    model_.compile();
    EXPECT_EQ(asker_.questions, QStringList{u("檔案已存在，是否覆蓋?")});
    EXPECT_TRUE(notifier_.messages.isEmpty());
    QFile f(dir_.path() + QStringLiteral("/c/mirvap/gen.rda"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
}

TEST_F(GeneratorModelTest, AFailedWriteIsToldAndNoSuccess) {
    send_entry();
    // The path is good and the title is what makes the write fail: 48 characters, two bytes apiece
    // in Big5, come to 96 bytes.
    dialogs_.choices = {{path("gen.rda"), u("gen.rda"), QString(48, u'題')}};
    model_.compile();
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_NE(notifier_.messages[0], u("編譯完畢!!"));
    // A failed write must not leave a file behind, not even a partial one.
    EXPECT_FALSE(exists("gen.rda"));
}

TEST_F(GeneratorModelTest, SettingsSavedOpenAgainAndAFileThatDoesNotReadChangesNothing) {
    send_entry();
    model_.settings().general.period = u("15分線");
    model_.settings().short_side.exit.stop_loss = true;
    dialogs_.choices = {{path("mine.sda"), {}, u("設定")}};
    model_.save();
    EXPECT_EQ(notifier_.messages, QStringList{u("存檔完畢!!")});
    EXPECT_EQ(model_.caption(), u("策略產生器 - [未命名]")) << "saving leaves the caption";
    // A copy, because new_file below replaces the settings and the comparison needs the values as
    // they were saved.
    const GeneratorSettings saved = model_.settings();

    asker_.answers = {Asker::Answer::yes};
    // The window is emptied first, so what is found after opening can have come from the file
    // alone.
    ASSERT_TRUE(model_.new_file());
    dialogs_.choices = {{path("mine"), {}, {}}};  // no "." in the name: ".sda" is added
    ASSERT_TRUE(model_.open());
    EXPECT_EQ(model_.caption(), u("KAVO策略產生器 - [c:\\mirvap\\mine.sda]"));
    EXPECT_EQ(model_.settings(), saved);
    ASSERT_EQ(model_.grids().grid(0).row_count(), 1);
    EXPECT_EQ(model_.grids().grid(0).rows[0].line, u("017|0340D|009|0310D|021"));

    // Cut off: refused as a whole, nothing of the window changes.
    QFile f(dir_.path() + QStringLiteral("/c/mirvap/mine.sda"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Half a file still has a readable beginning. The changed product, the row and the caption
    // checked below show that nothing of that beginning was taken over.
    f.resize(f.size() / 2);
    f.close();
    model_.settings().general.product = u("TF 金融期");
    notifier_.clear();
    dialogs_.choices = {{path("mine.sda"), {}, {}}};
    EXPECT_FALSE(model_.open());
    EXPECT_EQ(notifier_.messages.size(), 1);
    EXPECT_EQ(model_.settings().general.product, u("TF 金融期"));
    EXPECT_EQ(model_.grids().grid(0).row_count(), 1);
    EXPECT_EQ(model_.caption(), u("KAVO策略產生器 - [c:\\mirvap\\mine.sda]"));

    notifier_.clear();
    EXPECT_FALSE(model_.open());  // cancelled
    EXPECT_TRUE(notifier_.messages.isEmpty());
}

}  // namespace
