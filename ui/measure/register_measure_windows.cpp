/*
 * Adds the measured-value screen to the screen registry under its screen key, built with the main
 * window as its owner and Qt parent, and adds the calibration and calculation dialogs under their
 * form keys.
 */
#include "ui/measure/register_measure_windows.h"

#include "catalog/screen_keys.h"
#include "ui/main_window.h"
#include "ui/measure/calculation_dialog_window.h"
#include "ui/measure/calibration_dialog.h"
#include "ui/measure/measured_value_window.h"
#include "ui/screen_registry.h"
#include "window/screen_switch.h"

namespace tavimo::ui {

void registerMeasureWindows()
{
    registerScreen(window::kScreenMeasuredValues,
                   [](MainWindow& main) -> QWidget* { return new MeasuredValueWindow(main, &main); });
    registerDialog(shell::form::kCalibration, runCalibrationDialog);
    registerDialog(shell::form::kCalculation, runCalculationDialog);
}

} // namespace tavimo::ui
