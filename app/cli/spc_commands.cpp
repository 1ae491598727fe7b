// spc: statistical process control of a recording made by `watch --out`
// (or the window's recorder), read back from its file(s), one analysis per
// controller: capability, control limits and rule violations.
#include "cli/cli_context.h"
#include "cli/command_output.h"
#include "cli/command_records.h"
#include "cli/spc_output.h"
#include "cli/subcommands.h"

#include "sinks/json_object.h"
#include "sinks/record_format.h"
#include "sinks/record_spc.h"

#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::cli {

namespace {

struct SpcArgs {
    std::vector<std::string> files;
    std::optional<int> id;
    int subgroup = 1;
    std::optional<double> lsl, usl, target;
    std::string rules = "nelson";
    std::size_t baseline = 25;
};

spc::RuleSet ruleSet(const std::string& name)
{
    if (name == "we") return spc::RuleSet::westernElectric();
    if (name == "none") return spc::RuleSet::none();
    return spc::RuleSet::all();
}

// What was read: the files, the time span, the records used and the lines skipped.
CommandRecord recordingRecord(const sinks::RecordSpcResult& r)
{
    CommandRecord out;
    const auto& a = r.analysis;
    std::string files = "[", names;
    for (const auto& f : a.files) {
        files += (files.size() > 1 ? "," : "") + sinks::jsonString(f);
        names += (names.empty() ? "" : ", ") + f;
    }
    auto& k = out.keys();
    k.addRaw("files", files + "]");
    const std::string first = a.first ? sinks::isoLocalTime(*a.first) : "", last = a.last ? sinks::isoLocalTime(*a.last) : "";
    if (a.first) k.add("first", first).add("last", last);
    else k.addNull("first").addNull("last");
    k.add("records", r.rows).add("skipped_lines", r.skippedLines);
    std::string text = names + ": " + std::to_string(r.rows) + " records";
    if (a.first) text += " from " + first + " to " + last;
    if (r.skippedLines > 0) text += ", " + std::to_string(r.skippedLines) + " lines skipped";
    out.text = text;
    return out;
}

int runSpc(CliContext& ctx, const SpcArgs& a)
{
    if (a.lsl && a.usl && !(*a.lsl < *a.usl)) {
        std::cerr << "tavimo-cli: spc: --lsl must be below --usl\n";
        return kExitUsage;
    }
    sinks::RecordSpcOptions o;
    o.id = a.id;
    o.spc.subgroupSize = a.subgroup;
    o.spc.baseline = a.baseline;
    o.spc.rules = ruleSet(a.rules);
    if (a.lsl && a.usl) o.spc.spec = spc::SpecLimits{*a.lsl, *a.usl, a.target};
    std::vector<std::filesystem::path> files(a.files.begin(), a.files.end());
    const auto r = sinks::analyseRecording(files, o);
    if (!r.ok) {
        std::cerr << "tavimo-cli: " << r.error << "\n";
        return kExitFailed;
    }
    for (const auto& n : r.notes) std::cerr << "tavimo-cli: " << n << "\n";
    if (r.skippedLines > r.notes.size())
        std::cerr << "tavimo-cli: " << r.skippedLines << " lines skipped in all\n";
    ctx.output().record(recordingRecord(r));
    reportSpc(ctx.output(), r.analysis);
    return kExitOk;
}

} // namespace

void addSpcCommands(CLI::App& app, CliContext& ctx)
{
    auto a = std::make_shared<SpcArgs>();
    auto* spc = app.add_subcommand(
        "spc", "Statistical process control of a recording made by watch --out: capability, control limits and "
               "rule violations per controller");
    spc->add_option("files", a->files, "The recording's CSV file(s); the files of a rotated recording in order")
        ->required();
    spc->add_option("--id", a->id, "Only this controller (0 to 7)")->check(CLI::Range(0, 7));
    spc->add_option("--subgroup", a->subgroup,
                    "Subgroup size 1 to 25 (1: I-MR chart, 2 to 10: X-bar/R, above: X-bar/S); default 1")
        ->check(CLI::Range(1, 25));
    auto* lsl = spc->add_option("--lsl", a->lsl, "Lower specification limit (with --usl)");
    auto* usl = spc->add_option("--usl", a->usl, "Upper specification limit (with --lsl)");
    lsl->needs(usl);
    usl->needs(lsl);
    spc->add_option("--target", a->target, "Target value, for Cpm (with --lsl and --usl)")->needs(lsl);
    spc->add_option("--rules", a->rules,
                    "Run rules: we (Western Electric 1-4), nelson (1-8, the default) or none")
        ->check(CLI::IsMember({"we", "nelson", "none"}));
    spc->add_option("--baseline", a->baseline,
                    "Subgroups the control limits are computed from (at least 2, default 25); a shorter recording "
                    "uses all it holds")
        ->check(CLI::Range(static_cast<std::size_t>(2), std::numeric_limits<std::size_t>::max()));
    addJsonFlag(*spc, ctx);
    spc->callback([&ctx, a] { ctx.action = [&ctx, a] { return runSpc(ctx, *a); }; });
}

} // namespace tavimo::cli
