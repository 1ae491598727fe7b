/*
 * Declares the process-control options shared by commands and turns them into analysis settings.
 * addSpcOptions binds the options into SpcArgs with their parse-time ranges and dependencies, and
 * returns the added ones. spcUsageError checks the value relations that parsing cannot.
 * readSpcLimits and spcOptions then build the inputs of an analysis, with saved limits able to
 * supply the subgroup size.
 */
#include "cli/spc_options.h"

#include "text/decimal_text.h"

namespace tavimo::cli {

std::vector<CLI::Option*> addSpcOptions(CLI::App& c, SpcArgs& a, const std::string& limitsNote)
{
    std::vector<CLI::Option*> added;
    auto* subgroup = c.add_option("--subgroup", a.subgroup,
                                  "Subgroups of N values, 1 to 25 (1: I-MR chart, 2 to 10: X-bar/R, above: X-bar/S)")
                         ->check(CLI::Range(1, 25));
    added.push_back(subgroup);
    added.push_back(c.add_option("--rules", a.rules,
                                 "Run rules: we (Western Electric 1-4, the default), nelson (1-8) or none")
                        ->check(CLI::IsMember(spc::ruleSetNames())));
    auto* baseline = c.add_option("--baseline", a.baseline,
                                  "Control limits frozen from the first K subgroups (default 25, at least 2)")
                         ->check(CLI::Range(std::size_t{2}, std::size_t{1000000}));
    added.push_back(baseline);
    auto* lsl = c.add_option("--lsl", a.lsl,
                             "Lower specification limit (alone: one-sided, Cpl / Ppl; " + limitsNote + ")");
    auto* usl = c.add_option("--usl", a.usl, "Upper specification limit (alone: one-sided, Cpu / Ppu)");
    auto* target =
        c.add_option("--target", a.target, "Target value, for Cpm (with --lsl and --usl)")->needs(lsl)->needs(usl);
    auto* limits = c.add_option("--limits", a.limits,
                                "Judge against the control limits saved by spc --save-limits in FILE instead of "
                                "freezing new ones (controllers without saved limits freeze their own)")
                       ->excludes(baseline);
    auto* exclude = c.add_flag("--exclude-violations", a.excludeViolations,
                               "Freeze the limits again without the baseline's out-of-control subgroups, until it "
                               "has none (listed)")
                        ->excludes(limits);
    added.insert(added.end(), {lsl, usl, target, limits, exclude});
    return added;
}

std::optional<std::string> spcUsageError(const SpcArgs& a)
{
    // Equal limits are refused too: --lsl 5 --usl 5 fails because 5 < 5 is false.
    if (a.lsl && a.usl && !(*a.lsl < *a.usl))
        return "--lsl must be below --usl, not " + text::shortestText(*a.lsl) + " and " + text::shortestText(*a.usl);
    // The bounds are inclusive, so a target equal to either limit passes.
    if (a.lsl && a.usl && a.target && !(*a.target >= *a.lsl && *a.target <= *a.usl))
        return "--target must lie within --lsl and --usl (" + text::shortestText(*a.lsl) + " to " +
               text::shortestText(*a.usl) + "), not " + text::shortestText(*a.target);
    return std::nullopt;
}

std::optional<report::SavedLimits> readSpcLimits(const SpcArgs& a, std::string& error)
{
    return report::readLimitsFileFor(a.limits, a.subgroup, error);
}

spc::SpcOptions spcOptions(const SpcArgs& a, const report::SavedLimits* saved)
{
    spc::SpcOptions o;
    // The subgroup size is --subgroup, else the n of the first saved controller's limits, else 1.
    o.subgroupSize = a.subgroup.value_or(saved ? saved->controllers.front().fixed.limits.n : 1);
    o.baseline = a.baseline;
    // A name that resolves to no set falls back to the default set.
    o.rules = spc::ruleSetNamed(a.rules).value_or(spc::ruleSetNamed(spc::kDefaultRuleSetName).value());
    o.excludeViolations = a.excludeViolations;
    // The specification is set only when at least one limit is given; one limit alone makes it
    // one-sided.
    if (a.lsl || a.usl) o.spec = spc::SpecLimits{a.lsl, a.usl, a.target};
    return o;
}

} // namespace tavimo::cli
