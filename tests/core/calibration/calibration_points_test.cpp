// The calibration positions of a controller: zero, half and full scale of
// its head's range, none for a head type outside the table.
#include "calibration/calibration_points.h"

#include <gtest/gtest.h>

namespace tavimo::calibration {
namespace {

TEST(CalibrationPoints, AreZeroHalfAndFullScaleOfTheHead)
{
    settings::SettingsModel model;
    model.controllers[3].SENSOR_TYPE = 5; // HT-06, 10 mm
    model.controllers[4].SENSOR_TYPE = 9; // not a head
    EXPECT_EQ(calibrationPoints(model, 0), (std::array<double, 3>{0.0, 0.4, 0.8}));
    EXPECT_EQ(calibrationPoints(model, 3), (std::array<double, 3>{0.0, 5.0, 10.0}));
    EXPECT_EQ(calibrationPoints(model, 4), std::nullopt);
    EXPECT_EQ(calibrationPoints(model, 8), std::nullopt);
}

} // namespace
} // namespace tavimo::calibration
