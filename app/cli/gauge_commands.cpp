// gauge type1, gauge linearity: gauge studies of a sensor on recordings made
// by `watch --out` (or the window's recorder) of reference parts: one
// controller's readings read back, the study computed (core/gauge), its
// result as text or JSON and, with --html, its report.
#include "cli/cli_context.h"
#include "cli/command_output.h"
#include "cli/command_records.h"
#include "cli/gauge_output.h"
#include "cli/subcommands.h"

#include "gauge/gauge_readings.h"
#include "report/gauge_report.h"
#include "report/report_file.h"
#include "text/decimal_text.h"
#include "text/four_decimals.h"

#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef TAVIMO_VERSION_TEXT
// The version text written into reports when the build supplies none.
#define TAVIMO_VERSION_TEXT "unknown"
#endif

namespace tavimo::cli {

namespace {

// Shared by both gauge subcommands through addReportOptions.
struct ReportArgs {
    std::string html;             // the report's file; empty: none
    std::string language = "en";  // of the report
};

struct Type1Args {
    std::vector<std::string> files;
    int id = 0;
    double ref = 0, tol = 0;
    ReportArgs report;
};

struct LinearityArgs {
    // Each entry is parsed in runLinearity; the same REF value may appear in more than one entry.
    std::vector<std::string> refs; // "REF=FILE"
    int id = 0;
    // Empty when --pv is not given; the text then leaves out the linearity line.
    std::optional<double> pv;
    ReportArgs report;
};

// Bad input (a file that is no recording, a controller it lacks, too few
// readings, a value that is no number): said on stderr, a usage error.
int badInput(const std::string& command, const std::string& why)
{
    // Returns kExitUsage so that a caller can return its result directly.
    std::cerr << "tavimo-cli: gauge " << command << ": " << why << "\n";
    return kExitUsage;
}

// The readings of controller `id`; false (with the message said) when the
// files do not give them. Lines skipped are named as spc names them.
bool read(const std::string& command, const std::vector<std::string>& files, int id, const gauge::ReadingSink& sink,
          gauge::RecordingReadings& out)
{
    // The sink is called with each reading of controller id; out.ok false carries the reason in
    // out.error.
    out = gauge::readReadings(std::vector<std::filesystem::path>(files.begin(), files.end()), id, sink);
    if (!out.ok) {
        badInput(command, out.error);
        return false;
    }
    for (const auto& n : out.notes) std::cerr << "tavimo-cli: " << n << "\n";
    // The total is given only when some skipped lines had no note of their own; 5 skipped lines
    // with 3 notes prints "5 lines skipped in all".
    if (out.skippedLines > out.notes.size())
        std::cerr << "tavimo-cli: " << out.skippedLines << " lines skipped in all\n";
    return true;
}

report::ReportSettings reportSettings(const ReportArgs& a)
{
    report::ReportSettings settings;
    // Any language other than "ja" gives English; the option's check admits only en and ja.
    settings.language = a.language == "ja" ? shell::Language::Japanese : shell::Language::English;
    settings.version = TAVIMO_VERSION_TEXT;
    return settings;
}

int writeReport(const ReportArgs& a, const std::string& html)
{
    std::string error;
    // A write failure exits as failed, not as usage: the input was fine, only the report file
    // could not be written.
    if (!report::writeSpcReport(a.html, html, error)) {
        std::cerr << "tavimo-cli: --html: " << error << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

std::string number(double v)
{
    // Used in error messages, so that a rejected value such as NaN or infinity is shown as given.
    return text::shortestText(v);
}

int runType1(CliContext& ctx, const Type1Args& a)
{
    // NaN and infinities are rejected; for --tol, !(tol > 0) also rejects zero and negatives.
    if (!std::isfinite(a.ref)) return badInput("type1", "--ref must be a number, not " + number(a.ref));
    if (!std::isfinite(a.tol) || !(a.tol > 0))
        return badInput("type1", "--tol must be a positive number, not " + number(a.tol));
    gauge::Type1Readings readings;
    gauge::RecordingReadings got;
    // Each reading goes into both the sums and the chart; when read fails it has already printed
    // why, so only the exit code is returned.
    if (!read("type1", a.files, a.id, [&](double v, auto time) { readings.add(v, time); }, got)) return kExitUsage;
    // The count is known only after the read, so this check comes here rather than with the
    // argument checks.
    if (got.readings < gauge::kType1MinReadings)
        return badInput("type1", "ID" + std::to_string(a.id) + " has " + std::to_string(got.readings) +
                                     " readings in the recording; a type 1 study needs at least " +
                                     std::to_string(gauge::kType1MinReadings));
    gauge::Type1Study s;
    s.files = a.files;
    s.first = got.first;
    s.last = got.last;
    s.id = a.id;
    s.volt = got.volt;
    s.ref = a.ref;
    s.tol = a.tol;
    s.result = gauge::type1Study(readings.sums, a.ref, a.tol);
    ctx.output().record(type1Record(s));
    if (a.report.html.empty()) return kExitOk;
    // Chart points are needed only by the HTML report, so they are copied only when --html is
    // given.
    s.readings = readings.chart.points();
    return writeReport(a.report, report::type1ReportHtml(s, reportSettings(a.report)));
}

int runLinearity(CliContext& ctx, const LinearityArgs& a)
{
    // --pv is checked before any file is read, as type1 checks --ref and --tol first.
    if (a.pv && (!std::isfinite(*a.pv) || !(*a.pv > 0)))
        return badInput("linearity", "--pv must be a positive number, not " + number(*a.pv));
    // The references in value order; the same value given twice is one
    // reference with the readings of both files.
    struct Reference {
        gauge::ReferenceReadings readings;
        std::vector<std::string> files;
    };
    // Ordered by value, so references come out ascending; a value given twice maps to the same
    // entry, compared as parsed doubles (2.5 and 2.50 are one).
    std::map<double, Reference> byValue;
    std::optional<bool> volt;
    gauge::LinearityStudy s;
    // Every REF=FILE checked before any file is read.
    std::vector<std::pair<double, std::string>> given;
    for (const std::string& arg : a.refs) {
        const std::size_t eq = arg.find('=');
        // The value is the text before the first '='; "2.5=a.csv" gives 2.5 and "a.csv", while
        // "2.5=" fails the size check because no file name follows.
        const std::optional<double> ref =
            eq == std::string::npos ? std::nullopt : text::parseDecimal(std::string_view(arg).substr(0, eq));
        if (!ref || eq + 1 >= arg.size())
            return badInput("linearity", "\"" + arg + "\" is not REF=FILE with REF a number (as 2.5 or -1)");
        given.emplace_back(*ref, arg.substr(eq + 1));
    }
    for (const auto& [value, file] : given) {
        // operator[] creates the reference on first sight; a later file of the same value adds its
        // readings to it.
        Reference& ref = byValue[value];
        ref.readings.ref = value;
        ref.files.push_back(file);
        gauge::RecordingReadings got;
        // The time of each reading is ignored; the linearity study uses only the values.
        if (!read("linearity", {file}, a.id, [&ref](double v, auto) { ref.readings.add(v); }, got))
            return kExitUsage;
        // The first file sets the unit; each later file must record controller id in that same
        // unit.
        if (volt && *volt != got.volt)
            return badInput("linearity", file + ": ID" + std::to_string(a.id) +
                                             " is recorded in another unit than in the files before");
        volt = got.volt;
        // The study's span runs from the earliest first reading to the latest last reading over
        // all files.
        if (got.first && (!s.first || *got.first < *s.first)) s.first = got.first;
        if (got.last && (!s.last || *got.last > *s.last)) s.last = got.last;
    }
    // Counted after merging: "2=a.csv 2=b.csv" gives one reference and is refused.
    if (byValue.size() < 2)
        return badInput("linearity", "at least two references of different values are needed, not " +
                                         std::to_string(byValue.size()));
    std::vector<gauge::ReferenceReadings> references;
    for (const auto& [value, ref] : byValue) {
        // The minimum applies to each reference after its files are merged.
        if (ref.readings.bias.count < gauge::kLinearityMinReadings)
            return badInput("linearity", "reference " + number(value) + " has " +
                                             std::to_string(ref.readings.bias.count) + " readings of ID" +
                                             std::to_string(a.id) + "; each needs at least " +
                                             std::to_string(gauge::kLinearityMinReadings));
        references.push_back(ref.readings);
        // Sources are pushed in the same ascending order as references, which linearityRecord uses
        // to pair each result reference with its files.
        s.sources.push_back({ref.files, ref.readings.biases.counts()});
    }
    s.id = a.id;
    s.volt = volt.value_or(false);
    s.pv = a.pv;
    s.result = gauge::linearityStudy(references, a.pv);
    ctx.output().record(linearityRecord(s));
    if (a.report.html.empty()) return kExitOk;
    return writeReport(a.report, report::linearityReportHtml(s, reportSettings(a.report)));
}

void addReportOptions(CLI::App& command, ReportArgs& a)
{
    command.add_option("--html", a.html,
                       "Also write the report as one self-contained HTML file; an existing file is replaced only "
                       "when it is such a report");
    command.add_option("--language", a.language, "Language of the report: en (default) or ja")
        ->check(CLI::IsMember({"en", "ja"}));
}

} // namespace

void addGaugeCommands(CLI::App& app, CliContext& ctx)
{
    auto* gauge = app.add_subcommand("gauge", "Gauge studies of a sensor on recordings of reference parts");
    // Exactly one of type1 or linearity must be given.
    gauge->require_subcommand(1);

    // Held by shared_ptr so the parsed arguments outlive this function; both callbacks capture a
    // copy of the pointer.
    auto t = std::make_shared<Type1Args>();
    auto* type1 = gauge->add_subcommand(
        "type1", "Type 1 study: repeated readings of one reference part; bias, its t-test, Cg and Cgk");
    type1->add_option("files", t->files, "The recording's CSV file(s) made by watch --out; a rotated recording's in order")
        ->required();
    // IDs 0 to 7, one for each of the eight controllers.
    type1->add_option("--id", t->id, "The controller (0 to 7)")->required()->check(CLI::Range(0, 7));
    type1->add_option("--ref", t->ref, "The reference part's value")->required();
    type1->add_option("--tol", t->tol, "The tolerance T of the feature measured (Cg = 0.2 T / 6 s)")->required();
    addReportOptions(*type1, t->report);
    addJsonFlag(*type1, ctx);
    // Parsing only stores the study in ctx.action; the study itself runs when that action is
    // called.
    type1->callback([&ctx, t] { ctx.action = [&ctx, t] { return runType1(ctx, *t); }; });

    auto l = std::make_shared<LinearityArgs>();
    auto* linearity = gauge->add_subcommand(
        "linearity", "Linearity and bias study: readings of several reference parts, one recording each");
    linearity->add_option("refs", l->refs, "REF=FILE: a reference part's value and its recording (at least two)")
        ->required();
    linearity->add_option("--id", l->id, "The controller (0 to 7)")->required()->check(CLI::Range(0, 7));
    linearity->add_option("--pv", l->pv, "The process variation, for linearity = |slope| PV");
    addReportOptions(*linearity, l->report);
    addJsonFlag(*linearity, ctx);
    linearity->callback([&ctx, l] { ctx.action = [&ctx, l] { return runLinearity(ctx, *l); }; });
}

} // namespace tavimo::cli
