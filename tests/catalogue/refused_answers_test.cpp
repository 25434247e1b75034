// A refusal of what a dialog or the input box was answered shows it again with the user's
// entries: corrected, it composes; cancelled, nothing goes in; a refusal before any answer shows
// nothing again.
#include "catalogue_fixture.h"

#include "dialogs/load_array_model.h"

using namespace kavo;
using namespace kavo::testing_catalogue;

namespace {

// What a dialog shows, field by field.
QStringList shown(DialogModel& m) {
    // Flattens a dialog's state into strings so that two showings can be compared with ==. For the
    // loader it takes in the parameters of each series, not just the chosen one, so a lost entry
    // is noticed there as well.
    QStringList s;
    if (auto* t = dynamic_cast<TableDialogModel*>(&m)) {
        for (const FieldState& f : t->fields()) s << QStringLiteral("%1 #%2 %3 %4").arg(f.text).arg(f.index).arg(f.checked).arg(f.enabled);
    } else if (auto* d = dynamic_cast<IndicatorModel*>(&m)) {
        s << d->position() << d->kind() << QString::number(d->ema());
        for (const IndicatorModel::Row& r : d->rows()) s << r.text;
    } else if (auto* l = dynamic_cast<LoadArrayModel*>(&m)) {
        s << QString::number(l->chosen_series()) << l->kind() << QString::number(l->variable());
        for (int k = 0; k < LoadArrayModel::kOutputs; ++k) s << QString::number(l->output(k));
        for (int i = 0; i < LoadArrayModel::kSeries; ++i) {
            for (int k = 0; k < LoadArrayModel::kMaxParameters; ++k) s << l->parameter(i, k);
        }
    } else {
        // Without this failure an unlisted dialog would give two empty lists, which compare as
        // equal.
        ADD_FAILURE() << "no view of this dialog";
    }
    return s;
}

Acts on_loader(std::function<void(LoadArrayModel&)> acts) {
    return [=](DialogModel& m) { acts(dynamic_cast<LoadArrayModel&>(m)); };
}
// Finds a series by its caption, so the cases do not depend on its place in the table. An unknown
// caption fails the test and yields 0 rather than an index past the end.
int load_series(const char16_t* caption) {
    for (int i = 0; i < LoadArrayModel::kSeries; ++i) {
        if (QStringView(LoadArrayModel::series()[size_t(i)].caption) == QStringView(caption)) return i;
    }
    ADD_FAILURE() << QString::fromUtf16(caption).toStdString();
    return 0;
}

// One refused entry and its correction. The corrected acts run on the reopened dialog and change
// the faulty field alone, so the expected token also proves that the other entries were kept: the
// 8 in 3268 was picked before the refusal and is not picked again.
struct RefusedCase {
    const char* what;
    std::vector<HostKind> hosts;
    int code;
    Acts entered;
    std::function<void(DialogModel&)> holds;  // what the reopened dialog must show of the entries
    Acts corrected;
    QString message;
    QString token;  // of the corrected entries
};

std::vector<RefusedCase> refused_cases() {
    const QString digits21 = u("123456789012345678901");
    // Eleven characters against a limit of ten; chopped(1) below takes one off and lands exactly
    // on the limit.
    const QString eleven = u("一二三四五六七八九十一");
    const int mean = load_series(u"均價");
    // The returned check copies the text but only the pointer to the field's name, so that name
    // has to outlive it, as the literals passed here do.
    const auto text_is = [](const char* field, const QString& text) {
        return [=](DialogModel& m) {
            auto& t = dynamic_cast<TableDialogModel&>(m);
            EXPECT_EQ(t.field(t.field_index(field)).text, text) << field;
        };
    };
    // In 0592F20 the 2 and the F come from 前2 and 15分, entered before the refusal, and the 20 from
    // the correction. In the loader's token 21250均價 has 7 characters and is filled with 13 blanks
    // to a width of 20, so that the chosen output 10 starts at a fixed place.
    return {
        {"a number of 21 digits: the payload", kBothHosts, fn::Number, type_in("Text1", digits21), text_is("Text1", digits21),
         type_in("Text1", u("12345")), u("「數」的參數格式不對：數字超過 20 個字"), u("02512345")},
        {"a strategy parameter's prompt of eleven: the payload and the chosen number", kEditorHost, fn::Parameter,
         all_of({type_in("T_title", eleven), pick("Cb1", u("8"))}),
         [=](DialogModel& m) {
             text_is("T_title", eleven)(m);
             text_is("Cb1", u("8"))(m);
         },
         type_in("T_title", eleven.chopped(1)), u("「策略參數」的參數格式不對：文字超過 10 個字"), u("3268一二三四五六七八九十")},
        {"a program indicator's name with the generator's row separator", kGeneratorHost, fn::ProgramIndicator,
         all_of({pick("Cb1", u("2")), type_in("Text1", u("買　進"))}), text_is("Text1", u("買　進")), type_in("Text1", u("買進")),
         u("文字不可含有「　」符號!!"), u("2212買進")},
        {"an average volume over its limit: the indicator dialog", kBothHosts, fn::AverageVolume,
         indicator({u("前2"), u("15分"), {u("181")}}),
         [](DialogModel& m) {
             auto& d = dynamic_cast<IndicatorModel&>(m);
             EXPECT_EQ(d.position(), u("前2"));
             EXPECT_EQ(d.kind(), u("15分"));
             EXPECT_EQ(d.rows()[0].text, u("181"));
         },
         [](DialogModel& m) { dynamic_cast<IndicatorModel&>(m).type(0, u("20")); }, u("K線數不可大於180!!"), u("0592F20")},
        {"the loader's mean over 250 bars", kEditorHost, fn::LoadArray, on_loader([=](LoadArrayModel& m) {
             m.choose_kind(u("60分鐘線"));
             m.choose_series(mean);
             m.type_parameter(mean, 0, u("251"));
             m.choose_output(0, 10);
         }),
         on_loader([=](LoadArrayModel& m) {
             EXPECT_EQ(m.chosen_series(), mean);
             EXPECT_EQ(m.parameter(mean, 0), u("251"));
         }),
         on_loader([=](LoadArrayModel& m) { m.type_parameter(mean, 0, u("250")); }), u("均價的K線數必須是1到250!!"),
         u("1900I") + u("21250均價").leftJustified(20, u' ') + u("10")},
    };
}

TEST(RefusedAnswers, TheDialogOpensAgainWithTheEntriesUntilCorrected) {
    for (const RefusedCase& c : refused_cases()) {
        for (HostKind h : c.hosts) {
            SCOPED_TRACE(std::string(host_name(h)) + ": " + c.what);
            CatalogueFixture f;
            f.set_program({});
            QStringList entered;
            // Captures entered by reference because the list is still empty here; the first
            // showing fills it, and the next two compare against it.
            const auto same_as_entered = [&](DialogModel& m) {
                EXPECT_EQ(shown(m), entered);
                c.holds(m);
            };
            // Refused, OK again as it stands: refused again; then corrected.
            const bool inserted = f.press(h, c.code,
                                          {ok([&](DialogModel& m) {
                                               c.entered(m);
                                               // Taken after the acts, so it holds the user's
                                               // entries and not the presets.
                                               entered = shown(m);
                                           }),
                                           ok(same_as_entered), ok(all_of({same_as_entered, c.corrected}))});
            // One message for each of the two refused OKs; the third OK is accepted and tells
            // nothing.
            EXPECT_EQ(f.notifier_.messages, (QStringList{c.message, c.message}));
            EXPECT_EQ(f.notifier_.captions, (QStringList{u("錯誤"), u("錯誤")}));
            // False for the first opening, true for each one that follows a refusal.
            EXPECT_EQ(f.dialogs_.reopened, (std::vector<bool>{false, true, true}));
            ASSERT_TRUE(inserted);
            EXPECT_EQ(f.tokens(h), QStringList{c.token});
        }
    }
}

TEST(RefusedAnswers, CancelOnTheReopenedDialogInsertsNothing) {
    for (const RefusedCase& c : refused_cases()) {
        for (HostKind h : c.hosts) {
            SCOPED_TRACE(std::string(host_name(h)) + ": " + c.what);
            CatalogueFixture f;
            f.set_program({});
            // The holds check runs on the second showing before Cancel, so the entries must have
            // come back even when the user then gives up.
            EXPECT_FALSE(f.press(h, c.code, {ok(c.entered), cancel(c.holds)}));
            EXPECT_EQ(f.notifier_.messages, QStringList{c.message});
            EXPECT_EQ(f.dialogs_.reopened, (std::vector<bool>{false, true}));
            EXPECT_TRUE(f.tokens(h).isEmpty());
        }
    }
}

TEST(RefusedAnswers, TheInputBoxOpensAgainWithTheTypedText) {
    for (HostKind h : kBothHosts) {
        SCOPED_TRACE(host_name(h));
        CatalogueFixture f;
        f.set_program({});
        // The bar separates the tokens of a line, so a comment holding it is refused. The same
        // text is answered twice and the third answer drops the bar; the first prompt must open
        // empty and the other two with the refused text.
        f.prompter_.answers = {u("買|進"), u("買|進"), u("買進")};
        ASSERT_TRUE(f.press(h, fn::Comment, {}));
        EXPECT_EQ(f.prompter_.initials, (QStringList{QString(), u("買|進"), u("買|進")}));
        EXPECT_EQ(f.notifier_.messages, (QStringList{u("文字不可含有「|」符號!!"), u("文字不可含有「|」符號!!")}));
        EXPECT_EQ(f.tokens(h), QStringList{u("114買進")});
        EXPECT_TRUE(f.dialogs_.shown.empty());
    }
}

TEST(RefusedAnswers, ARefusalBeforeAnyAnswerShowsNothingAgain) {
    CatalogueFixture f;
    // A line that cannot carry Va's token "100".
    CatalogueContext context;
    // The context is set by hand, so the test calls compose on the catalogue itself instead of
    // going through press.
    context.uncarried = u'1';
    // A word asks nothing: its refusal is told once.
    EXPECT_FALSE(f.catalogue_.compose(fn::Va, context));
    EXPECT_EQ(f.notifier_.messages, QStringList{u("文字不可含有「1」符號!!")});
    EXPECT_TRUE(f.dialogs_.shown.empty());
    EXPECT_TRUE(f.prompter_.prompts.isEmpty());

    // A cancelled dialog is no answer either.
    f.notifier_.messages.clear();
    EXPECT_FALSE(f.press(HostKind::generator, fn::Number, {cancel(type_in("Text1", u("123456789012345678901")))}));
    // Va opened no dialog, so the cancelled one is the first in the list. Its 21 digits would be
    // refused on OK; after Cancel they must not be judged.
    EXPECT_EQ(f.dialogs_.shown.size(), 1u);
    EXPECT_TRUE(f.notifier_.messages.isEmpty());
}

}  // namespace
