// The process-control options of `spc` and `watch --stats`: --subgroup,
// --rules, --baseline, --lsl / --usl and --target. One parser, one default
// and one check for both commands.
#pragma once

#include "spc/spc_engine.h"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::cli {

struct SpcArgs {
    std::optional<int> subgroup; // none: 1 (watch: no process control)
    std::string rules = spc::kDefaultRuleSetName;
    std::size_t baseline = 25;
    std::optional<double> lsl, usl, target;
};

// `limitsNote` ends the --lsl help: where the limits come from without it.
// Returns the options added, for a command that ties them to others.
std::vector<CLI::Option*> addSpcOptions(CLI::App& command, SpcArgs& args, const std::string& limitsNote);

// What the options' own checks cannot tell (--lsl not below --usl, --target
// outside them), or nothing.
std::optional<std::string> spcUsageError(const SpcArgs& args);

// The engine's options, with the user's specification limits when given.
spc::SpcOptions spcOptions(const SpcArgs& args);

} // namespace tavimo::cli
