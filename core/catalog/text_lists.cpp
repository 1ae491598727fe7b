/*
 * Splits screen texts into item lists and file-dialog filter pairs, both built on one splitter
 * that keeps empty parts.
 */
#include "catalog/text_lists.h"

namespace tavimo::shell {

namespace {

// Each separator adds a part, so "a||b" gives "a", "", "b" and a trailing separator gives an empty
// last part.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

std::vector<std::string> splitItems(std::string_view text)
{
    std::vector<std::string> items;
    if (text.empty())
        return items;
    // Dropping one final line break keeps "a\nb\n" at two items; "a\n\n" still gives "a" and "".
    if (text.back() == '\n')
        text.remove_suffix(1);
    for (std::string_view line : split(text, '\n')) {
        // Strips the carriage return of a CRLF line break.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        items.emplace_back(line);
    }
    return items;
}

std::vector<FileFilter> splitFilter(std::string_view text)
{
    std::vector<FileFilter> filters;
    if (text.empty())
        return filters;
    std::vector<std::string_view> parts = split(text, '|');
    // Parts are taken two at a time, so "Data|*.TMD|All" gives one filter and the unpaired "All"
    // is skipped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        filters.push_back({std::string(trimBlanks(parts[i])), std::string(trimBlanks(parts[i + 1]))});
    return filters;
}

} // namespace tavimo::shell
