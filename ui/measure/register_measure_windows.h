// Registers the measured-value screen (MeasuredValueWindow), the calibration
// dialog (CalibrationDialog) and the calculation setting dialog
// (CalculationSettingDialog) with the main window's screen switch and buttons.
#pragma once

namespace tavimo::ui {

void registerMeasureWindows();

} // namespace tavimo::ui
