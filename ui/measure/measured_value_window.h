// MeasuredValueWindow, the measured-value screen: one panel per connected
// controller with its live value and judgement lamps, refreshed every 200 ms
// from what the polling worker published, and the six actions (display unit,
// teaching, zero set) on the controllers checked in the main window. Created
// by the main window's screen switch while online; the user cannot close it.
// Below the buttons, the live-data row (recording, statistics, publishing); a
// screen switch, going offline or closing asks first while it records, and
// waits while the gauge study dialog is open.
#pragma once

#include "settings/measure_actions.h"
#include "ui/screen_registry.h"

#include <QTimer>
#include <QWidget>

#include <array>

class QGroupBox;
class QPushButton;

namespace tavimo::ui {

class MainWindow;
class ValuePanel;
class LiveDataPanel;

class MeasuredValueWindow : public QWidget, public BusyScreen, public DiscardingScreen, public RecordingScreen {
    Q_OBJECT
public:
    explicit MeasuredValueWindow(MainWindow& main, QWidget* parent = nullptr);
    ~MeasuredValueWindow() override;

    ValuePanel* panel(int id) const { return panels_[static_cast<std::size_t>(id)]; }
    QGroupBox* buttonGroup() const { return group_; }
    QTimer& timer() { return timer1_; }
    LiveDataPanel* liveData() const { return liveData_; }

    // One display tick (Timer1).
    void showTick(); // the 200 ms display tick: values and lamps from the worker
    // One of the six actions on the checked controllers.
    void runAction(settings::MeasureAction action);
    // The value and "V" labels follow the main window's check boxes.
    void applyChecks();
    // The judgement limits of the statistics (on opening, after a send).
    void readLimits();
    // The gauge study dialog is open (modal): the main window neither
    // switches nor reopens this screen meanwhile.
    bool screenBusy() const override;
    // Recording runs only while this screen is open: asks before a
    // recording ends with it (No keeps the screen and the recording).
    bool mayCloseScreen() override;
    // The line returned with other controllers: the live-data row's
    // recording ends.
    bool endRecordingForNewControllers() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QGroupBox* buildButtons();
    void arrangeButtons(bool twoRows);
    void placePanels();
    // The panels drawn `scale` times the form's size.
    void setScale(double scale);
    // The least width of the panels, the buttons and the live-data row.
    int panelsWidth() const;
    void setButtonsEnabled(bool enabled);

    MainWindow& main_;
    std::array<ValuePanel*, 8> panels_{};
    std::array<QPushButton*, 6> buttons_{};
    QGroupBox* group_ = nullptr;
    LiveDataPanel* liveData_ = nullptr; // recording, statistics, publishing
    QTimer timer1_;
};

} // namespace tavimo::ui
