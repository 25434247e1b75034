#pragma once
// P_dde: the panel of the items a running strategy imports over DDE, one text box T_imp with its
// label L_imp per item, under the title Label25. Each box follows its item through a DDE link.

#include "platform/dde_link.h"
#include "strategy/runtime/imported_info.h"

#include <QFrame>
#include <array>

class QLabel;
class QLineEdit;

namespace kavo {

inline constexpr const char16_t* kImportPanelTitle = u"引    入    資    訊";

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

    QLabel* title() const { return title_; }
    QLabel* caption_label(int box) const { return captions_[size_t(box)]; }
    QLineEdit* box(int box) const { return boxes_[size_t(box)]; }
    DdeLink& link(int box) { return *links_[size_t(box)]; }

private:
    QLabel* title_ = nullptr;
    std::array<QLabel*, kImportBoxCount> captions_{};
    std::array<QLineEdit*, kImportBoxCount> boxes_{};
    std::array<DdeLink*, kImportBoxCount> links_{};
};

}  // namespace kavo
