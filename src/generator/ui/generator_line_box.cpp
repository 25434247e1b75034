/*
 * Runs the one-line token editor: buttons, keys and palette codes all act on one GeneratorLine,
 * after which the box is repainted and takes the focus. The black box is a plain widget whose key,
 * focus and paint events are handled here through an event filter. Inserting and editing go
 * through the catalogue given in Parts, and sending hands tokens and texts to a callback whose
 * answer decides whether the line is emptied.
 */
#include "generator/ui/generator_line_box.h"

#include "catalogue/palette_catalogue.h"
#include "editor/editor_keys.h"
#include "editor/keyword_table.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace kavo {

namespace {

constexpr int kBoxLeft = 10980;
constexpr int kBoxTop = 1320;
constexpr int kBoxWidth = 4995;
constexpr int kBoxHeight = 1275;

}  // namespace

GeneratorLineBox::GeneratorLineBox(Parts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), measurer_(QFont()), box_(new QWidget(parent)), caret_timer_(new QTimer(this)) {
    // Replaces the default font the member was built with. The parent must exist and have its font
    // set by now; a font set on it later does not reach the measuring or the painting.
    measurer_ = FontMeasurer(parent->font());
    box_->setObjectName(QStringLiteral("P_prg"));
    box_->setGeometry(twips(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight));
    box_->setFocusPolicy(Qt::StrongFocus);
    box_->installEventFilter(this);
    struct Button { const char* name; const char16_t* text; int left; int width; const char* colour; };
    const Button buttons[] = {
        {"C_send", u"送出", 10980, 795, "rgb(192,255,192)"}, {"C_left", u"←", 11760, 555, nullptr},
        {"C_right", u"→", 12300, 555, nullptr},             {"C_del", u"刪除", 12840, 735, nullptr},
        {"C_bs", u"Back", 13560, 735, nullptr},            {"C_edit", u"編輯", 14340, 735, nullptr},
        {"C_cls", u"全部清除", 15060, 915, nullptr},
    };
    for (const Button& b : buttons) {
        auto* w = new QPushButton(QString::fromUtf16(b.text), parent);
        w->setObjectName(QString::fromLatin1(b.name));
        // A click must not pull the focus out of the box, or the caret would stop blinking and the
        // next key would miss it.
        w->setFocusPolicy(Qt::NoFocus);
        w->setGeometry(twips(b.left, 2580, b.width, 255));
        if (b.colour) w->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(b.colour)));
    }
    auto on = [this](const char* name, auto handler) {
        connect(button(name), &QPushButton::clicked, this, [this, handler] {
            handler();
            redraw();
        });
    };
    on("C_send", [this] { send(); });
    on("C_left", [this] { line_.left(); });
    on("C_right", [this] { line_.right(); });
    on("C_del", [this] { line_.delete_after(); });
    on("C_bs", [this] { line_.delete_before(); });
    on("C_edit", [this] { edit(); });
    on("C_cls", [this] { line_.clear(); });
    caret_timer_->setInterval(500);
    connect(caret_timer_, &QTimer::timeout, this, [this] {
        caret_on_ = !caret_on_;
        box_->update();
    });
    hide();  // the box and buttons are the window's children; this object only runs them
}

QPushButton* GeneratorLineBox::button(const char* name) const {
    return parentWidget()->findChild<QPushButton*>(QString::fromLatin1(name));
}

GeneratorLineLayout GeneratorLineBox::layout() const { return lay_out_generator_line(line_, measurer_, kBoxWidth); }

void GeneratorLineBox::press_code(int code, const QString& preset) {
    press_generator_code(line_, parts_.catalogue, parts_.notifier, code, preset);
    redraw();
}

void GeneratorLineBox::edit() { edit_generator_token(line_, parts_.catalogue, parts_.notifier); }

void GeneratorLineBox::send() {
    if (line_.count() == 0) return;
    // Without a callback the line counts as stored and is emptied; a false answer keeps it for
    // correction.
    const bool stored = parts_.send ? parts_.send(line_.tokens(), line_.texts()) : true;
    if (stored) line_.clear();
}

void GeneratorLineBox::redraw() {
    // Starting in the visible phase shows the caret at its new place at once, even if the timer
    // had just blanked it.
    caret_on_ = true;
    box_->update();
    box_->setFocus();
}

void GeneratorLineBox::key(int key, bool keypad) {
    const std::optional<GeneratorKey> k = generator_key(key, keypad);
    if (!k) return;
    using G = GeneratorKeyAction;
    switch (k->action) {
    case G::Left: line_.left(); break;
    case G::Right: line_.right(); break;
    case G::Home: line_.home(); break;
    case G::End: line_.end(); break;
    case G::Edit: edit(); break;
    case G::Send: send(); break;
    case G::Delete: line_.delete_after(); break;
    case G::Backspace: line_.delete_before(); break;
    case G::Insert: press_code(k->code, k->preset); break;
    case G::Picker: {
        const QString choice = parts_.pick_keyword ? parts_.pick_keyword(k->letter) : QString();
        // A choice that yields no code, such as a picker left empty, inserts nothing.
        if (const std::optional<int> code = keyword_code(k->letter, choice)) press_code(*code);
        break;
    }
    }
    redraw();
}

bool GeneratorLineBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        key(k->key(), k->modifiers().testFlag(Qt::KeypadModifier));
        // Keys without a meaning here are swallowed too, so none reaches the window behind the
        // box.
        return true;
    }
    // Focus events only switch the blinking and then go on to the box, which still handles them
    // itself.
    case QEvent::FocusIn: caret_timer_->start(); break;
    case QEvent::FocusOut: caret_timer_->stop(); break;  // the caret stays in whatever phase it is
    case QEvent::Paint: {
        QPainter p(box_);
        p.fillRect(box_->rect(), Qt::black);
        p.setPen(Qt::white);
        p.setFont(measurer_.font());
        const QFontMetricsF metrics(measurer_.font());
        const GeneratorLineLayout laid = layout();
        for (qsizetype r = 0; r < laid.rows.size(); ++r) {
            // Rows are 200 twips apart from a top of 30, so the third row (r = 2) starts at 430.
            // drawText wants the baseline, hence the added ascent.
            p.drawText(QPointF(20 / kTwipsPerPixel, (30 + 200 * double(r)) / kTwipsPerPixel + metrics.ascent()), laid.rows[r]);
        }
        if (caret_on_) {
            // White XORed over the picture inverts it: the caret is white on the black ground, and
            // a white glyph under it turns black and stays readable.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(QRectF(laid.caret_x / kTwipsPerPixel, laid.caret_y / kTwipsPerPixel, 100 / kTwipsPerPixel,
                              160 / kTwipsPerPixel),
                       Qt::white);
        }
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kavo
