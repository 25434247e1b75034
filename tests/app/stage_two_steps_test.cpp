/*
 * Runs single steps of stage two on a context that stage one has already filled, and checks what
 * they return, write into that context and report. The good path goes from the server bases to the
 * product and then to the working database. The failure test spoils one input at a time, compares
 * the results of two steps, and restores state and table before the next case.
 */
#include "app/stage_two_steps.h"

#include "support/installation_fixture.h"
#include "support/recording_notifier.h"

#include <QDate>
#include <functional>

namespace {

class StageTwoStepsTest : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before root and config are used.
        if (HasFatalFailure()) return;
        context = std::make_unique<kavo::MainContext>(root.path(), config, notifier);
        ASSERT_TRUE(context->start_stage_one(QDate::currentDate()));
    }
    void TearDown() override {
        // The context works inside the installation, so it goes before the base class clears that
        // away.
        context.reset();
        InstallationFixture::TearDown();
    }
    RecordingNotifier notifier;
    std::unique_ptr<kavo::MainContext> context;
};

TEST_F(StageTwoStepsTest, TheReadsTakeThisCopysProduct) {
    kavo::StageTwoSteps steps(*context);
    ASSERT_EQ(steps.read_server_bases(), kavo::StageTwoSteps::Bases::Read);
    EXPECT_FALSE(context->bases.server_base1.isEmpty());
    ASSERT_TRUE(steps.read_product());
    EXPECT_EQ(context->product.symbol, QStringLiteral("TX"));
    EXPECT_EQ(context->state.product_symbol, QStringLiteral("TX"));
    EXPECT_EQ(context->bars->product_index, context->product.product_index);
    ASSERT_TRUE(steps.open_working_database());
    // Preparing compiles the statement against the schema, so success shows that the opened file
    // has the table ts5.
    EXPECT_TRUE(steps.working().prepare(QStringLiteral("SELECT count(*) FROM ts5")).ok());
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(StageTwoStepsTest, EachFailureEndsItsOwnWay) {
    struct Case {
        const char* what;
        std::function<void()> break_it;
        kavo::StageTwoSteps::Bases bases;
        bool working_opens;
    };
    const Case cases[] = {
        {"no settings file", [this] { context->state.base_folder = QStringLiteral("c:\\nowhere"); },
         kavo::StageTwoSteps::Bases::Ended, false},
        {"no server row",
         [this] {
             ASSERT_TRUE(open("qupon.fan").exec(QStringLiteral("DELETE FROM url WHERE site_no = 'site2'")).ok());
         },
         kavo::StageTwoSteps::Bases::CloseWindow, true},
        {"no working file", [this] { context->state.instance_no = QStringLiteral("7"); },
         kavo::StageTwoSteps::Bases::Read, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two of the cases change the state itself; this copy undoes that at the end of the round.
        const kavo::MainState kept = context->state;
        c.break_it();
        notifier.clear();
        kavo::StageTwoSteps steps(*context);
        EXPECT_EQ(steps.read_server_bases(), c.bases);
        // A missing settings file goes to stderr alone; a missing row is told.
        EXPECT_EQ(notifier.messages.isEmpty(), c.bases != kavo::StageTwoSteps::Bases::CloseWindow);
        if (c.bases == kavo::StageTwoSteps::Bases::CloseWindow) {
            EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf16(kavo::kSiteRowsMissingMessage)});
        }
        // Cleared again so that the count below covers the opening step alone.
        notifier.clear();
        // Called even when the bases failed, since the two steps are independent: without the
        // site2 row the working database still opens.
        EXPECT_EQ(steps.open_working_database(), c.working_opens);
        EXPECT_EQ(notifier.messages.size(), c.working_opens ? 0 : 1);
        if (!c.working_opens) { EXPECT_TRUE(notifier.messages.value(0).contains(QStringLiteral(".fan"))); }
        context->state = kept;
        // Inserts only when site2 is absent, so it can run after every case without making a
        // duplicate.
        ASSERT_TRUE(open("qupon.fan").exec(QStringLiteral("INSERT INTO url (site_no, url) SELECT 'site2', 'http://127.0.0.1:1/' "
                                                          "WHERE NOT EXISTS (SELECT 1 FROM url WHERE site_no = 'site2')")).ok());
    }
}

}  // namespace
