// The sniper's commands as its window runs them, with the dialogs, questions and messages
// answered by the test.

#include "sniper/sniper_model.h"

#include "program_files/file_dialogs.h"
#include "sniper/sniper_compile.h"
#include "strategy/program/program_file.h"
#include "support/recording_notifier.h"
#include "support/scripted_answers.h"
#include "support/scripted_file_dialogs.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

using namespace kavo;

namespace {

// Runs the model against a temporary folder mapped as drive c. Members are built in the order
// declared, and the later ones need the earlier: drives_ takes the path of dir_, and model_ takes
// the drive map, the random source, the dialogs, the notifier and the asker. Keep model_ last.
class SniperModelTest : public ::testing::Test {
protected:
    SniperModelTest() {
        QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap/wav"));
        // b.wav is made before A.wav and note.txt lies beside them, so a list of A.wav, b.wav
        // shows both the sorting and the filter on the extension.
        for (const char* name : {"b.wav", "A.wav", "note.txt"}) {
            QFile f(dir_.path() + QStringLiteral("/c/mirvap/wav/") + QLatin1String(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // model_ was built before this constructor body made the files, so it has to read the
        // folder again. fill_catalogue() does what the window leaves to its timer; until then
        // choose() refuses every name.
        model_.load();
        model_.fill_catalogue();
    }
    static QString path(const char* name) { return QStringLiteral("c:\\mirvap\\") + QLatin1String(name); }
    QString host(const char* name) const { return dir_.path() + QStringLiteral("/c/mirvap/") + QLatin1String(name); }
    // A file that cannot be opened gives "<missing>", so it can be told from an empty one.
    QByteArray bytes(const char* name) const {
        QFile f(host(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // MA黃金交叉 with the boxes' 10 and 20.
    void send_golden_cross(int grid = 0) {
        // send() fills the current list, so the list is picked first. The first box is left at the
        // 10 that loading put there. A failed ASSERT leaves only this helper, not the calling
        // test, which is why callers check the row count as well.
        model_.grids().choose(grid);
        ASSERT_TRUE(model_.choose(u("MA黃金交叉")));
        model_.parameters()[1] = u("20");
        ASSERT_TRUE(model_.send());
    }

    QTemporaryDir dir_;
    DriveMapper drives_{dir_.path()};
    ScriptedFileDialogs dialogs_;
    RecordingNotifier notifier_;
    ScriptedAsker asker_;
    // A fixed seed, so that each run draws the same numbers.
    QRandomGenerator random_{7};
    SniperModel model_{{&drives_, CodePage::big5(), u("c:\\mirvap"), u("0123-ABCD"), &random_}, dialogs_, notifier_, asker_};
};

TEST_F(SniperModelTest, LoadListsTheSoundsAndWaitsForTheCatalogue) {
    // Built when the files are already there, this model lists them without a call of load().
    SniperModel fresh{{&drives_, CodePage::big5(), u("c:\\mirvap"), u("0123-ABCD"), &random_}, dialogs_, notifier_, asker_};
    EXPECT_EQ(fresh.sound_files(), (QStringList{u("A.wav"), u("b.wav")}));
    EXPECT_EQ(fresh.settings(), loaded_sniper_settings(u("A.wav")));
    EXPECT_EQ(fresh.parameters(), QStringList(kSniperParameterBoxes, u("10")));
    EXPECT_FALSE(fresh.catalogue_ready());
    EXPECT_FALSE(fresh.choose(u("MA黃金交叉"))) << "a click before the first tick chooses nothing";
    fresh.fill_catalogue();
    EXPECT_TRUE(fresh.choose(u("MA黃金交叉")));
}

TEST_F(SniperModelTest, AChoiceKeepsTheBoxesAndAGroupChoosesNothing) {
    model_.parameters()[0] = u("7");
    ASSERT_TRUE(model_.choose(u("MA黃金交叉")));
    EXPECT_EQ(sniper_condition_label(*model_.chosen()), u("MA黃金交叉"));
    // 黃金交叉 is the heading of a group in the tree. It is refused just like an unknown name, and the
    // earlier choice stays.
    EXPECT_FALSE(model_.choose(u("黃金交叉")));
    EXPECT_FALSE(model_.choose(u("no such node")));
    EXPECT_EQ(sniper_condition_label(*model_.chosen()), u("MA黃金交叉"));
    EXPECT_EQ(model_.parameters()[0], u("7"));
}

TEST_F(SniperModelTest, SendPutsTheChosenConditionInTheCurrentList) {
    EXPECT_FALSE(model_.send()) << "nothing chosen";
    EXPECT_TRUE(notifier_.messages.isEmpty());

    send_golden_cross();
    ASSERT_EQ(model_.grids().grid(0).row_count(), 1);
    // The 10 and 20 come from the boxes and the 5分 from the period the settings load with.
    EXPECT_EQ(model_.grids().grid(0).rows[0].text, u("If　5分_均線交叉( 10 , 20 )　=　是　And　交叉類型　=　1　Then"));
    EXPECT_EQ(model_.last_change().grid, 0);

    // The period is read when a condition is sent: the new row says 15分, and the row already in
    // list 0 is not touched.
    model_.settings().period = u("15分線");
    send_golden_cross(1);
    ASSERT_EQ(model_.grids().grid(1).row_count(), 1);
    EXPECT_TRUE(model_.grids().grid(1).rows[0].text.startsWith(u("If　15分_"))) << model_.grids().grid(1).rows[0].text.toStdString();
    EXPECT_EQ(model_.grids().grid(0).row_count(), 1);
}

TEST_F(SniperModelTest, RefusedParametersAreToldAndSendNothing) {
    ASSERT_TRUE(model_.choose(u("MA黃金交叉")));
    // 1000 and -5 are numbers and are still refused, so send() checks more than whether the box
    // holds a number. The loop asks for exactly one message with some text; the wording for a
    // value that is no number is pinned after it.
    for (const char* value : {"abc", "", "1000", "-5"}) {
        SCOPED_TRACE(value);
        notifier_.clear();
        model_.parameters()[0] = u(value);
        EXPECT_FALSE(model_.send());
        ASSERT_EQ(notifier_.messages.size(), 1);
        EXPECT_FALSE(notifier_.messages[0].isEmpty());
        EXPECT_EQ(model_.grids().grid(0).row_count(), 0);
    }
    model_.parameters()[0] = u("abc");
    notifier_.clear();
    model_.send();
    EXPECT_EQ(notifier_.messages, QStringList{QString::fromUtf16(kSniperParameterNotANumber)});
}

TEST_F(SniperModelTest, AFullListRefusesTheHundredAndFirstRow) {
    for (int i = 0; i < 100; ++i) send_golden_cross();
    ASSERT_EQ(model_.grids().grid(0).row_count(), 100);
    // The condition and its values still stand from the hundredth send, so the full list is the
    // one thing left to refuse this one. The notifier was not cleared, so the single message also
    // shows that the hundred sends before said nothing.
    EXPECT_FALSE(model_.send());
    EXPECT_EQ(notifier_.messages, QStringList{QString::fromUtf16(kGridFullMessage)});
    EXPECT_EQ(notifier_.captions, QStringList{u("錯誤")});
    EXPECT_EQ(model_.grids().grid(0).row_count(), 100);
}

TEST_F(SniperModelTest, DeleteClearAndNewFileAskFirst) {
    send_golden_cross();
    send_golden_cross();
    // A change whose grid is -1 means that no list was altered.
    EXPECT_EQ(model_.delete_row(0).grid, -1) << "no row marked: no question";
    model_.grids().click(0, 1);
    // The answers are used up in order: the first delete gets No and keeps both rows, the second
    // gets Yes and leaves one.
    asker_.answers = {Asker::Answer::no, Asker::Answer::yes};
    EXPECT_EQ(model_.delete_row(0).grid, -1);
    EXPECT_EQ(model_.grids().grid(0).row_count(), 2);
    model_.delete_row(0);
    EXPECT_EQ(model_.grids().grid(0).row_count(), 1);

    asker_.answers = {Asker::Answer::no, Asker::Answer::yes};
    model_.clear_grid(0);
    EXPECT_EQ(model_.grids().grid(0).row_count(), 1);
    model_.clear_grid(0);
    EXPECT_EQ(model_.grids().grid(0).row_count(), 0);
    EXPECT_EQ(model_.clear_grid(0).grid, -1) << "an empty list: no question";

    send_golden_cross(1);
    SniperSettings& s = model_.settings();
    // Values away from the defaults on both sides of the rule: the direction, the sound file and
    // the parameter box have to survive a new file, while the stop-loss and the lots have to fall
    // back.
    s.long_side = true;
    s.short_side = false;
    s.entry_sound_file = u("b.wav");
    s.stop_loss = true;
    s.lots = u("3");
    model_.parameters()[2] = u("30");
    asker_.answers = {Asker::Answer::no, Asker::Answer::yes};
    EXPECT_FALSE(model_.new_file());
    EXPECT_EQ(model_.settings().lots, u("3"));
    ASSERT_TRUE(model_.new_file());
    EXPECT_EQ(asker_.questions.back(), u("是否放棄目前資料?"));
    EXPECT_EQ(asker_.captions.back(), u("注意"));
    EXPECT_TRUE(model_.settings().long_side);
    EXPECT_EQ(model_.settings().entry_sound_file, u("b.wav"));
    EXPECT_FALSE(model_.settings().stop_loss);
    EXPECT_EQ(model_.settings().lots, u("1"));
    EXPECT_EQ(model_.grids().grid(1).row_count(), 0);
    // The last send had made list 1 current; a new file goes back to list 0.
    EXPECT_EQ(model_.grids().current_grid(), 0);
    EXPECT_EQ(model_.parameters()[2], u("30"));
    ASSERT_NE(model_.chosen(), nullptr);
}

TEST_F(SniperModelTest, CompileWritesQtrdUnderTheTitleOfTheLastSave) {
    // With no entry row the compile is refused before anything is written, so qtrd.rda does not
    // exist afterwards.
    model_.compile();
    EXPECT_EQ(notifier_.messages, QStringList{QString::fromUtf16(kNoEntryMessage)});
    EXPECT_EQ(notifier_.captions, QStringList{QString()});
    EXPECT_EQ(bytes("qtrd.rda"), "<missing>");

    send_golden_cross();
    notifier_.clear();
    model_.compile();
    EXPECT_EQ(notifier_.messages, QStringList{u("當沖策略已待命!")});
    EXPECT_TRUE(dialogs_.asked.empty()) << "no dialog and no question";
    StrategyProgram program;
    TitleWindow window;
    ASSERT_TRUE(read_program_file(drives_, path("qtrd.rda"), CodePage::big5(), program, window));
    EXPECT_EQ(window.title, QString::fromUtf16(kSniperDefaultTitle));
    EXPECT_EQ(program.program_lines[0], u("114空單進場"));
    // A row's stored line goes into the program unchanged, here as the fourth line.
    EXPECT_EQ(program.program_lines[3], model_.grids().grid(0).rows[0].line);

    // The third value of a choice is the title typed in the save dialog. The save hands it to the
    // model, and the next compile writes it into the program.
    dialogs_.choices = {{path("day.qda"), {}, u("早盤狙擊")}};
    model_.save();
    notifier_.clear();
    model_.compile();  // replaced without a question
    EXPECT_EQ(notifier_.messages, QStringList{u("當沖策略已待命!")});
    ASSERT_TRUE(read_program_file(drives_, path("qtrd.rda"), CodePage::big5(), program, window));
    EXPECT_EQ(window.title, u("早盤狙擊"));

    // A title the settings file refuses is not taken.
    dialogs_.choices = {{path("long.qda"), {}, QString(48, u'題')}};
    notifier_.clear();
    model_.save();
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_NE(notifier_.messages[0], u("存檔完畢!!"));
    EXPECT_EQ(model_.program_title(), u("早盤狙擊"));
}

// Rows restored from a file edited elsewhere can outgrow the program file or nest too deep:
// refused before the file is opened. A folder that cannot be written fails the same way.
TEST_F(SniperModelTest, AFailedCompileIsToldAndLeavesTheOldProgram) {
    send_golden_cross();
    model_.compile();
    const QByteArray before = bytes("qtrd.rda");
    ASSERT_NE(before, "<missing>");
    const ConditionRow cross = model_.grids().grid(0).rows[0];
    // 200 codes of four characters with 199 bars between them make 999 characters a row, so the 30
    // rows below come to almost 30,000.
    const QString wide = QStringList(200, u("0251")).join(u'|');
    model_.grids().fill(0, QList<ConditionRow>(30, ConditionRow{wide, u("數")}));
    notifier_.clear();
    model_.compile();
    EXPECT_EQ(notifier_.messages, QStringList{u("策略編譯失敗!!")});
    EXPECT_EQ(notifier_.captions, QStringList{u("錯誤")});
    EXPECT_EQ(notifier_.icons, std::vector{NoticeIcon::information});
    EXPECT_EQ(bytes("qtrd.rda"), before);

    // Rows past the runner's If levels that cannot be set apart: told in the list's words.
    QList<ConditionRow> deep(19, cross);
    // Nineteen Ifs are one more than the 18 levels the message names. Length alone is no obstacle,
    // since run_test.cpp compiles entry lists of 100 plain rows; it is the Else at the end that
    // keeps these rows together.
    deep.append(ConditionRow{u("019"), u("Else")});
    model_.grids().fill(1, deep);
    // The entry list gets a single good row again, so that the refusal can come from the exit list
    // alone.
    model_.grids().fill(0, {cross});
    notifier_.clear();
    model_.compile();
    EXPECT_EQ(notifier_.messages, QStringList{u("「平倉條件」的If巢狀超過18層，無法編譯!!")});
    EXPECT_EQ(bytes("qtrd.rda"), before);

    // The folder of this model was not created. Choosing and sending work without it, the compile
    // fails, and the last check shows that the compile did not make the folder.
    SniperModel elsewhere{{&drives_, CodePage::big5(), u("c:\\nofolder"), u("0123-ABCD"), &random_}, dialogs_, notifier_, asker_};
    elsewhere.fill_catalogue();
    ASSERT_TRUE(elsewhere.choose(u("MA黃金交叉")));
    ASSERT_TRUE(elsewhere.send());
    notifier_.clear();
    elsewhere.compile();
    EXPECT_EQ(notifier_.messages, QStringList{u("策略編譯失敗!!")});
    EXPECT_FALSE(QDir(dir_.path() + u("/c/nofolder")).exists());
}

TEST_F(SniperModelTest, SettingsSavedOpenAgainAndAFileThatDoesNotReadChangesNothing) {
    send_golden_cross();
    send_golden_cross(1);
    model_.settings().period = u("30分線");
    model_.settings().trailing = true;
    model_.settings().command_file = u("d:\\x.txt");
    dialogs_.choices = {{path("mine.qda"), {}, u("設定")}};
    model_.save();
    EXPECT_EQ(notifier_.messages, QStringList{u("存檔完畢!!")});
    EXPECT_EQ(dialogs_.asked, std::vector<FileDialogMember>{FileDialogMember::SaveSniperSettings});
    // Copies, because new_file() below resets the model's own settings and lists.
    const SniperSettings saved = model_.settings();
    const ConditionGrids saved_grids = model_.grids();

    // An existing file answered No is left as it was.
    model_.settings().lots = u("9");
    dialogs_.choices = {{path("mine.qda"), {}, u("設定")}};
    asker_.answers = {Asker::Answer::no};
    notifier_.clear();
    model_.save();
    EXPECT_EQ(asker_.questions, QStringList{u("檔案已存在，是否覆蓋?")});
    EXPECT_TRUE(notifier_.messages.isEmpty());

    asker_.answers = {Asker::Answer::yes};
    ASSERT_TRUE(model_.new_file());
    dialogs_.choices = {{path("mine"), {}, {}}};  // no "." in the name: ".qda" is added
    ASSERT_TRUE(model_.open());
    EXPECT_EQ(dialogs_.asked.back(), FileDialogMember::OpenSniperSettings);
    EXPECT_EQ(model_.settings(), saved);
    for (int g = 0; g < kSniperGridCount; ++g) EXPECT_EQ(model_.grids().grid(g).rows, saved_grids.grid(g).rows);

    // Cut off: refused as a whole, nothing of the window changes.
    QFile f(host("mine.qda"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() / 2);
    f.close();
    // The product and the current list are moved away from what the file holds, so even a partly
    // applied read would show.
    model_.settings().product = u("TF 金融期");
    model_.grids().choose(1);
    notifier_.clear();
    dialogs_.choices = {{path("mine.qda"), {}, {}}};
    EXPECT_FALSE(model_.open());
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_TRUE(notifier_.messages[0].startsWith(path("mine.qda"))) << notifier_.messages[0].toStdString();
    EXPECT_EQ(notifier_.captions[0], u("錯誤"));
    EXPECT_EQ(model_.settings().product, u("TF 金融期"));
    EXPECT_EQ(model_.grids().grid(1).row_count(), 1);
    EXPECT_EQ(model_.grids().current_grid(), 1);

    notifier_.clear();
    EXPECT_FALSE(model_.open());  // cancelled
    EXPECT_TRUE(notifier_.messages.isEmpty());
}

TEST(SniperTypedText, TheFilesSeparatorsAreRefused) {
    // The half-width ~ and the full-width ～ are both refused, and so are the bar and the double
    // quote; an ordinary path or phone number gives no refusal.
    for (const auto& [text, refused] : std::vector<std::pair<const char*, bool>>{
             {"c:\\cmd.txt", false}, {"0912345678", false}, {"a|b", true}, {"a~", true}, {"～", true}, {"\"x\"", true}}) {
        EXPECT_EQ(SniperModel::typed_text_refusal(u(text)).has_value(), refused) << text;
    }
}

}  // namespace
