/*
 * Out-of-line helpers of the settings model: rounding to four decimals, calculation reset values,
 * and asserted access to one memory's settings.
 */
#include "settings/settings_model.h"

#include "text/four_decimals.h"

#include <cassert>
#include <cmath>

namespace tavimo::settings {

double roundToFourDecimals(double value)
{
    return text::atFourDecimals(value);
}

CalculationSetting calculationResetValue(int entry)
{
    // Entry 2 gives operands 4 and 5.
    return CalculationSetting{true, 0, 2 * entry, 2 * entry + 1};
}

MemorySettings& memorySettings(SettingsModel& model, int id, int memory)
{
    // The check is an assert, active only when NDEBUG is not defined.
    assert(isValidControllerId(id) && isValidMemory(memory));
    return model.controllers[static_cast<std::size_t>(id)].memories[static_cast<std::size_t>(memory)];
}

const MemorySettings& memorySettings(const SettingsModel& model, int id, int memory)
{
    assert(isValidControllerId(id) && isValidMemory(memory));
    return model.controllers[static_cast<std::size_t>(id)].memories[static_cast<std::size_t>(memory)];
}

} // namespace tavimo::settings
