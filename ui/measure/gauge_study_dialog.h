// GaugeStudyDialog, "Gauge study..." of the measured-value screen: the user
// chooses a connected controller, the study (type 1, or linearity and bias),
// the readings per reference and the study's settings; Start takes that many
// fresh readings from the screen's live ticks (never from the line itself),
// asking for each reference part in turn, with the progress and a Cancel;
// then the result is shown with the command line's figures
// (gauge/gauge_figures) and "Save report..." writes the study's report in the
// window's language. The line lost, the line back with other controllers or
// a change of the display unit ends a study with a message in the dialog;
// closing the dialog ends it without one. The computation is core/gauge's.
#pragma once

#include "gauge/gauge_taking.h"
#include "live/live_pump.h"
#include "report/spc_report.h"
#include "settings/settings_model.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tavimo::ui {

class GaugeStudyDialog : public QDialog {
    Q_OBJECT
public:
    // `ids`: the connected controllers (the screen's columns); `model`: the
    // settings whose head types give the calibration positions.
    GaugeStudyDialog(std::vector<int> ids, const settings::SettingsModel& model, QWidget* parent);
    ~GaugeStudyDialog() override;

    // One step of the screen's live pump (after its outputs had the tick):
    // the chosen controller's fresh reading taken, the line followed.
    void takeStep(const live::LivePump::Step& step, const live::LivePump& pump);

    // Writes the report the study's document makes ("Save report...").
    std::function<void(const std::function<std::string(const report::ReportSettings&)>&)> saveReport;

    void start();
    void proceed(); // the reference part is in place
    void cancel();  // the study ends, its readings discarded
    bool studying() const { return taking_ != nullptr; }
    const gauge::GaugeTaking* taking() const { return taking_.get(); }
    bool hasResult() const { return type1_ || linearity_; }
    // The study last completed (one of them), for its report.
    const std::optional<gauge::Type1Study>& type1Study() const { return type1_; }
    const std::optional<gauge::LinearityStudy>& linearityStudy() const { return linearity_; }

    // The result table's cell of the row `key` ("n", "mean", "cg", "slope",
    // "ref0", ...) in `column` (1 value, 2 t, 3 p); empty when there is none.
    QString resultCell(const QString& key, int column = 1) const;

    QComboBox* controllerBox() const { return controller_; }
    QComboBox* kindBox() const { return kind_; }
    QSpinBox* perReferenceBox() const { return perReference_; }
    QLineEdit* referenceEdit() const { return reference_; }
    QLineEdit* toleranceEdit() const { return tolerance_; }
    QLineEdit* referencesEdit() const { return references_; }
    QLineEdit* pvEdit() const { return pv_; }
    QPushButton* calibrationButton() const { return calibration_; }
    QPushButton* startButton() const { return startButton_; }
    QPushButton* continueButton() const { return continueButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QLabel* statusLabel() const { return status_; }
    QProgressBar* progressBar() const { return progress_; }
    QTableWidget* resultTable() const { return table_; }

public Q_SLOTS:
    // Close, Escape or the program's end: a study running ends with it.
    void reject() override;

private:
    int chosenId() const;
    QString unitText() const;
    void showKind();
    void offerCalibrationPoints(bool always);
    // The plan from the fields, or nothing with the fault said in the status.
    std::optional<gauge::GaugePlan> readPlan();
    void endStudy(const QString& why);
    void finish();
    void showProgress();
    void enableControls();
    void showType1();
    void showLinearity();
    void addRow(const QString& key, const QString& label, const QStringList& cells);
    void save();

    std::vector<int> ids_;
    const settings::SettingsModel& model_;
    std::unique_ptr<gauge::GaugeTaking> taking_;
    std::int64_t since_ = 0;     // Unix ms: readings read before this are not taken
    bool volt_ = false;          // the chosen controller's unit as the latest tick showed it
    bool stale_ = false;         // the line returned with other controllers
    QString offered_;            // the calibration positions last put in the references field
    std::optional<gauge::Type1Study> type1_;
    std::optional<gauge::LinearityStudy> linearity_;

    QComboBox* controller_ = nullptr;
    QComboBox* kind_ = nullptr;
    QSpinBox* perReference_ = nullptr;
    QWidget* type1Box_ = nullptr;
    QWidget* linearityBox_ = nullptr;
    QLineEdit* reference_ = nullptr;
    QLineEdit* tolerance_ = nullptr;
    QLineEdit* references_ = nullptr;
    QLineEdit* pv_ = nullptr;
    QPushButton* calibration_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* continueButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTableWidget* table_ = nullptr;
};

} // namespace tavimo::ui
