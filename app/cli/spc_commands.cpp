// spc: statistical process control of a recording made by `watch --out`
// (or the window's recorder), read back from its file(s), one analysis per
// controller: capability, control limits and rule violations.
#include "cli/cli_context.h"
#include "cli/command_output.h"
#include "cli/command_records.h"
#include "cli/spc_output.h"
#include "cli/spc_options.h"
#include "cli/subcommands.h"

#include "report/limits_file.h"
#include "report/report_file.h"
#include "report/spc_report.h"
#include "text/byte_escape.h"
#include "text/json_object.h"
#include "recording/record_format.h"
#include "recording/record_spc.h"

#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef TAVIMO_VERSION_TEXT
// Used in the HTML report when the build defines no version text.
#define TAVIMO_VERSION_TEXT "unknown"
#endif

namespace tavimo::cli {

namespace {

// Options of spc, read once by runSpc after parsing; --every and the header fields are checked
// there, not by the parser.
struct SpcCommandArgs {
    std::vector<std::string> files;
    std::optional<int> id;
    SpcArgs spc;
    std::string html;             // the report's file; empty: none
    std::string saveLimits;       // the limits file to write; empty: none
    std::string language = "en";  // of the report
    std::string violations = "first"; // listed per controller: the first ones, or all as found
    std::string every;            // one subgroup per period ("10m"); empty: every record
    report::ReportHeader header;      // of the report and the JSON; an empty option counts as not given
};

// The header fields as given, each null when not given (or given empty).
std::string headerJson(const report::ReportHeader& h)
{
    sinks::JsonObject o;
    for (const report::HeaderField& f : report::kHeaderFields) {
        // Each header field is reached through a member pointer from kHeaderFields, so every key
        // appears in the JSON, null when unset.
        if (h.*f.field) o.add(f.key, *(h.*f.field));
        else o.addNull(f.key);
    }
    return o.text();
}

// What was read: the files, the time span, the records used and the lines skipped.
CommandRecord recordingRecord(const sinks::RecordSpcResult& r, const report::ReportHeader& header)
{
    // Builds the first record of spc's output: what was read, as JSON keys and as one line of
    // text.
    CommandRecord out;
    const auto& a = r.analysis;
    std::string files = "[", names;
    // Example: files a.csv and b.csv give the JSON array ["a.csv","b.csv"] and the text prefix
    // "a.csv, b.csv"; a comma is added once the array holds more than its bracket.
    for (const auto& f : a.files) {
        files += (files.size() > 1 ? "," : "") + sinks::jsonString(f);
        names += (names.empty() ? "" : ", ") + f;
    }
    auto& k = out.keys();
    k.addRaw("files", files + "]");
    const std::string first = a.first ? sinks::isoLocalTime(*a.first) : "", last = a.last ? sinks::isoLocalTime(*a.last) : "";
    // With no first time, both first and last are null.
    if (a.first) k.add("first", first).add("last", last);
    else k.addNull("first").addNull("last");
    if (a.every) k.add("every_ms", static_cast<long long>(a.every->count()));
    else k.addNull("every_ms");
    k.add("records", r.rows).add("skipped_lines", r.skippedLines).add("time_backwards", r.timeBackwards);
    k.addRaw("header", headerJson(header));
    std::string text = names + ": " + std::to_string(r.rows) + " records";
    if (a.first) text += " from " + first + " to " + last;
    if (r.skippedLines > 0) text += ", " + std::to_string(r.skippedLines) + " lines skipped";
    // The period shows in whole seconds: an every of 10m is 600000 ms and prints as 600 s.
    if (a.every) text += ", one subgroup per " + std::to_string(a.every->count() / 1000) + " s";
    if (r.timeBackwards > 0) text += ", the time goes back at " + std::to_string(r.timeBackwards) + " records";
    out.text = text;
    return out;
}

int runSpc(CliContext& ctx, SpcCommandArgs& a)
{
    // An option given empty is dropped before the length check, so it counts as not given and
    // shows as null.
    for (const report::HeaderField& f : report::kHeaderFields)
        if (a.header.*f.field && (a.header.*f.field)->empty()) (a.header.*f.field).reset();
    // Every usage check runs before any file is read and ends with exit 2.
    if (const auto why = report::headerLengthError(a.header)) {
        std::cerr << "tavimo-cli: spc: --" << *why << "\n";
        return kExitUsage;
    }
    if (const auto why = spcUsageError(a.spc)) {
        std::cerr << "tavimo-cli: spc: " << *why << "\n";
        return kExitUsage;
    }
    // --every is parsed here; a period it cannot read is a usage error with the parser's message.
    std::optional<spc::Period> every;
    if (!a.every.empty()) {
        std::string error;
        every = spc::parsePeriod(a.every, error);
        if (!every) {
            std::cerr << "tavimo-cli: spc: --every: " << error << "\n";
            return kExitUsage;
        }
    }
    std::optional<report::SavedLimits> saved;
    // The limits file is read before the recording, so a bad file stops the command with exit 2.
    if (!a.spc.limits.empty()) {
        std::string error;
        saved = readSpcLimits(a.spc, error);
        if (!saved) {
            std::cerr << "tavimo-cli: spc: --limits: " << error << "\n";
            return kExitUsage;
        }
    }
    sinks::RecordSpcOptions o;
    o.id = a.id;
    o.every = every;
    // Saved limits are passed so that, without --subgroup, their subgroup size is used.
    o.spc = spcOptions(a.spc, saved ? &*saved : nullptr);
    if (saved)
        for (const auto& c : saved->controllers) {
            // Each saved controller's fixed limits and its volt are placed at its ID.
            o.fixed[static_cast<std::size_t>(c.id)] = c.fixed;
            o.fixedVolt[static_cast<std::size_t>(c.id)] = c.volt;
        }
    o.keepPoints = !a.html.empty(); // the report's charts and histogram
    const bool all = a.violations == "all";
    if (all) {
        // Every violation printed as it is found, none kept but for the report's list.
        o.keptViolations = a.html.empty() ? 0 : report::ReportSettings{}.listedViolations;
        // One chart kind, taken from the subgroup size, labels every streamed violation.
        const spc::ChartKind chart = spc::defaultChart(o.spc.subgroupSize);
        o.onViolation = [&ctx, chart](int id, const spc::Violation& v) {
            ctx.output().record(violationRecord(id, chart, v));
        };
        // batch(true) is set before the analysis and batch(false) right after it, before the
        // result is checked, so a failure still leaves batching off.
        ctx.output().batch(true);
    }
    std::vector<std::filesystem::path> files(a.files.begin(), a.files.end());
    // The whole recording is analysed in one call; violations stream through onViolation during
    // it.
    auto r = sinks::analyseRecording(files, o);
    // Records which file, named readably, and which time span the judging limits came from.
    if (saved) r.analysis.limitsFrom = spc::LimitsSource{text::readableText(a.spc.limits), saved->first, saved->last};
    if (all) ctx.output().batch(false);
    if (!r.ok) {
        std::cerr << "tavimo-cli: " << (r.limitsMismatch ? "spc: --limits: " : "") << r.error << "\n";
        // A failure flagged as a limits mismatch is a usage error (exit 2); any other failure
        // exits 1.
        return r.limitsMismatch ? kExitUsage : kExitFailed;
    }
    for (const auto& n : r.notes) std::cerr << "tavimo-cli: " << n << "\n";
    // The total is added only when more lines were skipped than notes were printed: 3 notes with
    // 10 skipped lines prints "10 lines skipped in all".
    if (r.skippedLines > r.notes.size())
        std::cerr << "tavimo-cli: " << r.skippedLines << " lines skipped in all\n";
    ctx.output().record(recordingRecord(r, a.header));
    // The recording summary comes first; in all mode the violations are already out, so the
    // results list them as streamed.
    reportSpc(ctx.output(), r.analysis, all ? ViolationListing::Streamed : ViolationListing::First);
    // The limits file is written before the report; if it fails, the command exits 1 with the
    // results already printed and no report written.
    if (!a.saveLimits.empty()) {
        std::string error;
        if (!report::writeLimitsFile(a.saveLimits, r.analysis, error)) {
            std::cerr << "tavimo-cli: --save-limits: " << error << "\n";
            return kExitFailed;
        }
    }
    if (!a.html.empty()) {
        report::ReportSettings settings;
        // Anything but ja gives English; the parser already limits the value to en or ja.
        settings.language = a.language == "ja" ? shell::Language::Japanese : shell::Language::English;
        settings.version = TAVIMO_VERSION_TEXT;
        settings.header = a.header;
        std::string error;
        if (!report::writeSpcReport(a.html, report::spcReportHtml(r.analysis, settings), error)) {
            std::cerr << "tavimo-cli: --html: " << error << "\n";
            return kExitFailed;
        }
    }
    return kExitOk;
}

} // namespace

void addSpcCommands(CLI::App& app, CliContext& ctx)
{
    // Shared with the callback and the stored action, so the arguments outlive this function.
    auto a = std::make_shared<SpcCommandArgs>();
    auto* spc = app.add_subcommand(
        "spc", "Statistical process control of a recording made by watch --out: capability, control limits and "
               "rule violations per controller");
    spc->add_option("files", a->files, "The recording's CSV file(s); the files of a rotated recording in order")
        ->required();
    spc->add_option("--id", a->id, "Only this controller (0 to 7)")->check(CLI::Range(0, 7));
    // The note is appended to the --lsl help text.
    addSpcOptions(*spc, a->spc, "without them no capability indices: a recording holds no judgement limits");
    spc->add_option("--every", a->every,
                    "One subgroup per PERIOD (30s, 10m, 1h; 1s to 24h): the first N records (--subgroup) at or "
                    "after each period's start, the rest of the period skipped; periods start at the first record");
    spc->add_option("--html", a->html,
                    "Also write the report as one self-contained HTML file (charts, histogram, capability, "
                    "violations); an existing file is replaced only when it is such a report");
    spc->add_option("--save-limits", a->saveLimits,
                    "Also write each controller's chart, control limits and within sigma to FILE (JSON), for "
                    "--limits; an existing file is replaced only when it is such a file");
    spc->add_option("--language", a->language, "Language of the report: en (default) or ja")
        ->check(CLI::IsMember({"en", "ja"}));
    spc->add_option("--violations", a->violations,
                    "first (default): per controller the first 1000 violations and the count per rule and chart; "
                    "all: every one printed as it is found, before the results")
        ->check(CLI::IsMember({"first", "all"}));
    // The length limit shown in the help comes from the report's constant; the comment has a
    // separate limit.
    const std::string most = " (at most " + std::to_string(report::kHeaderFieldLength) + " characters)";
    spc->add_option("--title", a->header.title, "Title of the report, instead of \"SPC report\"" + most);
    spc->add_option("--part", a->header.part, "Part measured, in the report's header and the JSON" + most);
    spc->add_option("--characteristic", a->header.characteristic,
                    "Characteristic measured, in the report's header and the JSON" + most);
    spc->add_option("--gauge", a->header.gauge, "Gauge used, in the report's header and the JSON" + most);
    spc->add_option("--operator", a->header.operatorName,
                    "Operator, in the report's header, its sign-off block (prepared by) and the JSON" + most);
    spc->add_option("--comment", a->header.comment,
                    "Comment, in the report's header and the JSON (at most " +
                        std::to_string(report::kHeaderCommentLength) + " characters)");
    addJsonFlag(*spc, ctx);
    // The work runs later through ctx.action, after the whole command line has parsed.
    spc->callback([&ctx, a] { ctx.action = [&ctx, a] { return runSpc(ctx, *a); }; });
}

} // namespace tavimo::cli
