#pragma once
// The reference data of the fundamentals built-ins in tests: an install folder on the virtual
// drive c: whose data bases are made with the test's key, and a fake that answers from fixed
// rows and records what it was asked.

#include "strategy/eval/fundamentals.h"

#include "eval_fixture.h"

#include "platform/database.h"
#include "platform/virtual_drive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace kavo::testing {

inline const QString kKey = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0");
inline const QString kFolder = QStringLiteral("c:\\mirvap");

// The folder c:\mirvap, empty; the runtime reads it through the installed lookups.
class ReferenceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("c/mirvap")));
        reference = installed_reference_data(drives, kFolder, kKey);
        rt.reference_data = reference.get();
    }
    void TearDown() override { db::Database::close_cached(); }

    QString host(const char* file) const { return root.path() + QStringLiteral("/c/mirvap/") + QLatin1String(file); }

    db::Database create(const char* file, const char* table, const QList<db::ColumnDef>& columns, const QString& primary_key = {}) {
        auto made = db::Database::open(host(file), kKey, db::Database::Mode::Create);
        EXPECT_TRUE(made.ok()) << made.error().toStdString();
        EXPECT_TRUE(made->create_table(QLatin1String(table), columns, primary_key).ok());
        return *made;
    }

    QTemporaryDir root;
    DriveMapper drives{root.path()};
    std::unique_ptr<ReferenceData> reference;
    StrategyRuntime rt{RuntimeKind::Main};
};

// Answers from fixed rows and records what it was asked.
class FakeReference : public ReferenceData {
public:
    Result<std::optional<float>> trade_concentration(const QString& stock_symbol, double price) const override {
        asked_stock = stock_symbol;
        asked_price = price;
        if (failure) return *failure;
        if (stock_symbol == u("2330") && std::abs(price - 50.1) < 1e-9) return std::optional<float>(3.5f);
        if (stock_symbol == u("2330") && std::abs(price - 49.95) < 1e-9) return std::optional<float>(-2.25f);
        return std::optional<float>();
    }
    Result<std::vector<float>> index_changes(const QString& date_bound, int rows) const override {
        asked_bound = date_bound;
        asked_rows = rows;
        if (failure) return *failure;
        std::vector<float> all{10, 20, 30};
        if (rows >= 0 && size_t(rows) < all.size()) all.resize(size_t(rows));
        return all;
    }
    Result<std::optional<float>> share_capital(const QString& stock_symbol) const override {
        asked_stock = stock_symbol;
        ++lookups;
        if (failure) return *failure;
        return capital;
    }
    Result<std::vector<RevenueMonth>> revenue_months(const QString& stock_symbol, int month_bound, int rows) const override {
        asked_stock = stock_symbol;
        asked_month = month_bound;
        asked_rows = rows;
        ++lookups;
        if (failure) return *failure;
        std::vector<RevenueMonth> some = months;
        if (rows >= 0 && size_t(rows) < some.size()) some.resize(size_t(rows));
        return some;
    }
    std::optional<Error> failure;
    std::optional<float> capital;
    std::vector<RevenueMonth> months;  // newest first
    mutable QString asked_stock;
    mutable double asked_price = -1;
    mutable QString asked_bound;
    mutable int asked_rows = -2;
    mutable int asked_month = -1;
    mutable int lookups = 0;  // of the share capital and the revenue months
};

}  // namespace kavo::testing
