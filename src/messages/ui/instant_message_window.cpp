/*
 * Lets the user pick a program, start and stop polling, and read the messages in a list wrapped at
 * a chosen width. The controls pass their input to MessageWindowModel, whose signals bring back
 * the polling state, the lamp, the rows and the doorbell. The constructor's order matters: the
 * notifier goes into setup_ before the model is made, and the model exists before build() connects
 * the controls to it. Closing the window closes the model at once, but deletion waits until no
 * request is under way.
 */
#include "messages/ui/instant_message_window.h"

#include "messages/message_wrap.h"
#include "messages/ui/message_lamp.h"
#include "program_files/ui/strategy_file_dialog.h"
#include "strategy/program/program_file.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace kavo {

namespace {

// The client area at design, the list under the top row filling it.
constexpr int kInstantClientWidth = 7895;
constexpr int kInstantClientHeight = 3235;
// In twips. A window no taller than this has no room for the list, and layout_list() then leaves
// it as it is.
constexpr int kInstantListTop = 360;
// Height in twips of the controls in the top row, not of a line in the list.
constexpr int kInstantRowHeight = 300;
// How far the list scrolls sideways, in pixels, whatever its lines hold.
constexpr int kInstantScrollExtent = 1000;

// The list's width for a first line of `wrap` double-byte characters in its font, beside its
// vertical scroll bar: "#", a number of three digits, the time and the text.
int instant_list_width(const QListWidget& list, int wrap) {
    // U+570B is a full-width Chinese character, repeated here to measure a full line of text.
    const QString widest = QStringLiteral("#998  00:00:00  ") + QString(wrap, QChar(0x570B));
    // To the text are added the margin Qt's item views keep on both sides of it, the frame on both
    // sides, and the vertical scroll bar.
    const QStyle* style = list.style();
    return QFontMetrics(list.font()).horizontalAdvance(widest) +
           2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1) + 2 * list.frameWidth() +
           style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list.verticalScrollBar());
}

// A list that scrolls sideways over a fixed extent, as the message lines wrap at a chosen width
// rather than at the list's.
class InstantMessageList : public QListWidget {
public:
    explicit InstantMessageList(QWidget* parent) : QListWidget(parent) {
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Shown only as needed, the bar would take the viewport's height each time the extent
        // brought it back, and the next layout would take it away again, without end.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }

protected:
    void updateGeometries() override {
        // The base class sets the range from the contents first, and it is then only widened. A
        // viewport of 700 pixels gives at least 1000 - 700 = 300; one of 1200 gives a negative
        // number, and the base's maximum stands.
        QListWidget::updateGeometries();
        QScrollBar* bar = horizontalScrollBar();
        bar->setRange(0, std::max(bar->maximum(), kInstantScrollExtent - viewport()->width()));
    }
};

QLabel* instant_label(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return l;
}

// The shown text has to be one of the items: the box is not editable, so setCurrentText() ignores
// any other and the first item stays selected.
QComboBox* instant_list(QWidget* parent, const char* name, const QStringList& items, const QString& shown,
                        const QRect& place) {
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->addItems(items);
    b->setCurrentText(shown);
    b->setGeometry(place);
    return b;
}

}  // namespace

InstantMessageWindow::InstantMessageWindow(InstantMessageWindowSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::window)), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("F_msg"));
    setWindowTitle(QString::fromUtf16(kInstantMessageCaption));
    setFont(ming_font(9));
    resize(twips(0, 0, kInstantClientWidth, kInstantClientHeight).size());
    // The window's own notifier is put into setup_ because the model's setup below takes it from
    // there.
    if (!setup_.notifier) {
        own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
        setup_.notifier = own_notifier_.get();
    }
    MessageWindowModel::Setup m;
    // The server base is copied into the function, so the model keeps using the one given at
    // construction. The values are matched by position, so their order must follow the fields of
    // the poll setup.
    m.poll = {[base = setup_.server_base1] { return base; }, setup_.code_page, setup_.open_working, setup_.today, setup_.notifier};
    m.drives = setup_.drives;
    m.base_folder = setup_.base_folder;
    model_ = std::make_unique<MessageWindowModel>(std::move(m));
    build();
    // Wide enough that the lines of the first wrap width and size show whole; the list scrolls
    // sideways for wider choices.
    if (const int needed = instant_list_width(*c_.List1, wrap_width()); needed > width()) resize(needed, height());
    connect(model_.get(), &MessageWindowModel::polling_changed, this, &InstantMessageWindow::show_polling);
    connect(model_.get(), &MessageWindowModel::lamp_changed, c_.Shp1, &MessageLamp::set_requesting);
    // Closed while a poll waited: the window goes once the poll has ended.
    connect(model_.get(), &MessageWindowModel::lamp_changed, this, [this](bool requesting) {
        // deleteLater() rather than delete, since the model, which the window owns, is still
        // sending this signal.
        if (!requesting && closing_) deleteLater();
    });
    connect(model_.get(), &MessageWindowModel::messages_listed, this, &InstantMessageWindow::show_messages);
    connect(model_.get(), &MessageWindowModel::doorbell, this, &InstantMessageWindow::ring);
    // Qt holds back the resize event of a hidden window until it is shown, so the list is placed
    // here explicitly.
    layout_list();
    place_on_top_at(*this, kInstantMessageScreenPlace, setup_.placement_refused);
}

InstantMessageWindow::~InstantMessageWindow() = default;

