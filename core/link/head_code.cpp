/*
 * Checks head codes character by character; normalisedHeadCode upper-cases letters and rejects any
 * character a code may not hold, and validHeadCode adds the exact-length test.
 */
#include "link/head_code.h"

namespace tavimo::link {

bool headCodeCharacter(char c)
{
    return c >= 0x20 && c <= 0x7E && c != '%';
}

std::optional<std::string> normalisedHeadCode(std::string_view text)
{
    std::string code;
    code.reserve(text.size());
    for (char c : text) {
        if (!headCodeCharacter(c)) return std::nullopt;
        // Only ASCII a to z are shifted, so "ab-1" becomes "AB-1".
        code.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return code;
}

bool validHeadCode(std::string_view code)
{
    return code.size() == static_cast<std::size_t>(kHeadCodeLength) && normalisedHeadCode(code).has_value();
}

} // namespace tavimo::link
