/*
 * Lays out a grid of captioned read-only text boxes and lets a DDE link of its own feed each one.
 * Captions, boxes and links are made together on first use and share one index, the box number,
 * which must lie from 0 to kImportBoxCount - 1 as nothing here checks it. A caller sets a link's
 * topic and item before opening it, and one timer reopens the links that were lost.
 */
#include "app/ui/import_panel.h"

#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QLineEdit>

namespace kavo {

namespace {

// At 15 twips to the pixel, a row is 20 pixels, the title 30 and a column 140.
constexpr int kRowPixels = to_pixels(300, PixelFraction::dropped);
constexpr int kTitlePixels = to_pixels(450, PixelFraction::dropped);
constexpr int kColumnPixels = to_pixels(2100, PixelFraction::dropped);
constexpr int kCaptionPixels = 62;
const QString kUnlinkedText = QStringLiteral("0");

}  // namespace

ImportPanel::ImportPanel(QWidget* parent) : QFrame(parent) {
    form_panel_look(this, "P_dde");
    retry_.setInterval(kImportRetryMs);
    connect(&retry_, &QTimer::timeout, this, &ImportPanel::retry_lost_links);
    // There is no title yet, so this sizes the frame and stores the title width for make_boxes.
    set_panel_size(2300, 2200, 450);
    hide();
}

void ImportPanel::make_boxes() {
    // The title also marks that everything below exists, so later calls return here.
    if (title_) return;
    title_ = form_title(QString::fromUtf16(kImportPanelTitle), "", this,
                        QRect(4, 4, to_pixels(title_width_twips_, PixelFraction::dropped), kRowPixels));
    for (int b = 0; b < kImportBoxCount; ++b) {
        // Boxes fill a column downwards first: box number kImportBoxesPerColumn starts the second
        // column, at x = 144.
        const int x = 4 + (b / kImportBoxesPerColumn) * kColumnPixels;
        const int y = kTitlePixels + (b % kImportBoxesPerColumn) * kRowPixels;
        QLabel* caption = new QLabel(QStringLiteral("標題"), this);
        caption->setGeometry(x, y, kCaptionPixels, kRowPixels - 2);
        QLineEdit* edit = new QLineEdit(kUnlinkedText, this);
        edit->setGeometry(x + kCaptionPixels + 2, y, kColumnPixels - kCaptionPixels - 8, kRowPixels - 2);
        edit->setReadOnly(true);
        DdeLink* link = new DdeLink(this);
        connect(link, &DdeLink::text_changed, edit, &QLineEdit::setText);
        connect(link, &DdeLink::lost, this, [this] { retry_.start(); });
        captions_[size_t(b)] = caption;
        boxes_[size_t(b)] = edit;
        links_[size_t(b)] = link;
    }
}

void ImportPanel::retry_lost_links() {
    bool waiting = false;
    for (int b = 0; b < kImportBoxCount; ++b) {
        DdeLink& link = *links_[size_t(b)];
        if (!automatic_[size_t(b)] || link.is_open()) continue;
        // The box keeps the last text it was sent until the publisher is back.
        if (!link.open()) waiting = true;
    }
    // The timer repeats by itself, so it must be stopped once no automatic link is left to reopen.
    if (!waiting) retry_.stop();
}

void ImportPanel::set_caption(int box, const QString& caption) {
    make_boxes();
    captions_[size_t(box)]->setText(caption);
}

void ImportPanel::set_text(int box, const QString& text) {
    make_boxes();
    boxes_[size_t(box)]->setText(text);
}

// Being const, this makes nothing; it answers with the text a new box would show.
QString ImportPanel::text(int box) const { return title_ ? boxes_[size_t(box)]->text() : kUnlinkedText; }

void ImportPanel::unlink(int box) {
    make_boxes();
    // Without this a retry would open the link again.
    automatic_[size_t(box)] = false;
    links_[size_t(box)]->close();
}

void ImportPanel::set_link(int box, const QString& topic, const QString& item) {
    make_boxes();
    links_[size_t(box)]->set_topic(topic);
    links_[size_t(box)]->set_item(item);
}

Status ImportPanel::link_automatic(int box) {
    make_boxes();
    Status opened = links_[size_t(box)]->open();
    // Only a link that has opened is retried later; a failed first opening is left to the caller.
    automatic_[size_t(box)] = opened.ok();
    return opened;
}

void ImportPanel::set_panel_size(int width, int title_width, int height) {
    resize(to_pixels(width, PixelFraction::dropped), to_pixels(height, PixelFraction::dropped));
    title_width_twips_ = title_width;
    if (title_) title_->resize(to_pixels(title_width, PixelFraction::dropped), title_->height());
}

void ImportPanel::show_panel(bool shown) {
    if (shown) make_boxes();
    setVisible(shown);
    if (shown) raise();
}

}  // namespace kavo
