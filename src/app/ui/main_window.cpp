#include "app/ui/main_window.h"

#include <QDate>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>

namespace kavo {

MainWindow::MainWindow(const QString& data_root, const InstallConfig& config, Notifier& notifier, QWidget* parent)
    : QMainWindow(parent), drives_(data_root), config_(config), notifier_(notifier), locks_(data_root) {
    setObjectName(QStringLiteral("F_main"));
    setWindowTitle(QString::fromUtf16(kMainWindowTitle));
    resize(1024, 720);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("P_main"));
    central->setAutoFillBackground(true);
    QPalette palette = central->palette();
    palette.setColor(QPalette::Window, Qt::black);
    central->setPalette(palette);
    auto* layout = new QVBoxLayout(central);
    starting_label_ = new QLabel(QString::fromUtf16(kStartingCaption), central);
    starting_label_->setObjectName(QStringLiteral("L_starting"));
    starting_label_->setAlignment(Qt::AlignCenter);
    starting_label_->setStyleSheet(QStringLiteral("color: white; font-size: 14pt;"));
    layout->addWidget(starting_label_);
    setCentralWidget(central);
}

bool MainWindow::load() {
    StartupStageOne stage(drives_, config_, locks_, notifier_, QDate::currentDate());
    const StartupStageOne::Outcome outcome = stage.run(state_);
    if (outcome == StartupStageOne::Outcome::Failed && !stage.detail().isEmpty()) {
        std::fprintf(stderr, "kavo: %s: %s\n", qUtf8Printable(stage.step()), qUtf8Printable(stage.detail()));
    }
    return outcome == StartupStageOne::Outcome::Started;
}

}  // namespace kavo
