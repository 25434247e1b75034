#include "app/ui/sniper_area.h"

#include "chart/ui/chart_area.h"

#include <QPushButton>

namespace kavo {

SniperArea::SniperArea(MainContext& context, ChartArea& chart, QWidget& window) : context_(context), window_(window) {
    QPushButton* sniper = chart.tools().sniper;
    sniper->setEnabled(true);
    connect(sniper, &QPushButton::clicked, this, &SniperArea::open_sniper);
}

void SniperArea::open_sniper() {
    if (!sniper_window_) {
        SniperWindowSetup setup;
        setup.drives = &context_.drives;
        setup.code_page = context_.code_page();
        setup.base_folder = context_.state.base_folder;
        setup.author_identity = context_.config.member_code;
        setup.flags = &context_.file_flags;
        // Its own top-level window, owned by the main window; closing it deletes it, and the next
        // 當沖狙擊 loads a new one with the defaults.
        sniper_window_ = new SniperWindow(std::move(setup), &window_);
        sniper_window_->setWindowFlag(Qt::Window);
    }
    sniper_window_->bring_to_front();
}

}  // namespace kavo