void InstantMessageWindow::build() {
    c_.Shp1 = new MessageLamp(this);
    c_.Shp1->setObjectName(QStringLiteral("Shp1"));
    c_.Shp1->setGeometry(twips(60, 75, 195, 195));
    c_.Label1 = instant_label(this, "Label1", QStringLiteral("策略程式"), twips(330, 30, 780, kInstantRowHeight));
    c_.T_prg = new QLineEdit(this);
    c_.T_prg->setObjectName(QStringLiteral("T_prg"));
    c_.T_prg->setGeometry(twips(1110, 30, 2940, kInstantRowHeight));
    c_.C_open = new QPushButton(QStringLiteral(".."), this);
    c_.C_open->setObjectName(QStringLiteral("C_open"));
    c_.C_open->setGeometry(twips(4080, 30, 360, kInstantRowHeight));
    c_.C_start = new QPushButton(QStringLiteral("開始"), this);
    c_.C_start->setObjectName(QStringLiteral("C_start"));
    c_.C_start->setGeometry(twips(4500, 30, 900, kInstantRowHeight));
    c_.Label2 = instant_label(this, "Label2", QStringLiteral("字體"), twips(5520, 30, 450, kInstantRowHeight));
    c_.Cb_size = instant_list(this, "Cb_size",
                              {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                               QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20")},
                              QStringLiteral("10"), twips(5970, 30, 720, kInstantRowHeight));
    c_.Label3 = instant_label(this, "Label3", QStringLiteral("折行"), twips(6780, 30, 450, kInstantRowHeight));
    c_.Cb_tnum = instant_list(this, "Cb_tnum",
                              {QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50"),
                               QStringLiteral("60"), QStringLiteral("70"), QStringLiteral("80")},
                              QStringLiteral("50"), twips(7230, 30, 630, kInstantRowHeight));
    auto* list = new InstantMessageList(this);
    list->setObjectName(QStringLiteral("List1"));
    c_.List1 = list;
    // Reads Cb_size and writes to List1, so both have to exist by now.
    apply_font_size();
    // The timer belongs to the model; the window only exposes it among its controls.
    c_.Timer1 = &model_->timer();

    connect(c_.T_prg, &QLineEdit::textChanged, model_.get(), &MessageWindowModel::set_program_name);
    connect(c_.C_open, &QPushButton::clicked, this, &InstantMessageWindow::choose_program);
    connect(c_.C_start, &QPushButton::clicked, model_.get(), &MessageWindowModel::start_or_stop);
    // activated is sent for the user's choice only, also when the same entry is picked again. The
    // new size and width take effect when show_messages() next runs.
    for (QComboBox* box : {c_.Cb_size, c_.Cb_tnum}) {
        connect(box, &QComboBox::activated, model_.get(), &MessageWindowModel::relist);
    }
}

int InstantMessageWindow::wrap_width() const { return c_.Cb_tnum->currentText().toInt(); }

int InstantMessageWindow::font_size() const { return c_.Cb_size->currentText().toInt(); }

void InstantMessageWindow::layout_list() {
    // Pixels are turned into twips because twips() below expects them and converts back.
    const double w = width() * kTwipsPerPixel, h = height() * kTwipsPerPixel;
    // Without this a very low window would give the list a height of zero or less.
    if (h <= kInstantListTop || w <= 0) return;
    c_.List1->setGeometry(twips(0, kInstantListTop, w, h - kInstantListTop));
}

void InstantMessageWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout_list();
}

void InstantMessageWindow::choose_program() {
    if (setup_.flags) setup_.flags->open_mode = true;
    QString path;
    // A given picker takes precedence over the file dialog. With neither picker nor drives the
    // path stays empty, as after a cancelled choice, and the field keeps its text.
    if (setup_.pick_program) {
        path = setup_.pick_program(this);
    } else if (setup_.drives) {
        path = show_file_dialog(this, {FileDialogMember::OpenProgram, setup_.drives, setup_.base_folder, true}).path;
    }
    if (path.isEmpty()) return;
    // The model returns the text for the field, and setting it sends textChanged, which passes the
    // name to set_program_name() just as typing does.
    c_.T_prg->setText(model_->choose_program_file(with_program_extension(path)));
}

// The program can't be changed while polling; the start button stays enabled, as it is then the
// one that stops it.
void InstantMessageWindow::show_polling(bool polling) {
    c_.C_start->setText(polling ? QStringLiteral("中止") : QStringLiteral("開始"));
    c_.C_open->setEnabled(!polling);
    c_.T_prg->setEnabled(!polling);
}

void InstantMessageWindow::apply_font_size() {
    QFont font = c_.List1->font();
    // Qt takes only point sizes above 0; for text that is no number, toInt() gives 0 and the
    // current size stays.
    if (const int size = font_size(); size > 0) font.setPointSize(size);
    c_.List1->setFont(font);
}

// Rebuilds the whole list with the size and wrap width chosen now. A message can take several
// rows, such as 3 for 120 characters at width 50, so a row number is no message index.
void InstantMessageWindow::show_messages(const QList<MessageRecord>& newest_first) {
    apply_font_size();
    layout_list();
    c_.List1->clear();
    const int width = wrap_width();
    for (const MessageRecord& message : newest_first) c_.List1->addItems(message_window_lines(message, width));
}

// The window is brought to the front whether or not a doorbell function was given.
void InstantMessageWindow::ring() {
    if (setup_.doorbell) setup_.doorbell();
    raise();
    activateWindow();
}

void InstantMessageWindow::closeEvent(QCloseEvent* event) {
    // Set before the model closes, so that a lamp signal sent during that call already finds it.
    closing_ = true;
    model_->close();
    event->accept();
    // With a request still under way the lamp handler deletes the window later. Should both ask
    // for it, Qt still destroys the object once.
    if (!model_->requesting()) deleteLater();
}

}  // namespace kavo
