// The cross-hair, lock points, drawn lines and panning of the price chart.
#include "chart/ui/chart_area.h"

#include "chart/ui/figure_painter.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

namespace kavo {

namespace {

// Marks a tool button as switched on; setting an empty style sheet takes the mark away.
const QString kMarked = QStringLiteral("background: rgb(255,255,0);");

// A line object: a one-pixel widget over a picture that is moved, never drawn.
QWidget* line_object(QWidget* parent, const QString& name, const QColor& colour) {
    auto* line = new QWidget(parent);
    line->setObjectName(name);
    // The picture below handles the mouse itself, so presses and moves must pass through the line
    // to reach it.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    line->hide();
    return line;
}

// Upright or level, from (x1, y1) to (x2, y2) in twips.
void place_line(QWidget* line, double x1, double y1, double x2, double y2) {
    // The two ends may come in either order. An upright line has x1 == x2 and would get a width of
    // 0 pixels, so both sides are held at 1 pixel or more. A hidden line stays hidden; showing it
    // is left to the caller.
    const int left = to_pixels(std::min(x1, x2)), top = to_pixels(std::min(y1, y2));
    line->setGeometry(left, top, std::max(1, to_pixels(std::max(x1, x2)) - left), std::max(1, to_pixels(std::max(y1, y2)) - top));
}

QLabel* cursor_label(QWidget* parent, const QString& name, const QString& style) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(style);
    label->hide();
    return label;
}

// Drawing with the XOR pen in white inverts what lies under it, so the same drawing again
// restores the picture.
class XorPainter : public QPainter {
public:
    // The scale lets callers draw in twips. A pen of width 0 is cosmetic and stays one pixel wide
    // under that scale. The painter holds the image until it is destroyed, and an image takes one
    // painter at a time, so keep it in a narrow scope.
    explicit XorPainter(QImage* image) : QPainter(image) {
        scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
        setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        setPen(QPen(Qt::white, 0));
    }
};

// The inverse of basic_colour, with red in the low byte. Yellow (255, 255, 0) becomes 255 + 255 *
// 256 = 65535.
long basic_rgb(const QColor& c) { return long(c.red()) | long(c.green()) << 8 | long(c.blue()) << 16; }

}  // namespace

void ChartArea::paint_drawn_lines(QPainter& chart) {
    PainterCanvas canvas(chart);
    draw_user_lines(canvas, cursor_.drawn_lines, view_, bars_.view.view_last_bar, main_m_.width() * kTwipsPerPixel,
                    main_m_.height() * kTwipsPerPixel);
}

