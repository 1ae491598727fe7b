// What the window remembers of its SPC screen, in its own section of the
// application configuration ([SPC]; absent until the user sets something):
// the subgroup size, the run rules, the baseline, per controller the
// specification limits (none: the controller's judgement limits) and the
// saved limits file judged against (none: a baseline). A value
// that does not read (a hand-edited file) is ignored: the default stays.
#pragma once

#include "files/ini_document.h"
#include "spc/spc_engine.h"

#include <array>
#include <optional>
#include <string>

namespace tavimo::sinks {

inline constexpr const char* kSpcSection = "SPC";

enum class SpcRules { WesternElectric, Nelson, None };

// "we", "nelson", "none", as the configuration and the command line write them.
const char* spcRulesKey(SpcRules rules);
std::optional<SpcRules> parseSpcRules(std::string_view key);
spc::RuleSet ruleSet(SpcRules rules);

struct SpcConfig {
    static constexpr int kMaxSubgroup = 25;
    static constexpr std::size_t kMinBaseline = 2, kMaxBaseline = 1000;

    int subgroupSize = 1;                // SUBGROUP: 1..25
    SpcRules rules = SpcRules::WesternElectric; // RULES: the tools' default
    std::size_t baseline = 25;           // BASELINE: subgroups, 2..1000
    // IDn_LSL, IDn_USL, IDn_TARGET (empty: none); both limits with USL above
    // LSL, or none at all.
    std::array<std::optional<spc::SpecLimits>, 8> spec{};
    // LIMITS: the saved control limits file (spc --save-limits) the
    // controllers in it are judged against, UTF-8; empty: a baseline each.
    std::string limitsFile;

    // The engine's options (the specification limits are set per controller).
    spc::SpcOptions options() const;
    bool operator==(const SpcConfig& o) const;
};

// The limits as the user typed them, or nothing when they do not form any
// (a missing or unreadable number, USL not above LSL).
std::optional<spc::SpecLimits> specLimits(std::string_view lsl, std::string_view usl, std::string_view target);

SpcConfig readSpcConfig(const files::IniDocument& doc);
void writeSpcConfig(files::IniDocument& doc, const SpcConfig& config);

} // namespace tavimo::sinks
