#include "cli/spc_options.h"

#include "text/decimal_text.h"

namespace tavimo::cli {

std::vector<CLI::Option*> addSpcOptions(CLI::App& c, SpcArgs& a, const std::string& limitsNote)
{
    std::vector<CLI::Option*> added;
    added.push_back(c.add_option("--subgroup", a.subgroup,
                                 "Subgroups of N values, 1 to 25 (1: I-MR chart, 2 to 10: X-bar/R, above: X-bar/S)")
                        ->check(CLI::Range(1, 25)));
    added.push_back(c.add_option("--rules", a.rules,
                                 "Run rules: we (Western Electric 1-4, the default), nelson (1-8) or none")
                        ->check(CLI::IsMember(spc::ruleSetNames())));
    added.push_back(c.add_option("--baseline", a.baseline,
                                 "Control limits frozen from the first K subgroups (default 25, at least 2)")
                        ->check(CLI::Range(std::size_t{2}, std::size_t{1000000})));
    auto* lsl = c.add_option("--lsl", a.lsl, "Lower specification limit (with --usl; " + limitsNote + ")");
    auto* usl = c.add_option("--usl", a.usl, "Upper specification limit (with --lsl)");
    lsl->needs(usl);
    usl->needs(lsl);
    auto* target = c.add_option("--target", a.target, "Target value, for Cpm (with --lsl and --usl)")->needs(lsl);
    added.insert(added.end(), {lsl, usl, target});
    return added;
}

std::optional<std::string> spcUsageError(const SpcArgs& a)
{
    if (a.lsl && a.usl && !(*a.lsl < *a.usl))
        return "--lsl must be below --usl, not " + text::shortestText(*a.lsl) + " and " + text::shortestText(*a.usl);
    if (a.lsl && a.usl && a.target && !(*a.target >= *a.lsl && *a.target <= *a.usl))
        return "--target must lie within --lsl and --usl (" + text::shortestText(*a.lsl) + " to " +
               text::shortestText(*a.usl) + "), not " + text::shortestText(*a.target);
    return std::nullopt;
}

spc::SpcOptions spcOptions(const SpcArgs& a)
{
    spc::SpcOptions o;
    o.subgroupSize = a.subgroup.value_or(1);
    o.baseline = a.baseline;
    o.rules = spc::ruleSetNamed(a.rules).value_or(spc::ruleSetNamed(spc::kDefaultRuleSetName).value());
    if (a.lsl && a.usl) o.spec = spc::SpecLimits{*a.lsl, *a.usl, a.target};
    return o;
}

} // namespace tavimo::cli
