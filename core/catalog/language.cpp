/*
 * Turns the configured language value into a Language and names each language's help and manual
 * files.
 */
#include "catalog/language.h"

namespace tavimo::shell {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

Language languageFromValue(std::optional<std::string_view> raw)
{
    if (!raw)
        return Language::Japanese;
    std::string_view s = trimmed(*raw);
    // One sign is skipped, so "-1" reads as English and "+0" as Japanese; a lone "-" becomes empty
    // and reads as 0.
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    if (s.empty())
        return Language::Japanese;
    bool nonZero = false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return Language::Japanese; // no integer: the key's default 0
        // Only digits are checked, never the value, so "007" is English, "000" Japanese, and a
        // 30-digit number cannot overflow.
        nonZero = nonZero || c != '0';
    }
    // Any integer other than 0 selects English, however large.
    return nonZero ? Language::English : Language::Japanese;
}

Language languageFromInteger(std::optional<long long> value)
{
    // A missing value counts as 0.
    return value.value_or(0) == 0 ? Language::Japanese : Language::English;
}

std::string_view helpFileName(Language language)
{
    return language == Language::English ? "TAVIMO_E.chm" : "TAVIMO_J.chm";
}

std::string_view manualFileName(Language language)
{
    return language == Language::English ? "manual/en/index.html" : "manual/ja/index.html";
}

} // namespace tavimo::shell
