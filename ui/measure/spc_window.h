// The SPC screen of the measured-value screen, a window of its own opened by
// its "SPC..." button: for the controller chosen, the live control chart
// pair and the histogram, the capability table and the violations (each
// marked red on its chart as it is found), with the settings (subgroup
// size, rules, baseline, the controller's specification limits, a saved
// limits file to judge against) kept in the configuration. It reads SpcLive
// and never waits on the line.
#pragma once

#include "spc/spc_analysis.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tavimo::ui {

class SpcLive;

class SpcWindow : public QWidget {
    Q_OBJECT
public:
    // `ids`: the connected controllers, in list order.
    SpcWindow(SpcLive& live, std::function<std::vector<int>()> ids, QWidget* parent);

    // Writes the report of the analysis shown (every controller); while it
    // is not set, "Save report..." stays disabled and says why.
    void setSaveReport(std::function<void(const spc::SpcAnalysis&)> save);

    // Redraws the controller chosen from SpcLive (each display tick, while shown).
    void refresh();
    // The controllers offered, and the settings shown anew.
    void showControllers();
    // The settings entered stored and put into force; the outcome in the status line.
    void apply();
    // "Use saved limits...": the limits file read and put in force, or the
    // status line says why not and the limits in force stay.
    void useSavedLimits(const QString& path);
    // "Stop using saved limits": back to a baseline for every controller.
    void stopSavedLimits();

    int controller() const;
    QComboBox* controllerBox() const { return controller_; }
    QSpinBox* subgroupBox() const { return subgroup_; }
    QComboBox* rulesBox() const { return rules_; }
    QSpinBox* baselineBox() const { return baseline_; }
    QLineEdit* lslEdit() const { return lsl_; }
    QLineEdit* uslEdit() const { return usl_; }
    QLineEdit* targetEdit() const { return target_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* saveReportButton() const { return save_; }
    QPushButton* useLimitsButton() const { return useLimits_; }
    QPushButton* stopLimitsButton() const { return stopLimits_; }
    QLabel* limitsLabel() const { return limitsNote_; }
    QLabel* statusLabel() const { return status_; }
    QCustomPlot* locationChart() const { return location_; }
    QCustomPlot* dispersionChart() const { return dispersion_; }
    QCustomPlot* histogramChart() const { return histogram_; }
    QTableWidget* capabilityTable() const { return capability_; }
    QTableWidget* violationsTable() const { return violations_; }

private:
    QWidget* buildSettings();
    // The saved limits' buttons (returned) and their note (limitsNote_).
    QWidget* buildLimits(QWidget* parent);
    void showSettings();
    // Which limits judge controller `id`: the saved file's (named) or its own baseline.
    void showLimits(int id);
    void showCapability(const spc::ControllerAnalysis& a);
    void showViolations(const spc::ControllerAnalysis& a);

    SpcLive& live_;
    std::function<std::vector<int>()> ids_;
    std::function<void(const spc::SpcAnalysis&)> saveReport_;
    QComboBox* controller_ = nullptr;
    QSpinBox* subgroup_ = nullptr;
    QComboBox* rules_ = nullptr;
    QSpinBox* baseline_ = nullptr;
    QLineEdit *lsl_ = nullptr, *usl_ = nullptr, *target_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton *useLimits_ = nullptr, *stopLimits_ = nullptr;
    QLabel* limitsNote_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* source_ = nullptr; // where the specification limits come from
    QLabel* baselineNote_ = nullptr;
    QCustomPlot *location_ = nullptr, *dispersion_ = nullptr, *histogram_ = nullptr;
    QTableWidget* capability_ = nullptr;
    QTableWidget* violations_ = nullptr;
    // The violations shown: rebuilt only when they change.
    int shownId_ = -1;
    std::size_t shownCount_ = 0;
    std::size_t shownLast_ = 0;
};

} // namespace tavimo::ui
