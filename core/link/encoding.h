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

// Decimal texts are rounded by the one four-decimal rule of text/four_decimals
// (the shortest decimal text, half away from zero).

// Strict parses of one answer field. A field is wholly a number: leading
// blanks, at most one sign, then digits only (decimal fields: with at most
// one decimal point; H: hexadecimal digits). `padded` also lets blanks follow
// the number, as in a fixed-width field of a composite answer.
// `maxIntDigits` (>= 0) refuses more digits before the point than the
// field's form holds.
std::optional<double> parseDecimalField(std::string_view field, bool padded = false, int maxIntDigits = -1);
// At most `maxDigits` digits (> 0), and no more than fit a long long.
std::optional<long long> parseIntegerField(std::string_view field, int maxDigits = 18); // D5, D6
std::optional<long long> parseHexField(std::string_view field, int maxDigits = 15);     // H
std::optional<int> parseHexDigit(char c);

} // namespace tavimo::link
