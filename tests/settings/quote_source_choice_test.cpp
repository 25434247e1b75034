/*
 * Checks what happens when the user picks a quote source. select puts the option into the shared
 * Settings, calls the chosen callback and saves it as row serv of qupon.fan. The table comes from
 * a function the fixture can make fail, and failures reach a notifier that records them.
 */
#include "settings/quote_source_choice.h"

#include "support/installation_fixture.h"
#include "support/recording_notifier.h"

#include <QList>

namespace {

class QuoteSourceChoiceTest : public InstallationFixture {
protected:
    // Row serv as stored, empty when there is none.
    QString stored() {
        auto st = open("qupon.fan").prepare(QStringLiteral("SELECT url FROM url WHERE site_no = 'serv'"));
        EXPECT_TRUE(st.ok());
        return *st->step() ? st->text(0) : QString();
    }

    kavo::Settings settings;
    RecordingNotifier notifier;
    bool table_fails = false;
    QList<int> shown;
    // Stands last because it is built from settings and notifier. The opener reads table_fails
    // when it is called, so a test can switch failure on and off between selections.
    kavo::QuoteSourceChoice choice{settings,
                                   [this]() -> kavo::Result<kavo::SettingsTable> {
                                       if (table_fails) return kavo::fail(QStringLiteral("qupon.fan is locked"));
                                       return kavo::SettingsTable(open("qupon.fan"));
                                   },
                                   notifier};
};

TEST_F(QuoteSourceChoiceTest, AChoiceIsKeptShownAndSavedAsRowServ) {
    choice.chosen = [this](int option) { shown << option; };
    choice.select(5);
    EXPECT_EQ(settings.quote_source, 5);
    EXPECT_EQ(choice.option(), 5);
    EXPECT_EQ(shown, QList<int>{5});
    EXPECT_EQ(stored(), QStringLiteral("5"));
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(QuoteSourceChoiceTest, AFailingSaveIsToldOnceUntilASaveSucceedsAgain) {
    choice.chosen = [this](int option) { shown << option; };
    struct Step {
        int option;
        bool fails;
        int messages;  // told so far
    };
    // The live polls switch the source at every tick: a lasting failure is told only once.
    const Step steps[] = {{4, true, 1}, {5, true, 1}, {4, true, 1}, {5, false, 1}, {4, true, 2}, {5, true, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.option);
        table_fails = step.fails;
        choice.select(step.option);
        // The choice holds in memory whether or not it was saved.
        EXPECT_EQ(settings.quote_source, step.option);
        EXPECT_EQ(shown.last(), step.option);
        EXPECT_EQ(notifier.messages.size(), step.messages);
    }
    EXPECT_EQ(notifier.messages.first(), QStringLiteral("qupon.fan is locked"));
    // Only step four reached the table, so its 5 is still there; the 4 chosen after it was never
    // saved.
    EXPECT_EQ(stored(), QStringLiteral("5"));
}

}  // namespace
