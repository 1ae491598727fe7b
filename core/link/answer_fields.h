// The shapes of the controllers' read answers, parsed strictly: every field
// wholly a number of its kind, the separators where they belong, nothing
// else. An answer that does not fit gives nothing (an invalid answer).
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tavimo::link {

// The whole answer data is one field.
std::optional<long long> hexAnswer(std::string_view data);     // H
std::optional<long long> integerAnswer(std::string_view data); // D5, D6
std::optional<double> decimalAnswer(std::string_view data);    // S9, U9, U6, teach answers

// Two hexadecimal fields side by side, of `firstWidth` and `secondWidth`
// characters (UC, BT, LO, PC, the scaling inversion flag).
std::optional<std::pair<int, int>> twoFieldAnswer(std::string_view data, std::size_t firstWidth,
                                                  std::size_t secondWidth);

// A selector digit, ":", then `count` decimal fields of 9 characters with one
// blank between them (WT, the scaling parameters). The last field may be
// padded or cut short by the controller: it runs to the end of the answer.
std::optional<std::vector<double>> decimalFieldsAnswer(std::string_view data, std::size_t count);

} // namespace tavimo::link
