// CSV number format and the choice of separator and decimal character.
#include "waveform/csv_text.h"

#include "files/app_config.h"
#include "files/csv_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavimo;
using namespace tavimo::waveform;

namespace {

TEST(CsvNumber, GeneralNotationWithFifteenSignificantDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // Up to 15 significant digits are kept, so 1/3 ends after fifteen threes and 0.1 + 0.2 rounds
    // to 0.3. Negative zero prints as "0". Exponents use a capital E with no plus sign and no
    // leading zeros. 123456789012345 stays fixed while 1e15 switches to 1E15. 0.00001 stays fixed
    // while 9.99e-6 switches to exponent form. NaN and infinity print as lower-case words.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.25, "0.25"},
        {1.2345, "1.2345"},
        {0.1234, "0.1234"},
        {-12.5, "-12.5"},
        {1000, "1000"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {-2.0 / 3, "-0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e-6, "1.5E-6"},
        {-1.5e-6, "-1.5E-6"},
        {0.00001, "0.00001"},
        {0.0000123, "0.0000123"},
        {9.99e-6, "9.99E-6"},
        {1e-300, "1E-300"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    // The expected text is streamed so that a failure names its case.
    for (const Case& c : cases) EXPECT_EQ(formatCsvNumber(c.value), c.text) << c.text;
}

TEST(CsvFormatChoice, IndexesOutsideTheListsAndTheCommaTwice)
{
    struct Case {
        int separator, decimal;
        char sep, dec;
    };
    // Separator indexes 0, 1 and 2 give comma, semicolon and tab. Decimal indexes 0 and 1 give
    // period and comma. An index outside either list falls back to comma and period, as in {3, 0}
    // and {-1, 7}.
    const Case cases[] = {
        {0, 0, ',', '.'}, {1, 0, ';', '.'}, {2, 0, '\t', '.'}, {1, 1, ';', ','}, {2, 1, '\t', ','},
        {3, 0, ',', '.'}, {-1, 7, ',', '.'},
        {0, 1, ',', '.'}, // comma as both: the comma stays the separator, the decimal is the period
    };
    for (const Case& c : cases) {
        const CsvFormat f{c.separator, c.decimal};
        EXPECT_EQ(csvSeparator(f), c.sep) << c.separator << "/" << c.decimal;
        EXPECT_EQ(csvDecimal(f), c.dec) << c.separator << "/" << c.decimal;
        // The configuration's pair reads the same.
        files::EnvironmentConfig e;
        // The configuration keeps the same two indexes. configuredCsvChoice must hand them back so
        // that they read as the same characters, including the out-of-range pairs and the comma
        // chosen twice.
        e.CSV_SEPARATOR = c.separator;
        e.DECIMAL_SEPARATOR = c.decimal;
        const files::CsvChoice configured = files::configuredCsvChoice(e);
        EXPECT_EQ(csvSeparator({configured.separator, configured.decimal}), c.sep);
        EXPECT_EQ(csvDecimal({configured.separator, configured.decimal}), c.dec);
    }
}

} // namespace
