// The palette of the editor with its own catalogue: its buttons, their captions, and their members.
#include "editor/ui/editor_window.h"

#include "dialogs/dialog_exchange.h"
#include "dialogs/ui/parameter_dialog.h"
#include "strategy/program/function_codes.h"
#include "support/dialog_host.h"
#include "support/palette_fit.h"
#include "support/qt_app.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using namespace kavo;

namespace {

// Checks the palette of a window whose setup names no catalogue but does supply a dialog exchange.
// Three tests walk the function codes from 0 up to kFunctionCodeCount, where a null palette_button
// means that the code has no button. The last one clicks two buttons and answers the entry windows
// they open from a queue. SetUp builds a new window for each test once the folder and the setup
// are ready.
class EditorPaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap")));
        setup_.drives = &drives_;
        setup_.base_folder = u("c:\\mirvap");
        setup_.notifier = &notifier_;
        setup_.exchange = &exchange_;
        window_ = std::make_unique<EditorWindow>(setup_);
    }

    QTemporaryDir dir_;
    DriveMapper drives_{dir_.path()};
    RecordingNotifier notifier_;
    DialogExchange exchange_;
    EditorWindowSetup setup_;
    // Declared last, so it is destroyed first, while the objects that setup_ points to still
    // exist.
    std::unique_ptr<EditorWindow> window_;
};

TEST_F(EditorPaletteTest, EveryButtonButTheStockCodeIsEnabled) {
    int buttons = 0;
    for (int code = 0; code < kFunctionCodeCount; ++code) {
        QPushButton* b = window_->palette_button(code);
        if (!b) continue;
        ++buttons;
        // 股票代號 composes nothing: its button stays, greyed.
        EXPECT_EQ(b->isEnabled(), code != fn::Unused099) << code << " " << b->text().toStdString();
    }
    // Codes without a button are skipped above, so an empty palette would pass without this bound.
    EXPECT_GT(buttons, 200);
}

TEST_F(EditorPaletteTest, ButtonsAreTheListedCodesBelowVaAndEveryNamedCodeFromIt) {
    QList<int> below_va;
    for (int code = 0; code < fn::Va; ++code) {
        if (window_->palette_button(code)) below_va << code;
    }
    QList<int> listed;
    // Ranges include both ends, so {65, 65} is one code; together they list 71. The first pair is
    // spelled out to give the bare ones their type. They must stay in ascending order, as the
    // lists are compared in order.
    for (const auto& [first, last] : {std::pair{0, 29}, {31, 37}, {59, 62}, {65, 65}, {69, 90}, {93, 99}}) {
        for (int code = first; code <= last; ++code) listed << code;
    }
    EXPECT_EQ(below_va, listed);
    for (int code = fn::Va; code < kFunctionCodeCount; ++code) {
        const FunctionCodeInfo* info = function_code_info(code);
        const bool named = info->kind != CodeKind::Unused && info->caption && info->caption[0] != 0;
        // Compared as two truth values, so a missing button and a surplus one both fail.
        EXPECT_EQ(window_->palette_button(code) != nullptr, named) << code;
    }
    EXPECT_EQ(window_->palette_button(fn::Unused099)->text(), u("股票代號"));
    EXPECT_EQ(window_->palette_button(fn::Number)->text(), u("數字"));
}

TEST_F(EditorPaletteTest, EveryCaptionIsWholeOnItsButton) {
    // The layout gives the buttons their final sizes when the window is shown, so this comes
    // before measuring.
    window_->show();
    for (int code = 0; code < kFunctionCodeCount; ++code) {
        if (const QPushButton* b = window_->palette_button(code)) expect_caption_fits(b);
    }
    EXPECT_TRUE(window_->testAttribute(Qt::WA_AlwaysShowToolTips));
}

// A refused entry comes back in the window it was typed in: the number dialog and the comment's
// input box, each cancelled once it is seen.
TEST_F(EditorPaletteTest, ARefusedEntryOpensItsWindowAgainWithTheText) {
    // One digit more than the 20 that the refusal message allows.
    const QString digits21 = u("123456789012345678901");
    ::DialogHost dialogs;
    // The four answers are used in order: number refused, number reopened, comment refused,
    // comment reopened.
    dialogs.answer([&](ParameterDialog& d) {
        d.field_control<QLineEdit>("Text1")->setText(digits21);
        d.ok_button()->click();
    });
    dialogs.answer([&](ParameterDialog& d) {
        EXPECT_EQ(d.objectName(), u("F_input1"));
        EXPECT_EQ(d.field_control<QLineEdit>("Text1")->text(), digits21);
        d.reject();
    });
    dialogs.answer([](QInputDialog& d) {
        // The bar separates the tokens of a program line, so a comment cannot contain it.
        d.setTextValue(u("買|進"));
        d.accept();
    });
    dialogs.answer([](QInputDialog& d) {
        EXPECT_EQ(d.labelText(), u("請輸入註解文字"));
        EXPECT_EQ(d.textValue(), u("買|進"));
        auto* line = d.findChild<QLineEdit*>();
        EXPECT_FALSE(line->hasSelectedText());
        // The text has three characters, so the cursor stands after the last one and further
        // typing adds to the text instead of replacing it.
        EXPECT_EQ(line->cursorPosition(), 3);
        d.reject();
    });
    window_->show();
    window_->palette_button(fn::Number)->click();
    window_->palette_button(fn::Comment)->click();
    EXPECT_EQ(notifier_.messages, (QStringList{u("「數」的參數格式不對：數字超過 20 個字"), u("文字不可含有「|」符號!!")}));
    // Had a window not reopened, its answer would still be waiting.
    EXPECT_EQ(dialogs.waiting(), 0);
    window_->model().load_current_line();
    // Neither refused entry may leave a token on the line.
    EXPECT_TRUE(window_->model().program().line_tokens.isEmpty());
}

}  // namespace
