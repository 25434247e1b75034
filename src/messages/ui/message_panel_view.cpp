#include "messages/ui/message_panel_view.h"

#include "messages/message_wrap.h"
#include "messages/ui/message_lamp.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kavo {

namespace {

constexpr double kPanelControlsTop = 1620;
constexpr double kPanelListTop = 1980;
constexpr int kPanelPoints = 9;
constexpr int kNarrowestStretch = 70;  // per cent; narrower is hard to read

// Whether the widest line the list can be given shows whole in `room` pixels: six blanks and 39
// columns, the last a double-byte character begun at column 38; or 19 of those, or 38 single-byte
// ones. The double-byte line measures two glyphs, not the face's every Latin one: a face too wide
// for it is told without them.
bool panel_lines_fit(const QFontMetrics& metrics, int room) {
    const QString blanks(6, u' ');
    const QChar wide(0x570B);  // 國: every double-byte character of the face is as wide
    const int columns = kPanelMessageColumns;
    if (metrics.horizontalAdvance(blanks + QString(columns / 2, wide)) > room) return false;
    QChar widest = u'W';
    int widest_advance = metrics.horizontalAdvance(widest);
    for (char16_t c = 0x21; c < 0x7F; ++c) {
        if (const int advance = metrics.horizontalAdvance(QChar(c)); advance > widest_advance) {
            widest = QChar(c);
            widest_advance = advance;
        }
    }
    return std::max(metrics.horizontalAdvance(blanks + QString(columns - 1, widest) + wide),
                    metrics.horizontalAdvance(blanks + QString(columns, widest))) <= room;
}

// The width the list's lines have beside its vertical scroll bar.
int panel_list_room(const QListWidget& list) {
    const QStyle* style = list.style();
    const int text_margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list.verticalScrollBar());
    return list.width() - 2 * list.frameWidth() - bar - text_margins;
}

// The Ming face narrowed as little as needed (made smaller only when that does not do) for every
// line to show whole in `room` pixels.
QFont panel_list_face(int room) {
    return fitted_face(ming_font(kPanelPoints), kNarrowestStretch, 6,
                       [&](const QFont& face) { return panel_lines_fit(QFontMetrics(face), room); })
        .face;
}

}  // namespace

MessagePanelView::MessagePanelView(MessagePanelSetup setup, QWidget& panel) : setup_(std::move(setup)), panel_(panel) {
    MessagePanelModel::Setup m;
    m.poll = {setup_.server_base1, setup_.code_page, setup_.open_working, setup_.today, setup_.notifier};
    m.author_code = setup_.author_code;
    m.program_name = setup_.program_name;
    model_ = std::make_unique<MessagePanelModel>(std::move(m));

    c_.C_start = new QPushButton(QString::fromUtf16(kReceiveMessagesCaption), &panel);
    c_.C_start->setObjectName(QStringLiteral("C_start"));
    c_.C_start->setEnabled(false);
    c_.C_msgclr = new QPushButton(QStringLiteral("清除"), &panel);
    c_.C_msgclr->setObjectName(QStringLiteral("C_msgclr"));
    c_.Shp2 = new MessageLamp(&panel);
    c_.Shp2->setObjectName(QStringLiteral("Shp2"));
    c_.List1 = new QListWidget(&panel);
    c_.List1->setObjectName(QStringLiteral("List1"));
    // Its look comes with the panel's sheet (the main window's P_msg), given before it.
    // Lines wrap at 38 columns of the code page: a face whose Latin letters are half a Chinese
    // character wide, narrowed to the list's width (place), keeps them inside it.
    c_.List1->setFont(ming_font(kPanelPoints));
    c_.Timer5 = &model_->timer();
    for (QWidget* w : {static_cast<QWidget*>(c_.C_start), static_cast<QWidget*>(c_.C_msgclr),
                       static_cast<QWidget*>(c_.Shp2), static_cast<QWidget*>(c_.List1)}) {
        w->show();
    }
    place(panel.width() > 0 ? panel.width() * kTwipsPerPixel : 3915);

    connect(c_.C_start, &QPushButton::clicked, model_.get(), &MessagePanelModel::switch_receiving);
    connect(c_.C_msgclr, &QPushButton::clicked, c_.List1, &QListWidget::clear);
    connect(model_.get(), &MessagePanelModel::receiving_changed, this, &MessagePanelView::show_receiving);
    connect(model_.get(), &MessagePanelModel::lamp_changed, c_.Shp2, &MessageLamp::set_requesting);
    connect(model_.get(), &MessagePanelModel::messages_listed, this, &MessagePanelView::show_messages);
    connect(model_.get(), &MessagePanelModel::doorbell, this, &MessagePanelView::ring);
}

MessagePanelView::~MessagePanelView() = default;

void MessagePanelView::enable_start(bool enabled) { c_.C_start->setEnabled(enabled); }

void MessagePanelView::place(double panel_width, double list_bottom) {
    c_.C_start->setGeometry(twips_dropped(180, kPanelControlsTop, 2595, 315));
    c_.C_msgclr->setGeometry(twips_dropped(2820, kPanelControlsTop, 615, 315));
    c_.Shp2->setGeometry(twips_dropped(3540, 1680, 255, 195));
    c_.List1->setGeometry(twips_dropped(0, kPanelListTop, panel_width, std::max(list_bottom - kPanelListTop, 15.0)));
    if (c_.List1->count() > 0) fit_list_face();
}

void MessagePanelView::fit_list_face() {
    // Each face tried loads and measures its glyphs: a room fitted once keeps its face, and an empty
    // list, which shows no face, is fitted when its lines come.
    const int room = panel_list_room(*c_.List1);
    if (room == fitted_room_) return;
    fitted_room_ = room;
    c_.List1->setFont(panel_list_face(room));
}

void MessagePanelView::close() { model_->close(); }

void MessagePanelView::show_receiving(bool receiving) {
    c_.C_start->setText(QString::fromUtf16(receiving ? kCloseMessagesCaption : kReceiveMessagesCaption));
}

void MessagePanelView::show_messages(const QList<MessageRecord>& newest_first) {
    c_.List1->clear();
    for (const MessageRecord& message : newest_first) {
        const QStringList lines = message_panel_lines(message, setup_.code_page);
        if (!lines.isEmpty()) fit_list_face();
        c_.List1->addItems(lines);
    }
}

void MessagePanelView::ring() {
    if (setup_.doorbell) setup_.doorbell();
    if (QWidget* window = panel_.window()) window->activateWindow();
}

}  // namespace kavo
