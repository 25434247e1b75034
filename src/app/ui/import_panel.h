#pragma once
// P_dde: the panel of the items a running strategy imports over DDE, one text box T_imp with its
// label L_imp per item, under the title Label25. Each box follows its item through a DDE link; a
// link the publisher dropped is opened again every kImportRetryMs until the publisher is back.
// Hidden until a program imports, the panel makes its title, boxes and links when a box is first
// used.

#include "platform/dde_link.h"
#include "strategy/runtime/imported_info.h"

#include <QFrame>
#include <QTimer>
#include <array>

class QLabel;
class QLineEdit;

namespace kavo {

inline constexpr const char16_t* kImportPanelTitle = u"引    入    資    訊";
inline constexpr int kImportRetryMs = 1500;

class ImportPanel : public QFrame, public ImportBoxes {
    Q_OBJECT
public:
    explicit ImportPanel(QWidget* parent = nullptr);

    void set_caption(int box, const QString& caption) override;
    void set_text(int box, const QString& text) override;
    QString text(int box) const override;
    void unlink(int box) override;
    void set_link(int box, const QString& topic, const QString& item) override;
    Status link_automatic(int box) override;
    void set_panel_size(int width, int title_width, int height) override;
    void show_panel(bool shown) override;

    // Null until a box is first used.
    QLabel* title() const { return title_; }
    QLabel* caption_label(int box) const { return captions_[size_t(box)]; }
    QLineEdit* box(int box) const { return boxes_[size_t(box)]; }
    DdeLink& link(int box) {
        make_boxes();
        return *links_[size_t(box)];
    }

private:
    void make_boxes();
    void retry_lost_links();

    QLabel* title_ = nullptr;
    std::array<QLabel*, kImportBoxCount> captions_{};
    std::array<QLineEdit*, kImportBoxCount> boxes_{};
    std::array<DdeLink*, kImportBoxCount> links_{};
    // The boxes in automatic mode, whether their link is open now or lost.
    std::array<bool, kImportBoxCount> automatic_{};
    int title_width_twips_ = 0;
    QTimer retry_;
};

}  // namespace kavo
