#pragma once
// One area of the main window without the window: a fresh installation, the shared state after
// stage one, and the chart of that state on a plain widget. The areas a test makes live in the
// test's body, so that they go before the widget they hang their own widgets on.

#include "app/main_context.h"
#include "app/stage_two_steps.h"
#include "app/ui/chart_tools_area.h"
#include "chart/ui/chart_area.h"
#include "support/installation_fixture.h"
#include "support/qt_app.h"
#include "support/recording_notifier.h"

#include <QDate>
#include <QWidget>
#include <memory>

class AreaFixture : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        if (HasFatalFailure()) return;
        context = std::make_unique<kavo::MainContext>(root.path(), config, notifier);
        ASSERT_TRUE(context->start_stage_one(QDate::currentDate()))
            << notifier.messages.join(QLatin1Char('|')).toStdString();
        window = std::make_unique<QWidget>();
        window->resize(1280, 713);
        chart = kavo::make_chart_area(*context, window.get());
    }
    void TearDown() override {
        window.reset();
        context.reset();
        InstallationFixture::TearDown();
    }

    // A run that never runs, recording the products it is given.
    kavo::ChartToolsArea::Run idle_run() {
        return {{[this] { return context->state.settings.quote_source; }, [] { return false; }},
                [this](const kavo::InstanceProduct& product) { taken_products << product.symbol; },
                [this] { ++outputs_cleared; }};
    }

    // Stage two's reads up to `tools`' bar buttons, and the stored bars into the book.
    void start_bar_buttons(kavo::ChartToolsArea& tools) {
        kavo::StageTwoSteps steps(*context);
        ASSERT_EQ(steps.read_server_bases(), kavo::StageTwoSteps::Bases::Read);
        ASSERT_TRUE(steps.read_product());
        ASSERT_TRUE(steps.open_working_database());
        tools.make_bar_buttons(steps.working(), steps.table().database(), idle_run());
        ASSERT_NE(tools.bar_buttons(), nullptr);
        ASSERT_TRUE(steps.load_bars(*tools.bar_buttons()));
        tools.show_bars();
    }

    RecordingNotifier notifier;
    std::unique_ptr<kavo::MainContext> context;
    std::unique_ptr<QWidget> window;
    kavo::ChartArea* chart = nullptr;
    QStringList taken_products;
    int outputs_cleared = 0;
};
