// Data encodings of the command set and the parses of their answers. Every
// decimal text uses "." whatever the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavimo::link {

enum class Encoding { H, D6, D5, S9, U9, U6 };

// Write texts.
std::string encodeHex(int value);          // "5", "E"
std::string encodeDecimal(long long value, int width); // zero-padded, last `width` characters kept
std::string encodeSigned9(double value);   // "+012.5000", "-003.2500", "+000.0000"
std::string encodeUnsigned9(double value); // "0000.8000", last 9 characters kept
std::string encodeUnsigned6(double value); // "00.800", last 6 characters kept
std::string encode(Encoding e, double value);

// The one rounding of decimals, used to compare, to send and to show them:
// the value's fixed text with `decimals` decimals (the exact binary value to
// the nearest, as printf shows it), as a count of 10^-decimals. Nothing when
// the value is not finite or its magnitude reaches 1e14.
std::optional<long long> decimalUnits(double value, int decimals);
// The double nearest to the value's four-decimal text: what a controller
// holding the value answers. Values without four-decimal units come back as
// they are.
double atFourDecimals(double value);
// "12.3457", "-0.5000"; a value that rounds to zero has no sign. Nothing
// when the value has no four-decimal units.
std::optional<std::string> fourDecimalText(double value);

// Strict parses of one answer field. A field is wholly a number: leading
// blanks, at most one sign, then digits only (decimal fields: with at most
// one decimal point; H: hexadecimal digits). `padded` also lets blanks follow
// the number, as in a fixed-width field of a composite answer.
std::optional<double> parseDecimalField(std::string_view field, bool padded = false);
std::optional<long long> parseIntegerField(std::string_view field); // D5, D6
std::optional<long long> parseHexField(std::string_view field);     // H
std::optional<int> parseHexDigit(char c);

// Finite, and inside [lo, hi] once rounded to the four decimals that are sent.
bool inRange4(double value, double lo, double hi);

} // namespace tavimo::link
