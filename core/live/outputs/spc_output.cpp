// Statistical process control of the live ticks (sinks::SpcSink): on when
// the plan asks for it; the user's specification limits for every
// controller when given (else each controller's judgement limits, set by
// the front end once it has read them).
#include "live/output_kinds.h"

#include "files/ini_values.h"
#include "stats/spc_config.h"
#include "text/decimal_text.h"

#include "stats/spc_sink.h"

namespace tavimo::live {

namespace {

bool wanted(const OutputPlan& plan) { return plan.spc.has_value(); }

std::unique_ptr<sinks::LiveSink> make(const OutputPlan& plan, const OutputContext&, std::string&)
{
    auto sink = std::make_unique<sinks::SpcSink>(*plan.spc);
    // The ids 0 to 7 match the eight entries of spcSpecs.
    for (int id = 0; id < 8; ++id) {
        const auto& own = plan.spcSpecs[static_cast<std::size_t>(id)];
        // A controller's own limits take precedence over the plan-wide spc->spec. With neither,
        // setUserSpec is not called and the controller has no user limits.
        if (own || plan.spc->spec) sink->setUserSpec(id, own ? own : plan.spc->spec);
    }
    return sink;
}

// [SPC] present: process control (with the statistics) by the window's SPC
// settings: SUBGROUP, RULES, BASELINE and per controller IDn_LSL, IDn_USL,
// IDn_TARGET.
void configure(files::ConfigReader& file, OutputPlan& plan)
{
    const char* section = sinks::kSpcSection;
    if (!file.hasSection(section)) return;
    const std::size_t before = file.problemCount();
    using Config = sinks::SpcConfig;
    // The results are dropped: these reads matter only for what they add to the problem count
    // checked below, and readSpcConfig reads the values again.
    file.integer(section, "SUBGROUP", 1, Config::kMaxSubgroup, 1);
    file.integer(section, "BASELINE", Config::kMinBaseline, Config::kMaxBaseline, 25);
    if (const auto rules = file.value(section, "RULES"); rules && !sinks::parseSpcRules(*rules))
        file.problem(section, "RULES", "\"" + std::string(*rules) + "\" is none of we, nelson or none");
    for (int id = 0; id < 8; ++id) {
        const std::string key = "ID" + std::to_string(id) + "_";
        const std::string lsl = file.text(section, key + "LSL", ""), usl = file.text(section, key + "USL", ""),
                          target = file.text(section, key + "TARGET", "");
        // A controller with none of its three keys is skipped; giving any one of them requires
        // both limits to be valid.
        if (lsl.empty() && usl.empty() && target.empty()) continue;
        if (!target.empty() && !files::parseDecimal(target))
            file.problem(section, key + "TARGET", "\"" + target + "\" is not a number");
        else if (!sinks::specLimits(lsl, usl, target))
            file.problem(section, key + (usl.empty() ? "USL" : "LSL"),
                         "needs both limits as numbers, the upper above the lower (LSL " + lsl + ", USL " + usl + ")");
    }
    // Any problem in the section leaves process control off, along with the statistics it would
    // switch on.
    if (file.problemCount() != before) return;
    const Config config = sinks::readSpcConfig(file.document());
    // Process control runs with the statistics, so they are switched on with it.
    plan.stats = true;
    plan.spc = config.options();
    plan.spcSpecs = config.spec;
}

std::string describe(const OutputPlan& plan)
{
    const spc::SpcOptions& o = *plan.spc;
    std::string rules;
    // Rule numbers run from 1 to kRuleCount. For example, rules 1, 2 and 5 give "1,2,5", and no
    // rule gives "none".
    for (int r = 1; r <= spc::kRuleCount; ++r)
        if (o.rules.has(r)) rules += (rules.empty() ? "" : ",") + std::to_string(r);
    std::string out = "process control: subgroups of " + std::to_string(o.subgroupSize) + ", limits from " +
                      std::to_string(o.baseline) + " subgroups, rules " + (rules.empty() ? "none" : rules);
    for (int id = 0; id < 8; ++id) {
        const auto& own = plan.spcSpecs[static_cast<std::size_t>(id)];
        // This uses the same precedence as make, so a change in any controller's limits changes
        // the description, and changeOutputs then remakes the sink.
        const auto& spec = own ? own : o.spec;
        if (!spec) continue;
        // A missing side shows as '-'. For example, only an upper limit of 9.5 on controller 2
        // reads "; ID2 - to 9.5".
        out += "; ID" + std::to_string(id) + " " + (spec->lower ? text::shortestText(*spec->lower) : "-") + " to " +
               (spec->upper ? text::shortestText(*spec->upper) : "-");
        if (spec->target) out += " target " + text::shortestText(*spec->target);
    }
    return out;
}

} // namespace

OutputKind spcOutput() { return {"SPC", "--subgroup", wanted, make, nullptr, configure, describe}; }

} // namespace tavimo::live
