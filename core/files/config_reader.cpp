/*
 * Reads values from a parsed IniDocument strictly. flag and integer return the fallback for a bad
 * value, and they also record a ConfigProblem holding the key's line, section and key. A caller
 * compares problemCount before and after reading a section, and ConfigProblem::text turns each
 * entry into one message line.
 */
#include "files/config_reader.h"

#include "files/ini_values.h"

namespace tavimo::files {

std::string ConfigProblem::text() const
{
    std::string out;
    if (line > 0) out = std::to_string(line) + ": ";
    if (!section.empty()) out += "[" + section + "] " + key + ": ";
    return out + why;
}

std::optional<std::string_view> ConfigReader::value(std::string_view section, std::string_view key) const
{
    return doc_.value(section, key);
}

std::string ConfigReader::text(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const auto v = value(section, key);
    // An empty value counts as missing, so "KEY=" gives the fallback.
    return std::string(v && !v->empty() ? *v : fallback);
}

bool ConfigReader::flag(std::string_view section, std::string_view key, bool fallback)
{
    const auto v = value(section, key);
    if (!v) return fallback;
    // Only an exact "1" or "0" reads; the value is already trimmed of blanks, but "true" or "yes"
    // is named as a problem.
    if (*v == "1") return true;
    if (*v == "0") return false;
    problem(section, key, "\"" + std::string(*v) + "\" is neither 0 nor 1");
    return fallback;
}

long long ConfigReader::integer(std::string_view section, std::string_view key, long long lo, long long hi,
                                long long fallback)
{
    const auto v = value(section, key);
    if (!v) return fallback;
    // With lo 1 and hi 25, the text "abc" gives "\"abc\" is not a whole number; allowed 1 to 25".
    const std::string allowed = "; allowed " + std::to_string(lo) + " to " + std::to_string(hi);
    const auto n = parseInteger(*v);
    if (!n) {
        problem(section, key, "\"" + std::string(*v) + "\" is not a whole number" + allowed);
        return fallback;
    }
    // Both bounds are inclusive, so lo and hi themselves are accepted.
    if (*n < lo || *n > hi) {
        problem(section, key, std::string(*v) + " is out of range" + allowed);
        return fallback;
    }
    return *n;
}

void ConfigReader::problem(std::string_view section, std::string_view key, std::string why)
{
    problems_.push_back({doc_.lineOf(section, key).value_or(0), std::string(section), std::string(key), std::move(why)});
}

} // namespace tavimo::files
