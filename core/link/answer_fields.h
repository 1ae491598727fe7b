// The shapes of the controllers' read answers, parsed strictly: every field
// wholly a number of its kind and no wider than its fixed form, the
// echoed selector the one asked, the separators where they belong, nothing
// else. An answer that does not fit gives nothing (an invalid answer).
#pragma once

#include "link/encoding.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tavimo::link {

// Digits before the point that an answer field of the form holds: S9
// "+012.5000" 3, U9 "0000.8000" 4, U6 "00.800" 2, D6 and D5 6 (both answer
// in six digits), H one hexadecimal digit.
int formIntDigits(Encoding e);
// Digits after the point of a decimal form: S9 and U9 4, U6 3; -1 for the
// integer forms.
int formDecimals(Encoding e);

// The whole answer data is one field of the form. Integer answers always fit
// an int; a wider or larger one is invalid, never cut.
std::optional<long long> integerAnswer(std::string_view data, Encoding e); // H, D5, D6
std::optional<double> decimalAnswer(std::string_view data, Encoding e);    // S9, U9, U6, teach answers
// The measured value (MD): S9 in its whole form, a sign, three digits, a
// point and four decimals, as the controller always sends it ("+000.189",
// a byte lost, is invalid).
std::optional<double> measuredValueAnswer(std::string_view data);

// Two hexadecimal fields side by side, of `firstWidth` and `secondWidth`
// characters (UC, BT, LO, PC, the scaling inversion flag).
std::optional<std::pair<int, int>> twoFieldAnswer(std::string_view data, std::size_t firstWidth,
                                                  std::size_t secondWidth);
// The one-digit selector asked, echoed, then a one-digit value (LO, the
// scaling inversion flag).
std::optional<int> selectedDigitAnswer(std::string_view data, int selector);

// The selector digit asked, ":", then `count` decimal fields of 9 characters
// with one blank between them (WT, the scaling parameters). The last field
// may be padded or cut short by the controller: it runs to the end of the
// answer. No field has more integer digits than a 9-character field (4).
std::optional<std::vector<double>> decimalFieldsAnswer(std::string_view data, int selector, std::size_t count);

// The selector digit asked, then the text (GD): the text, or nothing when
// another selector is echoed.
std::optional<std::string_view> selectedTextAnswer(std::string_view data, int selector);

} // namespace tavimo::link
