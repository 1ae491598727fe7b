#include "sim/measured_signal.h"

#include "text/four_decimals.h"

#include <cmath>
#include <numbers>

namespace tavimo::sim {

double MeasuredSignal::distanceAt(double seconds) const
{
    if (frozen) return *frozen;
    return center + amplitude * std::sin(2 * std::numbers::pi * seconds / periodSeconds + phase);
}

MeasuredSignal defaultSignal(int id, double range)
{
    MeasuredSignal s;
    s.center = range * 0.5;
    s.amplitude = range * 0.3;
    s.periodSeconds = 2.0 + 0.35 * id;
    s.phase = 0.9 * id;
    return s;
}

long long ValueModel::unitsAt(Clock::time_point t) const
{
    double seconds = std::chrono::duration<double>(t - epoch).count();
    double v = applyScaling(scaling, signal.distanceAt(seconds)) - zeroOffset;
    // The program's four-decimal rounding (0.12345 -> 1235 units), so a
    // frozen value reads back as the program shows it; no units (not a
    // number, beyond 1e14) is beyond every field.
    const auto units = text::fourDecimalUnits(v);
    long long u = units ? *units : (v < 0 ? -kMaxValueUnits : kMaxValueUnits);
    if (u > kMaxValueUnits) u = kMaxValueUnits;
    if (u < -kMaxValueUnits) u = -kMaxValueUnits;
    return u;
}

} // namespace tavimo::sim
