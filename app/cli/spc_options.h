// The process-control options of `spc` and `watch --stats`: --subgroup,
// --rules, --baseline, --lsl / --usl, --target, --limits and
// --exclude-violations. One parser, one default and one check for both
// commands.
#pragma once

#include "report/limits_file.h"
#include "spc/spc_engine.h"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::cli {

struct SpcArgs {
    std::optional<int> subgroup; // none: 1 (watch: no process control), or the saved limits'
    std::string rules = spc::kDefaultRuleSetName;
    std::size_t baseline = 25;
    std::optional<double> lsl, usl, target;
    std::string limits;             // a limits file to judge against; empty: none
    bool excludeViolations = false; // phase I: the baseline's out-of-control subgroups left out
};

// `limitsNote` ends the --lsl help: where the limits come from without it.
// Returns the options added, for a command that ties them to others.
std::vector<CLI::Option*> addSpcOptions(CLI::App& command, SpcArgs& args, const std::string& limitsNote);

// What the options' own checks cannot tell (--lsl not below --usl, --target
// outside them), or nothing.
std::optional<std::string> spcUsageError(const SpcArgs& args);

// The file of --limits read and checked against --subgroup (the same
// subgroup size for every controller), or nothing and `error` saying what
// is wrong with it (a usage error).
std::optional<report::SavedLimits> readSpcLimits(const SpcArgs& args, std::string& error);

// The engine's options, with the user's specification limits when given
// (either or both) and the saved limits' subgroup size.
spc::SpcOptions spcOptions(const SpcArgs& args, const report::SavedLimits* saved = nullptr);

} // namespace tavimo::cli
