// The language rule for ENVIRONMENT/LANGUAGE and the help file names.
#include "catalog/language.h"

#include <gtest/gtest.h>

namespace tavimo::shell {
namespace {

// A raw configuration value, nullopt meaning no file or no key, and the language it must select.
struct ValueCase {
    std::optional<std::string_view> raw;
    Language expected;
};

// A value that parses as an integer selects Japanese only when it is 0. Blanks and a trailing CR
// are ignored and a sign is accepted, so "-0" is 0. A value too large to store still counts as a
// nonzero integer. Text that is not wholly an integer, such as "1x", "-" or "0.5", counts as 0.
TEST(Language, FromConfigurationText)
{
    const ValueCase cases[] = {
        {std::nullopt, Language::Japanese}, // no file or no key
        {"0", Language::Japanese},
        {"", Language::Japanese},
        {"00", Language::Japanese},
        {"-0", Language::Japanese},
        {" 0 ", Language::Japanese},
        {"1", Language::English},
        {"2", Language::English},
        {"-1", Language::English},
        {"+3", Language::English},
        {" 1\r", Language::English},
        {"99999999999999999999", Language::English}, // any integer other than 0
        {"abc", Language::Japanese},                 // no integer: the default 0
        {"1x", Language::Japanese},
        {"-", Language::Japanese},
        {"0.5", Language::Japanese},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(languageFromValue(c.raw), c.expected) << (c.raw ? std::string(*c.raw) : "<missing>");
}

// The same rule on a parsed integer: nullopt and 0 give Japanese, and 1 and -1 give English.
TEST(Language, FromInteger)
{
    EXPECT_EQ(languageFromInteger(std::nullopt), Language::Japanese);
    EXPECT_EQ(languageFromInteger(0), Language::Japanese);
    EXPECT_EQ(languageFromInteger(1), Language::English);
    EXPECT_EQ(languageFromInteger(-1), Language::English);
}

// Help and manual file names follow the language, and a missing setting leads to the Japanese help
// file.
TEST(Language, HelpFiles)
{
    EXPECT_EQ(helpFileName(Language::Japanese), "TAVIMO_J.chm");
    EXPECT_EQ(helpFileName(Language::English), "TAVIMO_E.chm");
    EXPECT_EQ(helpFileName(languageFromValue(std::nullopt)), "TAVIMO_J.chm");
    EXPECT_EQ(manualFileName(Language::Japanese), "manual/ja/index.html");
    EXPECT_EQ(manualFileName(Language::English), "manual/en/index.html");
    EXPECT_EQ(manualFileName(languageFromValue("2")), "manual/en/index.html");
}

} // namespace
} // namespace tavimo::shell
