#pragma once
// An import panel that records what the table of imported items asks of its boxes; a link opens
// for the items it is told answer, or for all.

#include "strategy/runtime/imported_info.h"

#include <QSet>
#include <array>

namespace kavo::testing {

class FakeImportBoxes : public ImportBoxes {
public:
    void set_caption(int box, const QString& caption) override { captions[size_t(box)] = caption; }
    void set_text(int box, const QString& text) override { texts[size_t(box)] = text; }
    QString text(int box) const override { return texts[size_t(box)]; }
    void unlink(int box) override { linked[size_t(box)] = false; }
    void set_link(int box, const QString& topic, const QString& item) override {
        topics[size_t(box)] = topic;
        items[size_t(box)] = item;
    }
    Status link_automatic(int box) override {
        ++link_attempts;
        if (!answering.contains(topics[size_t(box)] + u'!' + items[size_t(box)]) && !answer_all)
            return fail(QStringLiteral("no answer"));
        linked[size_t(box)] = true;
        return {};
    }
    void set_panel_size(int width, int title_width, int height) override { size = {width, title_width, height}; }
    void show_panel(bool shown) override { panel_shown = shown; }

    std::array<QString, kImportBoxCount> captions, texts, topics, items;
    std::array<bool, kImportBoxCount> linked{};
    QSet<QString> answering;  // "topic!item"
    bool answer_all = false;
    int link_attempts = 0;
    std::array<int, 3> size{};
    bool panel_shown = false;
};

}  // namespace kavo::testing
