/*
 * Runs the teacher's login, the making of a further identity and the password change, each as one
 * blocking call that sends its page requests in turn. An operation first refuses to start while
 * busy, then holds a Running guard until it returns. The window's boxes come through a callback
 * that is read anew before each request. Since the operation can be abandoned or destroyed during
 * a wait, request() and settle() report that, and callers must then return at once without
 * touching a member. Cell 1 of the last reply, kept in first_cell_, decides between success and
 * refusal.
 */
#include "practice/teacher_account.h"

#include "practice/practice_session.h"

#include <QCoreApplication>

namespace kavo {

QString teacher_name_line(const QString& teacher_name) { return QStringLiteral("登入者身份: ") + teacher_name; }

bool is_teacher_role(const QString& role_code) {
    // Exact, case-sensitive match: the empty string left by a failed request is no role, so it
    // ends in a refusal.
    return role_code == QLatin1String("tec") || role_code == QLatin1String("adm");
}

bool is_change_done(const QString& first_cell) { return first_cell == QLatin1String("ok"); }

TeacherPageOperation::TeacherPageOperation(ExamState& exam, ExamHosts hosts, Notifier& notifier,
                                           ServerPageClient* client)
    : exam_(exam), hosts_(std::move(hosts)), notifier_(notifier), client_(client) {
    // client_ is a plain pointer to whichever client is in use; own_client_ is filled only when
    // the caller passed none, and then keeps it alive as long as the operation.
    if (!client_) {
        own_client_ = std::make_unique<ServerPageClient>();
        client_ = own_client_.get();
    }
}

// Calls still on the stack hold their own copies of this shared flag, so they can learn of the
// destruction without reading a dead member.
TeacherPageOperation::~TeacherPageOperation() { *alive_ = false; }

// running_ covers the moments between two requests of one operation, when the client itself is not
// waiting.
bool TeacherPageOperation::busy() const { return running_ || client_->busy(); }

void TeacherPageOperation::abandon() {
    // With nothing running there is no call to end, and the client is left alone.
    if (!running_) return;
    abandoned_ = true;
    // The flag is set before the cancel, so the request that returns because of it already finds
    // the operation abandoned.
    client_->cancel();
}

TeacherPageOperation::Running::Running(TeacherPageOperation& op) : op_(op), alive_(op.alive_) {
    op_.running_ = true;
    // Clears an earlier abandonment, which would otherwise make request() give up before sending
    // anything.
    op_.abandoned_ = false;
}

TeacherPageOperation::Running::~Running() {
    // The guard may be unwound after the operation was destroyed, so it asks its own copy of the
    // flag before writing through op_.
    if (*alive_) op_.running_ = false;
}

std::optional<PageCells> TeacherPageOperation::request(const QString& base, const char16_t* page,
                                                       const QList<QueryKey>& keys) {
    // An abandonment that came between two requests stops the second from being sent.
    if (abandoned_) return std::nullopt;
    const std::shared_ptr<bool> alive = alive_;
    PageCells got = request_page_cells(*client_, hosts_.code_page,
                                       exam_page_address(base, QString::fromUtf16(page), keys));
    // The order matters: abandoned_ is a member and may be read only once the local copy says the
    // operation still exists.
    if (!*alive || abandoned_) return std::nullopt;
    return got;
}

bool TeacherPageOperation::settle() {
    const std::shared_ptr<bool> alive = alive_;
    // A handler run here may close the window or destroy the operation, hence the same local copy
    // of the flag as in request().
    QCoreApplication::processEvents();
    return *alive && !abandoned_;
}

void TeacherPageOperation::take_first_cell(const PageCells& got) {
    first_cell_ = got.outcome == PageCells::Outcome::Failed ? QString() : got.cell(1);
}

namespace {

QList<QueryKey> login_keys(const TeacherLoginBoxes& b) { return {{"id", b.id}, {"pass", b.pass}}; }

QList<QueryKey> identity_keys(const NewIdentityBoxes& b) {
    return {{"id", b.id}, {"pass", b.pass1}, {"name", b.name}};
}

QList<QueryKey> password_keys(const QString& teacher_id, const PasswordChangeBoxes& b) {
    return {{"id", teacher_id}, {"pass0", b.pass0}, {"pass1", b.pass1}};
}

}  // namespace

TeacherOutcome TeacherLogin::log_in(const std::function<TeacherLoginBoxes()>& boxes) {
    if (busy()) return TeacherOutcome::Busy;
    Running running(*this);
    // The window's disabled button shows before the wait.
    if (!settle()) return TeacherOutcome::Abandoned;

    TeacherLoginBoxes sent = boxes();
    if (sent.id.isEmpty() || sent.pass.isEmpty()) {
        notifier_.message(QString::fromUtf16(kTeacherBlankMessage));
        return TeacherOutcome::BoxesRefused;
    }
    first_cell_.clear();
    // Without the callback the source is -1: the request then goes to base2 first and, if that
    // fails, to base1, with no quote source chosen.
    const int source = hosts_.quote_source ? hosts_.quote_source() : -1;
    std::optional<PageCells> got =
        request(source == kQuoteSourceHost1 ? hosts_.base1 : hosts_.base2, kTeacherLoginPage, login_keys(sent));
    if (!got) return TeacherOutcome::Abandoned;

    // Any page read, even one without the role code, is the host's answer; only a failed
    // request goes to the other host.
    if (got->outcome == PageCells::Outcome::Failed) {
        QString other = hosts_.base1;
        // Host 1 as the source means base1 was tried, so the retry takes base2 and moves the
        // source to host 2. Host 2 means the reverse. Any other source retries on base1 and leaves
        // the choice as it is.
        const int moved_to = source == kQuoteSourceHost1   ? kQuoteSourceHost2
                             : source == kQuoteSourceHost2 ? kQuoteSourceHost1
                                                           : -1;
        if (moved_to == kQuoteSourceHost2) other = hosts_.base2;
        if (moved_to >= 0) {
            if (hosts_.choose_quote_source) hosts_.choose_quote_source(moved_to);
            // The change of source is given a chance to show before the next wait, and the window
            // may close during it.
            if (!settle()) return TeacherOutcome::Abandoned;
        }
        sent = boxes();
        got = request(other, kTeacherLoginPage, login_keys(sent));
        if (!got) return TeacherOutcome::Abandoned;
    }

    take_first_cell(*got);
    // Set before the role is checked, so a refused login that was answered also replaces the name;
    // a failed request keeps the old one.
    if (got->outcome != PageCells::Outcome::Failed) exam_.teacher_name = got->cell(2);
    if (is_teacher_role(first_cell_)) {
        exam_.exam_state = QString::fromUtf16(kExamLoggedIn);
        // The ID the server accepted, not whatever the box holds by now.
        exam_.teacher_id = sent.id;
        return TeacherOutcome::Done;
    }
    notifier_.message(QString::fromUtf16(kTeacherRefusedMessage));
    return TeacherOutcome::Refused;
}

TeacherOutcome NewTeacherIdentity::create(const std::function<NewIdentityBoxes()>& boxes) {
    if (busy()) return TeacherOutcome::Busy;
    Running running(*this);

    NewIdentityBoxes sent = boxes();
    // Compared here because only pass1 is sent; the server never sees the confirmation.
    if (sent.pass2 != sent.pass1) {
        notifier_.message(QString::fromUtf16(kIdentityMismatchMessage));
        return TeacherOutcome::BoxesRefused;
    }
    first_cell_.clear();
    std::optional<PageCells> got = request(hosts_.base1, kNewIdentityPage, identity_keys(sent));
    if (!got) return TeacherOutcome::Abandoned;
    take_first_cell(*got);
    // The second host is asked only after "ok" from the first. Any other answer, or a failed
    // request, at either host drops through to the failure message below.
    if (is_change_done(first_cell_)) {
        // Keeps first_cell() from still showing the first host's "ok" while the second request
        // waits.
        first_cell_.clear();
        sent = boxes();
        got = request(hosts_.base2, kNewIdentityPage, identity_keys(sent));
        if (!got) return TeacherOutcome::Abandoned;
        take_first_cell(*got);
        if (is_change_done(first_cell_)) {
            exam_.exam_state = QString::fromUtf16(kExamIdentityMade);
            // The boxes are read once more, so the switch follows the check box as it stands after
            // both hosts answered.
            if (!boxes().switch_identity) return TeacherOutcome::Done;
            // The identity both hosts now hold, not whatever the boxes hold by now.
            exam_.teacher_id = sent.id;
            exam_.teacher_name = sent.name;
            return TeacherOutcome::Switched;
        }
    }
    notifier_.message(QString::fromUtf16(kIdentityFailedMessage));
    return TeacherOutcome::Refused;
}

TeacherOutcome TeacherPasswordChange::change(const std::function<PasswordChangeBoxes()>& boxes) {
    if (busy()) return TeacherOutcome::Busy;
    Running running(*this);

    PasswordChangeBoxes sent = boxes();
    if (sent.pass2 != sent.pass1) {
        notifier_.message(QString::fromUtf16(kNewPasswordMismatchMessage));
        return TeacherOutcome::BoxesRefused;
    }
    first_cell_.clear();
    // The change applies to the teacher_id that the login or an identity switch stored. The old
    // password goes along as pass0 and is not checked here.
    std::optional<PageCells> got = request(hosts_.base1, kPasswordChangePage, password_keys(exam_.teacher_id, sent));
    if (!got) return TeacherOutcome::Abandoned;
    take_first_cell(*got);
    if (is_change_done(first_cell_)) {
        first_cell_.clear();
        sent = boxes();
        got = request(hosts_.base2, kPasswordChangePage, password_keys(exam_.teacher_id, sent));
        if (!got) return TeacherOutcome::Abandoned;
        take_first_cell(*got);
        if (is_change_done(first_cell_)) {
            // Reached only with "ok" from both hosts; the state is already set when the message is
            // shown.
            exam_.exam_state = QString::fromUtf16(kExamPasswordChanged);
            notifier_.message(QString::fromUtf16(kTeacherPasswordChangedMessage));
            return TeacherOutcome::Done;
        }
    }
    notifier_.message(QString::fromUtf16(kPasswordChangeFailedMessage));
    return TeacherOutcome::Refused;
}

}  // namespace kavo