// The pictures, strips and buttons must exist before this runs. Call it once, as a second call
// would create the widgets again and connect the signals twice. Area 0 is the main chart and areas
// 1 to 3 are panes 0 to 2; apply_cursor and toggle_crosshair rely on the same order.
void ChartArea::build_cursor_tools() {
    std::array<PictureBox*, 4> pictures{main_s_, pane_m_[0], pane_m_[1], pane_m_[2]};
    std::array<PictureBox*, 4> strips{main_l_, pane_l_[0], pane_l_[1], pane_l_[2]};
    for (int a = 0; a < 4; ++a) {
        cross_x_[size_t(a)] = line_object(pictures[size_t(a)], QStringLiteral("Line_x_%1").arg(a), Qt::white);
        cross_y_[size_t(a)] = line_object(pictures[size_t(a)], QStringLiteral("Line_y_%1").arg(a), Qt::white);
        cross_labels_[size_t(a)] = cursor_label(strips[size_t(a)], QStringLiteral("L_cross_%1").arg(a),
                                                QStringLiteral("color: black; background: rgb(255,255,255);"));
        cross_labels_[size_t(a)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Without tracking, Qt reports moves only while a button is held, and the cross-hair has
        // to follow a free mouse.
        pictures[size_t(a)]->setMouseTracking(true);
        connect(pictures[size_t(a)], &PictureBox::mouse_event, this,
                [this, a](QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers keys, QPointF at) {
                    cursor_event(a, type, button, keys, at);
                });
    }
    for (int i = 0; i < 3; ++i) {
        tips_[size_t(i)] = cursor_label(main_r_, QStringLiteral("L_tip_%1").arg(i),
                                        QStringLiteral("color: rgb(255,255,0); background: black;"));
    }
    const QColor projection_colour[] = {QColor(255, 255, 0), QColor(0, 255, 255)};
    for (int i = 0; i < 2; ++i) {
        projection_lines_[size_t(i)] = line_object(main_s_, QStringLiteral("Line%1").arg(i + 2), projection_colour[i]);
        projection_labels_[size_t(i)] = cursor_label(main_s_, QStringLiteral("L_line%1").arg(i + 2),
                                                     QStringLiteral("color: %1;").arg(projection_colour[i].name()));
    }
    connect(tools_.crosshair, &QPushButton::clicked, this, &ChartArea::toggle_crosshair);
    connect(tools_.line, &QPushButton::clicked, this, &ChartArea::toggle_line_drawing);
    connect(tools_.unlock, &QPushButton::clicked, this, &ChartArea::unlock_points);
}

// Gathers what cursor_ needs to judge an event. The context borrows pointers to the view and the
// bars, and its pane_value callback holds this, so it is built anew for an event and must not
// outlive the chart.
CursorContext ChartArea::cursor_context() const {
    CursorContext c;
    c.view = &view_;
    c.bars = &bars_.display_bars;
    c.last_bar = bars_.view.view_last_bar;
    c.width = main_s_->width_twips();
    c.height = {main_s_->height_twips(), pane_m_[0]->height_twips(), pane_m_[1]->height_twips(),
                pane_m_[2]->height_twips()};
    // The colour button shows a chosen colour through its style sheet, otherwise its face.
    const QPushButton* colour = tools_.line_colour;
    // The pattern takes six hex digits, so a style in another form, such as rgb(...), falls back
    // to the button's palette.
    const auto chosen = QRegularExpression(QStringLiteral("background:\\s*(#[0-9a-fA-F]{6})")).match(colour->styleSheet());
    c.line_colour = basic_rgb(chosen.hasMatch() ? QColor(chosen.captured(1)) : colour->palette().button().color());
    // The lock reads the pane's row of the cursor's slot, the rows' last being view_last_bar's.
    c.pane_value = [this](int area, int output, int slot) -> std::optional<float> {
        // A pane owns three columns: area 2, output 3 reads column 3 + 2 = 5. Slots count back
        // from the right: with a row count of 100 and a right margin of 5, slot 6 gives row 100
        // and slot 16 row 90. A slot further back than the rows reach is held at row 0.
        const int column = 3 * (area - 1);
        const int row = std::max(0, pane_values.row_count(column) + view_.view_right_margin + 1 - slot);
        if (row > kPaneLastRow || output < 1 || output > 3) return std::nullopt;
        return pane_values.at(column + output - 1, row);
    };
    return c;
}

void ChartArea::show_tips(const std::array<QString, 3>& texts) {
    // The prompts take the places of rows 15 to 17 beside the chart, above the band's read-out
    // in rows 18 to 21 that the cross-hair writes at the same time.
    for (int i = 0; i < 3; ++i) {
        QLabel* tip = tips_[size_t(i)];
        // Rows are 255 twips high below a margin of 30, so the first prompt starts at 30 + 15 *
        // 255 = 3855.
        tip->setGeometry(twips(60, 30 + (15 + i) * 255, 1875, 255));
        tip->setText(texts[size_t(i)]);
        tip->setVisible(!texts[size_t(i)].isEmpty());
        tip->raise();
    }
}

void ChartArea::cursor_event(int area, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers keys,
                             QPointF at) {
    if (area < 0 || area > 3) return;
    // A repaint parks the cross-hair through the window's copies.
    cursor_.crosshair_on = crosshair_on;
    cursor_.crosshair_x = crosshair_x;
    cursor_.crosshair_y = crosshair_y;
    const int key_state = (keys & Qt::ShiftModifier ? kShiftKey : 0) | (keys & Qt::ControlModifier ? kCtrlKey : 0) |
                          (keys & Qt::AltModifier ? 4 : 0);
    const CursorButton b = button == Qt::LeftButton    ? CursorButton::Left
                           : button == Qt::RightButton ? CursorButton::Right
                                                       : CursorButton::Other;
    const CursorContext c = cursor_context();
    CursorResponse r;
    if (type == QEvent::MouseButtonPress) {
        r = cursor_.press(c, area, b, key_state, at.x(), at.y());
    } else if (type == QEvent::MouseMove) {
        r = cursor_.move(c, area, b, key_state, at.x(), at.y());
    } else if (type == QEvent::MouseButtonRelease) {
        r = cursor_.release(c, area, b, key_state, at.x(), at.y());
    } else {
        return;
    }
    // The position goes back to the window before apply_cursor, because a repaint started there
    // may park the cross-hair and a later copy would overwrite that.
    crosshair_x = cursor_.crosshair_x;
    crosshair_y = cursor_.crosshair_y;
    apply_cursor(r);
}

// Carries out what cursor_ decided. Most parts of the response are optional, and an absent one
// leaves its widgets as they are. The XOR work comes before the pan, because it must meet the
// pixels it was worked out for, not a redrawn picture.
void ChartArea::apply_cursor(const CursorResponse& r) {
    std::array<PictureBox*, 4> pictures{main_s_, pane_m_[0], pane_m_[1], pane_m_[2]};
    for (const auto& x : r.xor_lines) {
        // Two entries may name the same area, so the painter has to end with the loop body and
        // free the image for the next one.
        PictureBox* picture = pictures[size_t(x.area)];
        XorPainter p(&picture->image());
        p.drawLine(QPointF(x.line.x1, x.line.y1), QPointF(x.line.x2, x.line.y2));
        picture->update();
    }
    if (!r.xor_bands.empty()) {
        XorPainter p(&main_s_->image());
        const double h = std::nearbyint(main_s_->height_twips());
        for (const auto& band : r.xor_bands) {
            // Inverts a strip in the lowest 500 twips of the main chart. x_from may lie to the
            // right of x_to, hence normalized.
            p.fillRect(QRectF(QPointF(band.x_from, h - 500), QPointF(band.x_to, h)).normalized(), Qt::white);
        }
        main_s_->update();
    }
    if (r.stroke) {
        PictureBox* picture = pictures[size_t(r.stroke->area)];
        // Unlike the XOR lines, a stroke is painted in its own colour and stays in the bitmap
        // until it is cleared or painted over.
        QPainter p(&picture->image());
        p.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
        PainterCanvas canvas(p);
        const auto colour = uint32_t(r.stroke->colour);
        const CursorSegment& s = r.stroke->line;
        canvas.line({s.x1, s.y1}, {s.x2, s.y2}, FigurePen{1, 0, colour});
        if (r.stroke->number) canvas.text(r.stroke->number_at, QString::number(*r.stroke->number), QString(), 8, false, false, colour);
        picture->update();
    }
    if (r.tips) show_tips(*r.tips);
    if (r.readout) {
        const int a = r.area;
        if (r.column_x) {
            place_line(cross_x_[0], *r.column_x, 40, *r.column_x, main_s_->height_twips());
            for (int k = 1; k < 4; ++k)
                place_line(cross_x_[size_t(k)], *r.column_x, 30, *r.column_x, pictures[size_t(k)]->height_twips() - 30);
        }
        const double right = a == 0 ? main_s_->width_twips() : pictures[size_t(a)]->width_twips() - 30;
        place_line(cross_y_[size_t(a)], 30, r.row_y, right, r.row_y);
        // At -80 twips a row lies above the picture's top edge and is clipped away, so it vanishes
        // without being hidden.
        for (const int b : r.parked_rows)
            place_line(cross_y_[size_t(b)], 30, -80, b == 0 ? main_s_->width_twips() : pictures[size_t(b)]->width_twips() - 30, -80);
        for (int k = 0; k < 4; ++k) cross_labels_[size_t(k)]->setVisible(k == a);
        QLabel* label = cross_labels_[size_t(a)];
        label->setText(r.label_text);
        label->setGeometry(twips(735, r.label_top, 780, 240));
        label->raise();
        // crosshair_readouts takes the bar by reference, so it gets a copy; the signal below still
        // carries r.bar.
        int bar = r.readout_bar;
        show_quote_header(bar);
        crosshair_readouts(bar, r.slot);
        emit crosshair_moved(r.bar, r.slot);
    }
    if (r.debug_panel_toggled) emit debug_panel_toggled();
    // A pan that ended without moving still resets the run state; only a move changes the last bar
    // and the margin and needs the redraw. With a strategy running, a rerun is requested instead
    // of presenting the chart here.
    if (r.pan_ended) {
        runner_.fresh_run = true;
        bar_slots_reset = false;
        if (r.pan.moved) {
            bars_.view.view_last_bar = int16_t(r.pan.last_bar);
            view_.view_right_margin = int16_t(r.pan.right_margin);
            redraw_all();
        }
        if (strategy_running && strategy_running()) {
            emit rerun_requested();
        } else {
            present_chart();
        }
    }
    if (r.projection) {
        const Projection& p = *r.projection;
        const double ys[] = {p.y_p, p.y_q};
        const QString texts[] = {p.p_text, p.q_text};
        for (int i = 0; i < 2; ++i) {
            place_line(projection_lines_[size_t(i)], p.x0, ys[i], p.x1, ys[i]);
            QLabel* label = projection_labels_[size_t(i)];
            label->setText(texts[i]);
            label->adjustSize();
            label->move(to_pixels(p.x0 + 50), to_pixels(ys[i] - 200));
            projection_lines_[size_t(i)]->show();
            label->show();
        }
    }
}

// Labels 18 to 21 take the four band texts. Area -1 stands for the main chart in show_pane_values
// and is read last, when the program has values there.
void ChartArea::crosshair_readouts(int& bar, int slot) {
    if (bollinger_on) {
        const std::array<QString, 4> band = bollinger_readout(slot);
        for (int i = 0; i < 4; ++i) info_labels_[size_t(18 + i)]->setText(band[size_t(i)]);
    }
    for (int pane = 0; pane < 3; ++pane) show_pane_values(pane, bar);
    show_ma_values(bar);
    if (main_chart_has_program_values && main_chart_has_program_values()) show_pane_values(-1, bar);
}

void ChartArea::hide_projection() {
    for (QWidget* w : projection_lines_) w->hide();
    for (QLabel* l : projection_labels_) l->hide();
}

void ChartArea::toggle_crosshair() {
    cursor_.crosshair_on = crosshair_on;
    if (crosshair_on) {
        // The signal goes out while crosshair_on is still true, so a directly connected slot sees
        // the old state.
        emit crosshair_switched_off();
        for (int a = 0; a < 4; ++a) {
            cross_x_[size_t(a)]->hide();
            cross_y_[size_t(a)]->hide();
        }
        show_tips({});
        const std::array<QString, 3> tips = cursor_.toggle_crosshair();
        // The flag must drop before redraw_all: a repaint made while it is set, as in
        // redraw_panes, draws the cross-hair column back into the panes.
        crosshair_on = false;
        tools_.line->setStyleSheet(QString());
        for (QLabel* label : cross_labels_) label->hide();
        crosshair_x = cursor_.crosshair_x;
        crosshair_y = cursor_.crosshair_y;
        show_quote_header(bars_.view.view_last_bar);
        redraw_all();
        present_chart();
        show_tips(tips);
        tools_.crosshair->setStyleSheet(QString());
        hide_projection();
    } else {
        show_tips(cursor_.toggle_crosshair());
        crosshair_on = true;
        tools_.crosshair->setStyleSheet(kMarked);
        std::array<PictureBox*, 4> pictures{main_s_, pane_m_[0], pane_m_[1], pane_m_[2]};
        const double width = main_s_->width_twips();
        for (int a = 0; a < 4; ++a) {
            // The lines are shown but parked at -80 twips, out of sight, until a response with a
            // read-out places them.
            place_line(cross_x_[size_t(a)], -80, 30, -80, pictures[size_t(a)]->height_twips() - 30);
            place_line(cross_y_[size_t(a)], 30, -80, width - 30, -80);
            cross_x_[size_t(a)]->show();
            cross_y_[size_t(a)]->show();
        }
    }
    main_s_->setFocus();
}

void ChartArea::toggle_line_drawing() {
    // cursor_ works on its own copy of the flag and may change it while toggling, so the flag is
    // handed in first and read back afterwards.
    cursor_.crosshair_on = crosshair_on;
    show_tips(cursor_.toggle_line_drawing());
    crosshair_on = cursor_.crosshair_on;
    tools_.line->setStyleSheet(cursor_.draw_line_on ? kMarked : QString());
    main_s_->setFocus();
}

void ChartArea::unlock_points() {
    // The points are unlocked before the panes are redrawn, so that the repaint starts from the
    // new state.
    const std::array<QString, 3> tips = cursor_.unlock();
    redraw_panes();
    show_tips(tips);
    main_s_->setFocus();
}

void ChartArea::redraw_panes() {
    for (int k = 0; k < 3; ++k) {
        pane_l_[k]->clear(QColor(0, 0, 0));
        repaint_pane(k);
    }
    if (!crosshair_on) return;
    // The repaint wiped the cross-hair column out of the panes.
    for (int k = 0; k < 3; ++k) {
        // An XOR line is removed by drawing it again, so the column has to be back at crosshair_x,
        // or the next erasure would leave a stray line. The level line is not redrawn, so its
        // position is set to parked. Entry k + 1 belongs to pane k.
        XorPainter p(&pane_m_[k]->image());
        p.drawLine(QPointF(crosshair_x, 40), QPointF(crosshair_x, pane_m_[k]->height_twips()));
        pane_m_[k]->update();
        crosshair_y[size_t(k + 1)] = kParkedAt;
    }
}

}  // namespace kavo
