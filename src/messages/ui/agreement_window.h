#pragma once
// F_anno "軟體使用協議書": the usage agreement, read only, with the box that keeps it from showing
// at the next start. anno.inf holds that choice; when it says "0" the window never shows.

#include "common/code_page.h"
#include "common/notifier.h"
#include "messages/agreement_file.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QPushButton;
class QTextEdit;

namespace kavo {

inline constexpr const char16_t* kAgreementCaption = u"軟體使用協議書";
inline constexpr const char16_t* kAgreementBoxText = u"下次啟動系統時，不再顯示本聲明。";

struct AgreementWindowSetup {
    const DriveMapper* drives = nullptr;
    QString base_folder;
    CodePage code_page = CodePage::big5();
    // Message boxes (anno.inf that cannot be written); the window's own when none is given.
    Notifier* notifier = nullptr;
};

struct AgreementControls {
    QTextEdit* RTB_1 = nullptr;
    QCheckBox* Chk_anno = nullptr;
    QPushButton* C_exit = nullptr;
};

class AgreementWindow : public QWidget {
    Q_OBJECT
public:
    // Reads anno.inf (creating it with "1"); centred on the screen. Deletes itself when it closes.
    explicit AgreementWindow(AgreementWindowSetup setup, QWidget* parent = nullptr);
    ~AgreementWindow() override;

    // Shows the agreement unless anno.inf says "0"; nothing then.
    static QPointer<AgreementWindow> open(AgreementWindowSetup setup, QWidget* parent = nullptr);

    const AgreementControls& controls() const { return c_; }
    // anno.inf said "0": the window is not to show.
    bool closes_at_load() const { return closes_at_load_; }

protected:
    bool event(QEvent* event) override;

private:
    void build();
    void box_clicked(bool ticked);
    void tell(const Status& failed);

    AgreementWindowSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    Notifier* notifier_;
    std::unique_ptr<AgreementFile> file_;
    AgreementControls c_;
    bool closes_at_load_ = false;
    bool telling_ = false;
};

}  // namespace kavo
