/*
 * Carries a poll through as one straight function whose wait for the server lets other calls in: a
 * stop, a close, another tick, even the owner's destruction. busy_ turns a second poll away,
 * hushed_ silences failures and abandoned_ ends the poll early, while the shared alive flag tells
 * the resumed code whether members may be touched at all. The two models switch a timer around
 * poll() and pass its listener calls on as signals; both poll at once on a start and set the timer
 * going only afterwards.
 */
#include "messages/message_poll.h"

#include "marketdata/page_cells.h"
#include "messages/day_key.h"
#include "messages/message_program.h"

namespace kavo {

// ---- MessagePollTimer ------------------------------------------------------------------------

MessagePollTimer::MessagePollTimer(const char* name) : timer_(new QTimer) {
    timer_->setObjectName(QLatin1String(name));
}

MessagePollTimer::~MessagePollTimer() {
    if (!timer_) return;
    timer_->stop();
    // A timeout of this very timer may still be on the call stack, so it is cut off now and
    // deleted later.
    timer_->disconnect();
    timer_->deleteLater();
}

// ---- MessagePoll ------------------------------------------------------------------------------

MessagePoll::MessagePoll(MessagePollSetup setup, Listener& listener)
    : setup_(std::move(setup)),
      listener_(listener),
      server_outage_(setup_.notifier, NoticeIcon::critical),
      database_outage_(setup_.notifier),
      size_outage_(setup_.notifier) {}

MessagePoll::~MessagePoll() { *alive_ = false; }

MessageKey MessagePoll::key(const QString& author_code, const QString& program_name) const {
    const QDate today = setup_.today ? setup_.today() : QDate::currentDate();
    return {author_code, message_program_key(program_name), gregorian_day_key(today)};
}

// The flag is copied to the stack first, as alive_ itself goes with the object. A hushed failure
// does not reach the outage, so it does not count as told.
bool MessagePoll::tell(OutageNotice& outage, const QString& text) {
    if (hushed_) return true;
    const std::shared_ptr<bool> alive = alive_;
    outage.failed(text);
    return *alive;
}

Result<db::Database> MessagePoll::open_working() const {
    if (!setup_.open_working) return fail(QStringLiteral("沒有工作資料庫"));
    return setup_.open_working();
}

// Leaves busy_ and the lamp alone, so it may run while a poll waits. Done covers a failed read
// too: the failure is told and the listener keeps the rows it had.
MessagePoll::End MessagePoll::list(const MessageKey& key) {
    Result<db::Database> working = open_working();
    if (!working) return database_failed(working.failure()) ? End::Done : End::Gone;
    Result<QList<MessageRecord>> rows = day_messages(*working, key);
    if (!rows) return database_failed(rows.failure()) ? End::Done : End::Gone;
    listener_.poll_listed(*rows);
    return End::Done;
}

void MessagePoll::abandon() {
    // Never reset: after this each poll() returns Skipped.
    abandoned_ = true;
    client_.cancel();
}

MessagePoll::End MessagePoll::poll(const MessageKey& key) {
    if (busy_ || abandoned_) return End::Skipped;
    busy_ = true;
    listener_.poll_lamp(true);
    const std::shared_ptr<bool> alive = alive_;
    // Ends the poll, the lamp white again; false when the poll went away meanwhile.
    auto finish = [this, alive](bool still_here) {
        // alive is tested before any member is written. busy_ falls before the lamp call, so a
        // listener that asks finds the poll over, and hushed_ falls so that the next poll speaks
        // again.
        if (!still_here || !*alive) return End::Gone;
        busy_ = false;
        hushed_ = false;
        listener_.poll_lamp(false);
        return End::Done;
    };

    Result<db::Database> working = open_working();
    if (!working) return finish(database_failed(working.failure()));
    // Read before the request, which asks the server for what follows this seq; a failure here
    // ends the poll without a request.
    const Result<int16_t> highest = highest_message_seq(*working, key);
    if (!highest) return finish(database_failed(highest.failure()));
    bool database_worked = true;

    const QString base = setup_.server_base1 ? setup_.server_base1() : QString();
    const Result<QByteArray> body = client_.get(message_download_address(base, key, *highest));
    // Must come before abandoned_ is read, which is a member and may be gone after the wait.
    if (!*alive) return End::Gone;
    if (abandoned_) return finish(true);
    PageCells cells;
    if (!body) {
        if (body.kind() == ErrorKind::Cancelled) return finish(true);
        if (!tell(server_outage_, body.error())) return End::Gone;
    } else {
        server_outage_.worked();
        // A reply that does not decode is passed over without a word, as one that cannot be read.
        cells = page_cells_of_reply(*body, setup_.code_page, kMessageCellCapacity);
    }

    // After a failed request the poll goes on with the cells it began with, so the stored rows are
    // still listed.
    const MessageReply reply = read_message_reply(cells);
    const bool oversized = cells.outcome == PageCells::Outcome::TooMany || reply.cut;
    if (oversized) {
        if (!tell(size_outage_, QString::fromUtf16(reply.cut ? kTooManyMessagesText : kTooManyCellsText))) return End::Gone;
    } else if (cells.outcome == PageCells::Outcome::Cells) {
        size_outage_.worked();
    }
    // Rung before the store, so new messages are announced even when the data base refuses them.
    if (reply.rings()) listener_.poll_doorbell();

    if (Status stored = store_messages(*working, key, reply.messages); !stored) {
        // Keeps the outage open even if the listing below succeeds; otherwise a store failing at
        // each poll would be told each time.
        database_worked = false;
        if (!database_failed(stored.failure())) return End::Gone;
    }
    Result<QList<MessageRecord>> rows = day_messages(*working, key);
    if (!rows) {
        database_worked = false;
        if (!database_failed(rows.failure())) return End::Gone;
    } else {
        listener_.poll_listed(*rows);
    }
    if (database_worked) database_outage_.worked();
    return finish(true);
}

// ---- MessageWindowModel -----------------------------------------------------------------------

MessageWindowModel::MessageWindowModel(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), poll_(setup_.poll, *this), timer_("Timer1") {
    connect(&*timer_, &QTimer::timeout, this, &MessageWindowModel::tick);
}

MessageWindowModel::~MessageWindowModel() = default;

QString MessageWindowModel::choose_program_file(const QString& path) {
    chosen_file_ = path;
    chosen_name_ = message_program_name(path);
    return chosen_name_;
}

QString MessageWindowModel::program_file() const {
    if (program_name_.isEmpty()) return {};
    // With D:\x\abc.rda chosen, "abc" gives that file; typing "abd" gives abd.rda in the base
    // folder, and typing "abc" again returns to the chosen one.
    if (!chosen_file_.isEmpty() && program_name_ == chosen_name_) return chosen_file_;
    return message_program_file(setup_.base_folder, program_name_);
}

void MessageWindowModel::start_or_stop() {
    if (polling_) {
        polling_ = false;
        timer_->stop();
        poll_.hush();
        emit polling_changed(false);
        return;
    }
    polling_ = true;
    // Read only at a start: a name changed while polling changes the program key of the next poll
    // but not the author code.
    author_code_ = setup_.drives ? read_author_code(*setup_.drives, program_file(), setup_.poll.code_page) : QString();
    emit polling_changed(true);
    // A poll from before the last stop may still be waiting; then the timer brings the first new
    // poll, 9 s later.
    if (!poll_.busy()) {
        if (poll_.poll(key()) == MessagePoll::End::Gone) return;
    }
    // A stop while the first poll waited leaves the timer off.
    if (polling_) timer_->start(kMessagePollMs);
}

void MessageWindowModel::tick() {
    if (!polling_ || poll_.busy()) return;
    // The end is not looked at because nothing is touched after it; on Gone this object no longer
    // exists.
    poll_.poll(key());
}

void MessageWindowModel::relist() { poll_.list(key()); }

void MessageWindowModel::close() {
    // Cleared before the poll is given up, so that a start still waiting in its first poll does
    // not set the timer going.
    polling_ = false;
    timer_->stop();
    poll_.abandon();
}

// ---- MessagePanelModel ------------------------------------------------------------------------

MessagePanelModel::MessagePanelModel(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), poll_(setup_.poll, *this), timer_("Timer5") {
    connect(&*timer_, &QTimer::timeout, this, &MessagePanelModel::tick);
}

MessagePanelModel::~MessagePanelModel() = default;

// Both values are fetched anew, so a program loaded between two ticks is followed without a
// restart.
MessagePoll::End MessagePanelModel::poll_now() {
    const QString author = setup_.author_code ? setup_.author_code() : QString();
    const QString program = setup_.program_name ? setup_.program_name() : QString();
    return poll_.poll(poll_.key(author, program));
}

void MessagePanelModel::switch_receiving() {
    if (receiving_) {
        receiving_ = false;
        timer_->stop();
        poll_.hush();
        emit receiving_changed(false);
        return;
    }
    receiving_ = true;
    emit receiving_changed(true);
    if (!poll_.busy()) {
        // Gone means this object was destroyed during the wait, so not even receiving_ may be
        // read.
        if (poll_now() == MessagePoll::End::Gone) return;
    }
    // Switched off while the first poll waited: the timer stays off.
    if (receiving_) timer_->start(kMessagePollMs);
}

void MessagePanelModel::tick() {
    if (!receiving_ || poll_.busy()) return;
    poll_now();
}

void MessagePanelModel::close() {
    receiving_ = false;
    timer_->stop();
    poll_.abandon();
}

}  // namespace kavo
