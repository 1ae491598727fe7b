// The CSV settings (value separator and decimal character) and the one rule
// for a pair that would put the comma in both places. The window's CSV
// settings, the configuration and the command-line options all go through it.
#pragma once

namespace tavimo::files {

struct EnvironmentConfig;

// Separator index 0 ",", 1 ";", 2 tab; decimal index 0 ".", 1 ",".
struct CsvChoice {
    int separator = 0;
    int decimal = 0;
    bool operator==(const CsvChoice&) const = default;
};

inline constexpr int kCommaSeparator = 0;
inline constexpr int kSemicolonSeparator = 1;
inline constexpr int kPeriodDecimal = 0;
inline constexpr int kCommaDecimal = 1;

// A pair as stored or given: an index outside its list is the default, and
// the comma as both keeps the comma as separator and takes the period as
// decimal (as the CSV settings dialog shows such a pair).
CsvChoice resolvedCsvChoice(CsvChoice given);
// The configuration's CSV_SEPARATOR and DECIMAL_SEPARATOR, resolved: every
// CSV file is written and read with them.
CsvChoice configuredCsvChoice(const EnvironmentConfig& environment);

// The characters of a pair (resolved first).
char csvSeparatorChar(CsvChoice choice);
char csvDecimalChar(CsvChoice choice);

} // namespace tavimo::files
