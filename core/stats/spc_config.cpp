/*
 * Reads and writes the SPC settings of an INI section: subgroup size, rule set, baseline, per-ID
 * specification limits and a limits file. Each setting is checked on reading, so a bad entry
 * leaves its default. options() fills spc::SpcOptions with the subset the analysis takes.
 */
#include "stats/spc_config.h"

#include "text/decimal_text.h"

#include <charconv>
#include <cmath>

namespace tavimo::sinks {

namespace {

// A plain decimal or exponent number, all of the text, finite.
std::optional<double> number(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    double v = 0;
    // Only spaces are trimmed. from_chars also rejects a leading plus sign and accepts infinity
    // and NaN, which the finiteness check then refuses.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> integer(std::string_view text)
{
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // No space is trimmed here, and trailing text such as "5x" fails the end check.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// For example, ID 3 and "LSL" give "ID3_LSL".
std::string key(int id, const char* what) { return "ID" + std::to_string(id) + "_" + what; }

} // namespace

const char* spcRulesKey(SpcRules rules)
{
    switch (rules) {
    case SpcRules::WesternElectric: return "we";
    case SpcRules::Nelson: return "nelson";
    case SpcRules::None: return "none";
    }
    return spc::kDefaultRuleSetName;
}

std::optional<SpcRules> parseSpcRules(std::string_view key)
{
    // Parsing goes through spcRulesKey, so every key written by writeSpcConfig parses back to the
    // same rule set.
    for (SpcRules r : {SpcRules::WesternElectric, SpcRules::Nelson, SpcRules::None})
        if (key == spcRulesKey(r)) return r;
    return std::nullopt;
}

spc::RuleSet ruleSet(SpcRules rules)
{
    // value() throws std::bad_optional_access if the engine knows no set of that name.
    return spc::ruleSetNamed(spcRulesKey(rules)).value(); // every key is a name of the engine's
}

spc::SpcOptions SpcConfig::options() const
{
    // Spec limits and the limits file are not part of the engine options.
    spc::SpcOptions o;
    o.subgroupSize = subgroupSize;
    o.baseline = baseline;
    o.rules = ruleSet(rules);
    return o;
}

bool SpcConfig::operator==(const SpcConfig& o) const
{
    // Two specs match when both are absent or all three fields are equal; an absent spec and a
    // present one differ.
    auto same = [](const std::optional<spc::SpecLimits>& a, const std::optional<spc::SpecLimits>& b) {
        if (!a || !b) return !a && !b;
        return a->lower == b->lower && a->upper == b->upper && a->target == b->target;
    };
    for (std::size_t i = 0; i < spec.size(); ++i)
        if (!same(spec[i], o.spec[i])) return false;
    return subgroupSize == o.subgroupSize && rules == o.rules && baseline == o.baseline && limitsFile == o.limitsFile;
}

std::optional<spc::SpecLimits> specLimits(std::string_view lsl, std::string_view usl, std::string_view target)
{
    const auto lower = number(lsl), upper = number(usl);
    // Example: LSL 10 and USL 5 give no limits, as do equal values or either one missing; an
    // absent or unreadable target leaves the pair intact.
    if (!lower || !upper || !(*upper > *lower)) return std::nullopt;
    return spc::SpecLimits{*lower, *upper, number(target)};
}

SpcConfig readSpcConfig(const files::IniDocument& doc)
{
    SpcConfig c;
    // A subgroup size that is not an integer, or lies outside 1 to kMaxSubgroup, keeps the
    // default.
    if (auto v = doc.value(kSpcSection, "SUBGROUP"))
        if (auto n = integer(*v); n && *n >= 1 && *n <= SpcConfig::kMaxSubgroup) c.subgroupSize = static_cast<int>(*n);
    if (auto v = doc.value(kSpcSection, "RULES"))
        if (auto r = parseSpcRules(*v)) c.rules = *r;
    if (auto v = doc.value(kSpcSection, "BASELINE"))
        if (auto n = integer(*v); n && *n >= static_cast<long long>(SpcConfig::kMinBaseline) &&
                                  *n <= static_cast<long long>(SpcConfig::kMaxBaseline))
            c.baseline = static_cast<std::size_t>(*n);
    for (int id = 0; id < 8; ++id) {
        // A missing key reads as an empty text, which number() turns into no value, so that ID has
        // no limits.
        auto text = [&](const char* what) { return doc.value(kSpcSection, key(id, what)).value_or(std::string_view()); };
        c.spec[static_cast<std::size_t>(id)] = specLimits(text("LSL"), text("USL"), text("TARGET"));
    }
    if (auto v = doc.value(kSpcSection, "LIMITS")) c.limitsFile = std::string(*v);
    return c;
}

void writeSpcConfig(files::IniDocument& doc, const SpcConfig& c)
{
    doc.setValue(kSpcSection, "SUBGROUP", std::to_string(c.subgroupSize));
    doc.setValue(kSpcSection, "RULES", spcRulesKey(c.rules));
    doc.setValue(kSpcSection, "BASELINE", std::to_string(c.baseline));
    for (int id = 0; id < 8; ++id) {
        const auto& s = c.spec[static_cast<std::size_t>(id)];
        // An absent spec is written as three empty values, which readSpcConfig reads back as no
        // limits.
        doc.setValue(kSpcSection, key(id, "LSL"), s && s->lower ? text::shortestText(*s->lower) : "");
        doc.setValue(kSpcSection, key(id, "USL"), s && s->upper ? text::shortestText(*s->upper) : "");
        doc.setValue(kSpcSection, key(id, "TARGET"), s && s->target ? text::shortestText(*s->target) : "");
    }
    doc.setValue(kSpcSection, "LIMITS", c.limitsFile);
}

} // namespace tavimo::sinks
