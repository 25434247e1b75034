// Rows of dialog cases run through a table dialog's model: the acts, then OK or Cancel, then the
// block's members, each refusal's message in turn and nothing written after one.
#pragma once

#include "dialogs/dialog_model.h"

#include "support/recording_notifier.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace dialog_cases {

using namespace kavo;

inline const QString kOld = QStringLiteral("old");

struct Act {
    enum Kind { choose, type, tick, untick, paint, face, pick_file } kind;
    const char* field;
    QString text = {};
    uint32_t colour = 0;
    FontChoice font = {};
};

struct Case {
    const char* name;
    DialogId id;
    QString title = {};
    QString preset = {};
    QString value1 = {};
    std::vector<Act> acts = {};
    bool cancel = false;
    std::vector<std::pair<ExchangeSlot, QString>> expect = {};
    QStringList messages = {};  // OK refused with each in turn; the acts of `fix` correct the first
    std::vector<Act> fix = {};
};

// What a table of cases shares: the dialogs' environment, and whether the preset and value1 hold
// an earlier answer rather than the case's own.
struct Setting {
    const DialogEnvironment* environment = nullptr;
    bool stale_answers = false;
};

inline DialogExchange block_for(const Case& c, const Setting& s = {}) {
    DialogExchange block;
    block.title = c.title;
    block.preset = s.stale_answers ? kOld : c.preset;
    block.value1 = s.stale_answers ? kOld : c.value1;
    block.value2 = block.value3 = block.value4 = kOld;
    block.params.fill(kOld);
    return block;
}

inline bool same(const DialogExchange& a, const DialogExchange& b) {
    return a.title == b.title && a.preset == b.preset && a.value1 == b.value1 && a.value2 == b.value2 &&
           a.value3 == b.value3 && a.value4 == b.value4 && a.params == b.params;
}

inline void act(TableDialogModel& model, const Act& a) {
    const int field = model.field_index(a.field);
    ASSERT_GE(field, 0) << a.field;
    switch (a.kind) {
    case Act::choose: ASSERT_TRUE(model.choose_text(field, a.text)) << a.field << " " << qPrintable(a.text); break;
    case Act::type: model.type(field, a.text); break;
    case Act::tick: model.tick(field, true); break;
    case Act::untick: model.tick(field, false); break;
    case Act::paint: model.set_colour(field, a.colour); break;
    case Act::face: model.set_font(field, a.font); break;
    case Act::pick_file: model.pick_file(field, int(model.field(field).items.indexOf(a.text))); break;
    }
}

inline void run(const Case& c, const Setting& s = {}) {
    SCOPED_TRACE(c.name);
    DialogExchange block = block_for(c, s);
    TableDialogModel model(dialog_form(c.id), s.environment);
    model.load(block);
    const DialogExchange loaded = block;
    for (const Act& a : c.acts) act(model, a);
    RecordingNotifier notes;
    if (c.cancel) {
        model.cancel(block);
    } else if (!c.messages.isEmpty()) {
        for (qsizetype k = 0; k < c.messages.size(); ++k) {
            notes.clear();
            EXPECT_FALSE(model.ok(block, notes));
            EXPECT_EQ(notes.messages, QStringList{c.messages[k]}) << "one message, the first faulty field's";
            EXPECT_EQ(notes.captions, QStringList{QString()}) << "the program's own caption";
            EXPECT_TRUE(same(block, loaded)) << "nothing written after a refusal";
            if (k == 0) {
                for (const Act& a : c.fix) act(model, a);
            }
        }
        model.cancel(block);
        // The mark dialog answers X for its Cancel.
        EXPECT_EQ(block.value1, c.id == DialogId::Input27 ? QStringLiteral("X") : QString())
            << "a Cancel after a refusal reads as a cancel";
    } else {
        EXPECT_TRUE(model.ok(block, notes)) << qPrintable(notes.messages.join(u' '));
        EXPECT_TRUE(notes.messages.isEmpty());
    }
    for (const auto& [at, text] : c.expect) {
        const QString* member = exchange_member(block, at);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(*member, text) << "member " << int(at.member) << " " << int(at.index);
    }
}

}  // namespace dialog_cases
