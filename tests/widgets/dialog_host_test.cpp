// The dialog host that the window tests answer their dialogs with: a dialog it cannot answer
// must fail the test and close, never leave it waiting.

#include "support/qt_app.h"
#include "support/dialog_host.h"

#include <gtest/gtest-spi.h>

#include <QMessageBox>

namespace {

// Answers are queued before any dialog opens and taken in that order: the first goes to the static
// question box, whose button is found by its text, the second to a plain QDialog. Titles are kept
// in the order shown.
TEST(DialogHost, AnswersInTurnAndKeepsTheTitles) {
    DialogHost dialogs;
    dialogs.click(QStringLiteral("No"));
    dialogs.accept();
    EXPECT_EQ(QMessageBox::question(nullptr, QStringLiteral("first"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No),
              QMessageBox::No);
    QDialog second;
    second.setWindowTitle(QStringLiteral("second"));
    EXPECT_EQ(second.exec(), QDialog::Accepted);
    EXPECT_EQ(dialogs.titles(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST(DialogHost, WhatItCannotAnswerFailsTheTestAndCloses) {
    // EXPECT_NONFATAL_FAILURE wants exactly one failure with this text, so an exec() that returned
    // anything but Rejected would add a second one and fail the test as well.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogHost dialogs;
            QDialog d;
            d.setWindowTitle(QStringLiteral("late"));
            EXPECT_EQ(d.exec(), QDialog::Rejected);
        },
        "dialogs without an answer: late");
    EXPECT_NONFATAL_FAILURE(
        {
            DialogHost dialogs;
            dialogs.answer([](QMessageBox& box) { box.accept(); });
            QDialog d;
            EXPECT_EQ(d.exec(), QDialog::Rejected);
        },
        "came up where the test expected a QMessageBox");
    EXPECT_NONFATAL_FAILURE(
        {
            DialogHost dialogs;
            dialogs.click(QStringLiteral("Maybe"));
            QDialog d;
            EXPECT_EQ(d.exec(), QDialog::Rejected);
        },
        "no button Maybe");
    // No dialog opens here; the host lives inside the block so that its leftover answer is
    // reported before the macro counts the failures.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogHost dialogs;
            dialogs.accept();
        },
        "1 answer(s) no dialog took");
}

}  // namespace
