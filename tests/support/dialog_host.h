#pragma once
// Answers the modal dialogs the code under test opens, in the order the test queued the answers,
// and keeps the title of each one it saw. A dialog that finds no answer waiting is closed and
// fails the test when the host goes, as does an answer no dialog took.
//
//     DialogHost dialogs;
//     dialogs.answer([](NewIdentityDialog& d) { d.controls().T_name->setText("x"); d.accept(); });
//     dialogs.click("否");
//     dialogs.reject();
//     run_the_code();
//     EXPECT_EQ(dialogs.titles(), ...);

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <type_traits>

namespace dialog_host_detail {

// The dialog type an answer takes: its callable's one argument.
template <typename F>
struct argument_of : argument_of<decltype(&F::operator())> {};
template <typename C, typename R, typename A>
struct argument_of<R (C::*)(A) const> {
    using type = A;
};
template <typename C, typename R, typename A>
struct argument_of<R (C::*)(A)> {
    using type = A;
};
template <typename R, typename A>
struct argument_of<R (*)(A)> {
    using type = A;
};
template <typename R, typename A>
struct argument_of<R(A)> {
    using type = A;
};

}  // namespace dialog_host_detail

class DialogHost : public QObject {
public:
    DialogHost() { qApp->installEventFilter(this); }
    ~DialogHost() override {
        qApp->removeEventFilter(this);
        if (!unanswered_.isEmpty()) ADD_FAILURE() << "dialogs without an answer: " << unanswered_.join(u", ").toStdString();
        if (!answers_.empty()) ADD_FAILURE() << answers_.size() << " answer(s) no dialog took; dialogs seen: " << titles_.join(u", ").toStdString();
    }
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;

    // The next dialog goes to `answer`, a callable taking the dialog as a QDialog& or as the kind
    // it must be (QMessageBox&, QFileDialog&, ...).
    template <typename Answer>
    void answer(Answer answer) {
        using Dialog = std::remove_cv_t<std::remove_reference_t<typename dialog_host_detail::argument_of<Answer>::type>>;
        answers_.push_back([answer](QWidget& widget) mutable {
            auto* dialog = qobject_cast<Dialog*>(&widget);
            if (!dialog) {
                ADD_FAILURE() << "a " << widget.metaObject()->className() << " came up where the test expected a "
                              << Dialog::staticMetaObject.className();
                close(widget);
                return;
            }
            answer(*dialog);
        });
    }
    void accept() {
        answer([](QDialog& d) { d.accept(); });
    }
    void reject() {
        answer([](QDialog& d) { d.reject(); });
    }
    // Clicks the dialog's button of that text, its shortcut mark (&) aside.
    void click(const QString& text) {
        answer([text](QDialog& d) {
            for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
                if (QString(b->text()).remove(u'&') == text) return b->click();
            }
            ADD_FAILURE() << "no button " << text.toStdString() << " in " << d.windowTitle().toStdString();
            d.reject();
        });
    }

    // The titles of the dialogs seen, in order.
    const QStringList& titles() const { return titles_; }
    qsizetype waiting() const { return qsizetype(answers_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !widget->isModal()) return false;
        // Answered from the dialog's own event loop, once it is up.
        QTimer::singleShot(0, widget, [this, dialog = QPointer<QWidget>(widget)] {
            if (dialog && dialog->isVisible()) take(*dialog);
        });
        return false;
    }

private:
    void take(QWidget& dialog) {
        titles_ << dialog.windowTitle();
        if (answers_.empty()) {
            unanswered_ << dialog.windowTitle();
            close(dialog);
            return;
        }
        std::function<void(QWidget&)> answer = std::move(answers_.front());
        answers_.pop_front();
        QPointer<QWidget> guard(&dialog);
        answer(dialog);
        // An answer stopped by a failed assertion must not leave the test waiting on the dialog.
        if (guard && guard->isVisible() && ::testing::Test::HasFailure()) close(*guard);
    }
    static void close(QWidget& dialog) {
        if (auto* d = qobject_cast<QDialog*>(&dialog)) d->reject();
        else dialog.close();
    }

    std::deque<std::function<void(QWidget&)>> answers_;
    QStringList titles_;
    QStringList unanswered_;
};
