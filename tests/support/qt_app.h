/*
 * Registers a test environment during static initialisation, so the application exists before the
 * first test runs and is destroyed after the last.
 */
#pragma once
// Widget tests need one QApplication for the whole test program (offscreen platform).

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
        // QApplication keeps references to argc and argv, so they must outlive this call.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// GoogleTest owns and deletes the environment; being inline, it registers once however many
// sources include it.
inline ::testing::Environment* const qt_application_environment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
