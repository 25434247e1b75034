/*
 * Shows the usage agreement in a fixed-size tool window and ties its check box to AgreementFile,
 * which loads and stores the choice. The constructor builds the controls before it loads the
 * choice, since the result is written into the check box. open() then either shows the window or
 * drops it unshown. File failures go through tell(), whose flag keeps the window from closing when
 * the message takes the activation.
 */
#include "messages/ui/agreement_window.h"

#include "messages/agreement_text.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QTextEdit>

namespace kavo {

namespace agreement_window_detail {

constexpr int kAgreementWidth = 9255;
constexpr int kAgreementHeight = 5955;

}  // namespace agreement_window_detail

using namespace agreement_window_detail;

AgreementWindow::AgreementWindow(AgreementWindowSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::tool_window)), setup_(std::move(setup)), notifier_(setup_.notifier) {
    setObjectName(QStringLiteral("F_anno"));
    setWindowTitle(QString::fromUtf16(kAgreementCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, kAgreementWidth, kAgreementHeight).size());
    if (!notifier_) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        notifier_ = own_notifier_.get();
    }
    build();
    centre_on_screen(*this, parent);

    // Without drives there is no AgreementFile: the window still shows, and box_clicked() stores
    // nothing.
    if (!setup_.drives) return;
    file_ = std::make_unique<AgreementFile>(*setup_.drives, setup_.base_folder, setup_.code_page);
    const AgreementLoad load = file_->load();
    switch (load.choice) {
    case AgreementChoice::Show: c_.Chk_anno->setChecked(false); break;
    case AgreementChoice::Hide:
        c_.Chk_anno->setChecked(true);
        closes_at_load_ = true;
        break;
    // Any other content leaves the box as built, unticked, and the window shows.
    case AgreementChoice::Other: break;
    }
    if (!load.created) tell(load.created);
}

AgreementWindow::~AgreementWindow() = default;

QPointer<AgreementWindow> AgreementWindow::open(AgreementWindowSetup setup, QWidget* parent) {
    auto* window = new AgreementWindow(std::move(setup), parent);
    if (window->closes_at_load()) {
        // Deleted directly, as a window that was not shown gets no close to trigger
        // WA_DeleteOnClose.
        delete window;
        return {};
    }
    window->show();
    return window;
}

void AgreementWindow::build() {
    c_.RTB_1 = new QTextEdit(this);
    c_.RTB_1->setObjectName(QStringLiteral("RTB_1"));
    c_.RTB_1->setGeometry(twips(120, 120, 9015, 5355));
    c_.RTB_1->setReadOnly(true);
    c_.RTB_1->setFont(ming_font(10, true));
    c_.RTB_1->document()->setDefaultFont(ming_font(10, true));
    c_.RTB_1->setHtml(agreement_rich_text());

    c_.Chk_anno = new QCheckBox(QString::fromUtf16(kAgreementBoxText), this);
    c_.Chk_anno->setObjectName(QStringLiteral("Chk_anno"));
    c_.Chk_anno->setGeometry(twips(120, 5580, 3435, 255));

    c_.C_exit = new QPushButton(QStringLiteral("關閉視窗"), this);
    c_.C_exit->setObjectName(QStringLiteral("C_exit"));
    c_.C_exit->setGeometry(twips(7500, 5580, 1575, 315));

    // clicked comes from the user alone, so the setChecked() calls at load do not write the file
    // again.
    connect(c_.Chk_anno, &QCheckBox::clicked, this, [this](bool ticked) { box_clicked(ticked); });
    connect(c_.C_exit, &QPushButton::clicked, this, [this] { close(); });
}

void AgreementWindow::box_clicked(bool ticked) {
    if (!file_) return;
    if (Status stored = file_->store(ticked); !stored) tell(stored);
}

void AgreementWindow::tell(const Status& failed) {
    // The window can be destroyed while the message is up; the guarded pointer then turns null and
    // telling_ is left alone.
    QPointer<AgreementWindow> self(this);
    telling_ = true;
    notifier_->message(failed.error());
    if (self) telling_ = false;
}

bool AgreementWindow::event(QEvent* event) {
    // The box about anno.inf takes the focus for a moment; the agreement stays for it.
    if (event->type() == QEvent::WindowDeactivate && !telling_) close();
    return QWidget::event(event);
}

}  // namespace kavo
