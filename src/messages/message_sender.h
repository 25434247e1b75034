#pragma once
// The sender of instant messages: msg_upload.asp under the installation's member code, the
// program name and the day, the server's "ok" the only success.

#include "common/asker.h"
#include "common/code_page.h"
#include "common/notifier.h"
#include "marketdata/server_page.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kavo {

inline constexpr const char16_t* kNoMessageText = u"無任何訊息資料!!";
inline constexpr const char16_t* kSendQuestion = u"送出訊息?";
inline constexpr const char16_t* kSendQuestionCaption = u"注意";
inline constexpr const char16_t* kSentText = u"傳送完成!!";
inline constexpr const char16_t* kSendFailedText = u"傳送失敗!!";
inline constexpr const char16_t* kSendFailedCaption = u"注意";
// Percent-encoded, a longer text would make a request line longer than servers take.
inline constexpr int kMaxMessageCharacters = 500;

// Why a text cannot go as it is: the pages' readers take "<" for the start of a tag, the reply
// comes in the code page, and the request line has its limit.
struct UnsendableText {
    enum class Kind { Character, TooLong };
    Kind kind = Kind::Character;
    QString character;  // the first that cannot go, as the box shows it
    QString message() const;
};
std::optional<UnsendableText> unsendable_text(const QString& text, const CodePage& code_page);

struct MessageSenderSetup {
    QString server_base1;
    CodePage code_page = CodePage::big5();
    // The installation's member code: the author of what is sent.
    QString member_code;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    Notifier* notifier = nullptr;
    Asker* asker = nullptr;  // 送出訊息?
};

class MessageSender {
public:
    enum class Outcome {
        Busy,      // a send was under way: nothing done
        Empty,     // 無任何訊息資料!!
        Unsendable,  // a character or the length the message cannot carry: told, nothing asked
        Declined,  // not Yes to 送出訊息?
        Sent,      // 傳送完成!!
        Failed,    // 傳送失敗!!
        Gone,      // the owner went away during a wait: touch nothing
    };

    explicit MessageSender(MessageSenderSetup setup);
    ~MessageSender();
    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    // C_msg: the program name ("-" when empty) and the whole text, line breaks included.
    Outcome send(const QString& program_name, const QString& text);
    // From the click to its last box.
    bool busy() const { return busy_; }
    // The first cell of the last reply; empty before each request.
    const QString& send_result() const { return send_result_; }
    // The window closes: a send in flight ends without a box.
    void abandon();

    ServerPageClient& client() { return client_; }

private:
    MessageSenderSetup setup_;
    ServerPageClient client_;
    bool busy_ = false;
    bool abandoned_ = false;
    QString send_result_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kavo
