#pragma once
// A fresh installation in a temporary data root, with a small set of sample bars.

#include "install/installation.h"
#include "platform/database.h"
#include "platform/install_config.h"
#include "platform/instance_lock.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

// A small installation whose default password is hashed in one round: the tests make hundreds of
// them, and the full count's cost is checked once, by the installation tests.
inline kavo::InstallationOptions throwaway_options() {
    kavo::InstallationOptions options;
    options.bars.count = 120;
    options.bars.last_day = QDate(2026, 3, 13);
    options.password_iterations = 1;
    return options;
}

class InstallationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        kavo::InstallationOptions options = throwaway_options();
        options.bars.count = bar_count();
        const kavo::Status made = kavo::create_installation(root.path(), options);
        ASSERT_TRUE(made.ok()) << made.error().toStdString();
        auto loaded = kavo::InstallConfig::load(root.path());
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        config = *loaded;
    }
    void TearDown() override { kavo::db::Database::close_cached(); }

    virtual int bar_count() const { return 120; }

    QString folder() const { return root.path() + QStringLiteral("/c/mirvap"); }

    kavo::db::Database open(const char* file) {
        auto db = kavo::db::Database::open(folder() + QLatin1Char('/') + QLatin1String(file), config.db_key);
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        return *db;
    }

    QTemporaryDir root;
    kavo::InstallConfig config;
};

// Another running copy: it holds a live handle.
struct LiveCopy {
    explicit LiveCopy(const QString& root) : locks(std::make_unique<kavo::InstanceLocks>(root)) {
        EXPECT_TRUE(locks->begin_decision().ok());
        handle = *locks->claim_handle();
        locks->end_decision();
    }
    std::unique_ptr<kavo::InstanceLocks> locks;
    qint64 handle = 0;
};
