/*
 * Replaces %1..%9 in a pattern with the word at that position; a %n without a word, or % before
 * anything else, is copied as it is. "%1: %2 lines" with "A", "5" gives "A: 5 lines".
 */
#include "catalog/fill_in.h"

namespace tavimo::shell {

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> words)
{
    std::string out;
    out.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < words.size()) {
                out += *(words.begin() + n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace tavimo::shell
