// Where the three-point calibration puts the target: the zero point, half
// of full scale and full scale, full scale being the measuring range R of
// the controller's head type. Offered as the reference parts of a gauge
// linearity study.
#pragma once

#include "settings/settings_model.h"

#include <array>
#include <optional>

namespace tavimo::calibration {

// 0, R/2 and R in mm; nothing when the controller's head type is not one
// of the table (its range is not known).
std::optional<std::array<double, 3>> calibrationPoints(const settings::SettingsModel& model, int id);

} // namespace tavimo::calibration
