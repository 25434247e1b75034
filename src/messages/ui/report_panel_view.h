#pragma once
// The contents of the main window's report panel P_rep: the switch C_rep, the report list
// Cb_rep, the lamp Shp3 and the report grid MSF1, over ReportPanelModel. The controls are
// children of the frame handed in; the view owns the model and with it the panel's page client.

#include "messages/report_panel.h"

#include <QObject>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

namespace kavo {

struct ReportPanelViewSetup {
    ReportPanelSetup panel;
    // The height of MSF1's rows, in twips.
    int row_height_twips = 300;
};

struct ReportPanelControls {
    QPushButton* C_rep = nullptr;
    QComboBox* Cb_rep = nullptr;
    QLabel* Shp3 = nullptr;
    QTableWidget* MSF1 = nullptr;
    QTimer* Timer6 = nullptr;
};

class ReportPanelView : public QObject, private ReportPanelScreen {
    Q_OBJECT
public:
    // `frame` is P_rep; the controls take their places in it, C_rep disabled until a program
    // has been read.
    ReportPanelView(ReportPanelViewSetup setup, QWidget& frame);
    ~ReportPanelView() override;

    const ReportPanelControls& controls() const { return c_; }
    ReportPanelModel& model() { return model_; }

    // Off while a program file is read, on again after every successful read.
    void enable_report_button(bool enabled);
    // MSF1's height as the window's size gives it, but no lower than its frame; its left, top and
    // width stay.
    void place_grid(double height_twips);

private:
    void build(QWidget& frame);
    void show_switch(bool receiving) override;
    void show_lamp(bool running) override;
    void show_names(const QStringList& entries) override;
    void show_table(const ReportTable& table) override;
    void set_refresh_interval(int milliseconds) override;

    ReportPanelViewSetup setup_;
    ReportPanelControls c_;
    ReportPanelModel model_;
};

}  // namespace kavo
