// Any double as decimal text, with defined bytes for every value.
//
// Rounding follows the value's shortest round-trip decimal text (what a user
// or a controller wrote), half away from zero: 0.00035 at four decimals is
// "0.0004", -0.00035 is "-0.0004". A text that rounds to zero has no sign.
// Values that are not numbers read "nan", "inf" and "-inf".
#pragma once

#include <optional>
#include <string>

namespace tavimo::text {

// "12.3457", "0.0000" for -0.0 and -0.00001, "inf", "nan"; every digit of
// 1e308. `decimals` is taken in 0..20.
std::string fixedText(double value, int decimals);

// The digits of the value times 10^decimals rounded as above, with a sign:
// "-5", "3", "0". Nothing when the value is not finite.
std::optional<std::string> scaledDigits(double value, int decimals);

// The shortest text that reads back as the same double ("0.1", "1e+308",
// "0" for -0.0); "nan", "inf", "-inf" when not finite.
std::string shortestText(double value);

// Whether shortestText and fixedText give a number text (the value is finite).
bool hasNumberText(double value);

} // namespace tavimo::text
