/*
 * Gives the three target positions for a controller: 0, half its head type's range, and the full
 * range. Nothing is returned for an invalid ID or an unknown head type.
 */
#include "calibration/calibration_points.h"

#include "settings/head_types.h"

namespace tavimo::calibration {

std::optional<std::array<double, 3>> calibrationPoints(const settings::SettingsModel& model, int id)
{
    if (!settings::isValidControllerId(id)) return std::nullopt;
    const int type = model.controllers[static_cast<std::size_t>(id)].SENSOR_TYPE;
    if (!settings::isValidHeadType(type)) return std::nullopt;
    const double range = settings::headRangeForType(type);
    return std::array<double, 3>{0.0, range / 2, range};
}

} // namespace tavimo::calibration
