// What every report document shares: its start (doctype, language, the
// generator mark, the title, the inline style sheet and the first heading),
// the table of the files read and their time span, a table row, and its
// end (the generator line).
#pragma once

#include "catalog/language.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::report {

// "<!DOCTYPE html> ... <h1>title</h1>"; `version` follows "Tavimo" in the
// generator mark.
std::string pageStart(std::string_view title, shell::Language language, std::string_view version);
// "<footer>Written by Tavimo VERSION</footer></body></html>".
std::string pageEnd(shell::Language language, std::string_view version);

// The files (none: a live measurement) and the span of their records.
std::string sourceTable(const std::vector<std::string>& files,
                        const std::optional<std::chrono::system_clock::time_point>& first,
                        const std::optional<std::chrono::system_clock::time_point>& last, shell::Language language);

// A table row "<tr data-key=KEY><th>LABEL</th><td>VALUE</td></tr>" (no
// data-key when `key` is empty; a numeric value right-aligned).
void row(std::string& out, std::string_view key, std::string_view label, std::string_view value, bool numeric);

} // namespace tavimo::report
