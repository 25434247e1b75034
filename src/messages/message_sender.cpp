/*
 * Takes one message from the click to its last box: the text is checked, the user asked, the
 * request sent and the reply's first cell compared with "ok". Boxes and the request wait while
 * other calls may come in, so after each wait the alive flag is tested before any member is used.
 * busy_ holds over the whole course, and abandoned_ ends it at the next test after the question or
 * the reply.
 */
#include "messages/message_sender.h"

#include "marketdata/table_cells.h"
#include "messages/day_key.h"
#include "messages/message_pages.h"
#include "messages/message_store.h"

namespace kavo {

QString UnsendableText::message() const {
    if (kind == Kind::TooLong) return QStringLiteral("訊息超過%1字，無法傳送").arg(kMaxMessageCharacters);
    return QStringLiteral("訊息中的「%1」無法傳送").arg(character);
}

std::optional<UnsendableText> unsendable_text(const QString& text, const CodePage& code_page) {
    const QList<uint> characters = text.toUcs4();
    // When the whole text encodes, only "<" can stop it; the single characters are encoded just to
    // find the culprit otherwise.
    const bool encodes = code_page.encode(text).ok();
    for (const uint c : characters) {
        const char32_t code = c;
        const QString one = QString::fromUcs4(&code, 1);
        if (c == u'<' || (!encodes && !code_page.encode(one))) {
            // A mark that shows nothing is told by its code.
            const bool visible = QChar::isPrint(c) && !QChar::isSpace(c) && c != QChar::ReplacementCharacter;
            // A no-break space that does not encode is shown as "U+00A0": hexadecimal, filled to
            // four digits.
            return UnsendableText{UnsendableText::Kind::Character,
                                  visible ? one : QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper()};
        }
    }
    // Counts code points, not QChars: 500 characters outside the BMP fill 1000 QChars and still
    // pass. A character that cannot go is told before the length.
    if (characters.size() > kMaxMessageCharacters) return UnsendableText{UnsendableText::Kind::TooLong, {}};
    return std::nullopt;
}

MessageSender::MessageSender(MessageSenderSetup setup) : setup_(std::move(setup)) {}

MessageSender::~MessageSender() { *alive_ = false; }

void MessageSender::abandon() {
    abandoned_ = true;
    client_.cancel();
}

MessageSender::Outcome MessageSender::send(const QString& program_name, const QString& text) {
    if (busy_ || abandoned_) return Outcome::Busy;
    const std::shared_ptr<bool> alive = alive_;
    // Set before the first box, so a second click while a box is open gets Busy.
    busy_ = true;
    // Each box waits in an event loop of its own, in which the window may go.
    auto tell = [this, &alive](const QString& message, const QString& caption, NoticeIcon icon = NoticeIcon::none) {
        if (setup_.notifier) setup_.notifier->message_with_icon(icon, message, caption);
        return *alive;
    };
    // Writes a member, so it must not be called once tell() has returned false.
    auto done = [this](Outcome outcome) {
        busy_ = false;
        return outcome;
    };

    if (text.isEmpty()) {
        if (!tell(QString::fromUtf16(kNoMessageText), {})) return Outcome::Gone;
        return done(Outcome::Empty);
    }
    if (const std::optional<UnsendableText> why = unsendable_text(text, setup_.code_page)) {
        if (!tell(why->message(), QString::fromUtf16(kSendFailedCaption), NoticeIcon::exclamation)) return Outcome::Gone;
        return done(Outcome::Unsendable);
    }
    // Without an asker the answer counts as No and nothing is sent.
    const bool yes = setup_.asker &&
                     setup_.asker->ask_yes_no(QString::fromUtf16(kSendQuestion), QString::fromUtf16(kSendQuestionCaption));
    if (!*alive) return Outcome::Gone;
    if (!yes || abandoned_) return done(Outcome::Declined);

    // Otherwise an "ok" from the send before would make a failed request look sent.
    send_result_.clear();
    const QDate today = setup_.today ? setup_.today() : QDate::currentDate();
    const Result<QByteArray> body =
        client_.get(message_upload_address(setup_.server_base1, setup_.member_code, message_program_key(program_name),
                                           gregorian_day_key(today), text));
    if (!*alive) return Outcome::Gone;
    if (abandoned_) return done(Outcome::Failed);
    if (!body) {
        // No return here: the error's box is followed by the general failure box below, as
        // send_result_ is still empty.
        if (!tell(body.error(), {}, NoticeIcon::critical)) return Outcome::Gone;
    } else if (const Result<QString> page = setup_.code_page.decode(*body); page) {
        const Result<QStringList> cells = read_table_cells(*page, kSenderCellCapacity);
        // A page of more cells than are held is no answer the sender can trust.
        if (cells && !cells->isEmpty()) send_result_ = cells->first();
    }
    if (send_result_ == QStringLiteral("ok")) {
        if (!tell(QString::fromUtf16(kSentText), {})) return Outcome::Gone;
        return done(Outcome::Sent);
    }
    if (!tell(QString::fromUtf16(kSendFailedText), QString::fromUtf16(kSendFailedCaption), NoticeIcon::exclamation)) {
        return Outcome::Gone;
    }
    return done(Outcome::Failed);
}

}  // namespace kavo
