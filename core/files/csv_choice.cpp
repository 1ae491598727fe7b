/*
 * Maps the stored index pair onto characters, and every character lookup goes through
 * resolvedCsvChoice, so the same fallback rule always applies.
 */
#include "files/csv_choice.h"

#include "files/app_config.h"

namespace tavimo::files {

namespace {
constexpr char kSeparators[kCsvSeparatorCount] = {',', ';', '\t'};
constexpr char kDecimals[kDecimalSeparatorCount] = {'.', ','};
} // namespace

CsvChoice resolvedCsvChoice(CsvChoice c)
{
    // Example: {5, 1} has its separator reset to comma, and then the decimal comma clashes with
    // it, so the result is {0, 0}.
    if (c.separator < 0 || c.separator >= kCsvSeparatorCount) c.separator = kCommaSeparator;
    if (c.decimal < 0 || c.decimal >= kDecimalSeparatorCount) c.decimal = kPeriodDecimal;
    if (c.separator == kCommaSeparator && c.decimal == kCommaDecimal) c.decimal = kPeriodDecimal;
    return c;
}

CsvChoice configuredCsvChoice(const EnvironmentConfig& environment)
{
    return resolvedCsvChoice({environment.CSV_SEPARATOR, environment.DECIMAL_SEPARATOR});
}

char csvSeparatorChar(CsvChoice choice)
{
    // Resolving first keeps both indexes inside the tables.
    return kSeparators[resolvedCsvChoice(choice).separator];
}

char csvDecimalChar(CsvChoice choice)
{
    return kDecimals[resolvedCsvChoice(choice).decimal];
}

} // namespace tavimo::files
