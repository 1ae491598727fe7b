// A configuration file read strictly: every value that is there must read,
// and each one that does not is named with its line, section and key. The
// window reads the same files leniently (a default for what does not
// read); a service started from a file refuses it instead, so that nothing
// runs on a value the file did not mean.
#pragma once

#include "files/ini_document.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::files {

struct ConfigProblem {
    std::size_t line = 0; // from 1; 0 when the key is not in the file
    std::string section;
    std::string key;
    std::string why;      // "not a number; allowed 1 to 25"

    // "12: [SPC] SUBGROUP: not a number; allowed 1 to 25"
    std::string text() const;
};

class ConfigReader {
public:
    explicit ConfigReader(const IniDocument& doc) : doc_(doc) {}

    const IniDocument& document() const { return doc_; }
    bool hasSection(std::string_view section) const { return doc_.hasSection(section); }
    // The trimmed value, or nothing when the key is not there.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;
    // The value, or `fallback` when the key is not there or empty.
    std::string text(std::string_view section, std::string_view key, std::string_view fallback) const;

    // A switch written 0 or 1; `fallback` when absent, and after naming
    // any other text.
    bool flag(std::string_view section, std::string_view key, bool fallback);
    // An integer from `lo` to `hi`; `fallback` when absent, and after
    // naming a value that is no integer or outside the range.
    long long integer(std::string_view section, std::string_view key, long long lo, long long hi,
                      long long fallback);

    // Names a value that does not read (the key's line when it is there).
    void problem(std::string_view section, std::string_view key, std::string why);
    const std::vector<ConfigProblem>& problems() const { return problems_; }
    // How many problems so far: a reader compares it before and after a
    // section, to use the section only when all of it read.
    std::size_t problemCount() const { return problems_.size(); }

private:
    const IniDocument& doc_;
    std::vector<ConfigProblem> problems_;
};

} // namespace tavimo::files
