// The four-decimal values the controllers hold (limits, scaling, thresholds,
// measured values): the one rounding used to compare, send and show them.
// A value is rounded from its shortest decimal text, half away from zero at
// the fourth decimal (0.00035 -> 0.0004, 0.16005 -> 0.1601): what the user
// wrote decides, not its binary approximation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavimo::text {

inline constexpr int kFourDecimals = 4;

// The value as a count of 10^-decimals, rounded as above. Nothing when the
// value is not finite or its magnitude reaches 1e14.
std::optional<long long> decimalUnits(double value, int decimals);
std::optional<long long> fourDecimalUnits(double value);

// The double nearest to the value's four-decimal text: what a controller
// holding the value answers. Values without units come back as they are.
double atFourDecimals(double value);

// Whether both values have four-decimal units and they are equal.
bool sameAtFourDecimals(double a, double b);

// Finite, and inside [lo, hi] once rounded to four decimals.
bool inRange4(double value, double lo, double hi);

// "12.3457", "-0.5000", "0.0000"; nothing when the value has no units.
std::optional<std::string> fourDecimalText(double value);

enum class SignStyle { MinusOnly, Always };

// Units written with `decimals` decimals and at least `minIntDigits` integer
// digits: (125000, 4, 3, Always) -> "+012.5000"; zero is "+000.0000".
std::string unitsText(long long units, int decimals, int minIntDigits, SignStyle sign);

// A strict decimal number: one optional sign, digits and at most one ".",
// at least one digit, nothing else. `maxIntDigits` (>= 0) refuses a text with
// more digits before the point (leading zeros count: it is the field's form).
std::optional<double> parseDecimal(std::string_view text, int maxIntDigits = -1);

} // namespace tavimo::text
