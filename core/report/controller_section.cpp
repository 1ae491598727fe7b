/*
 * Builds one controller's HTML section of the SPC report from a finished ControllerAnalysis by
 * appending each part to one string in page order: settings and limits, capability, the chart pair
 * with the histogram, then the violations. Catalog texts come in the report's language through a
 * small Texts functor, and numbers come through quantityText. The exported helpers ruleList,
 * labelNumber, specLevels and limitLevels also give the labels that the charts draw.
 */
#include "report/controller_section.h"

#include "report/histogram_svg.h"
#include "report/line_chart_svg.h"
#include "report/report_page.h"
#include "report/xml_text.h"
#include "catalog/catalog.h"
#include "catalog/fill_in.h"
#include "recording/record_format.h"
#include "report/time_ticks.h"
#include "text/decimal_text.h"
#include "text/quantity_text.h"

#include <cmath>
#include <limits>
#include <map>

namespace tavimo::report {

namespace {

using shell::Msg;
using text::Quantity;
using spc::ChartKind;

// Binds a language to the catalog, so that t(Msg::X) gives that message's text and the section
// writers take one object instead of passing the language around.
class Texts {
public:
    explicit Texts(shell::Language language) : language_(language) {}
    std::string operator()(Msg id) const { return shell::Catalog::instance().text(id, language_); }
    shell::Language language() const { return language_; }

private:
    shell::Language language_;
};

// An absent figure gives an empty cell, not a number.
std::string cell(const std::optional<double>& v, Quantity q)
{
    return v ? text::quantityText(*v, q) : std::string();
}

// The chart kind's name for the settings table; a kind outside the switch gives empty text.
std::string chartName(ChartKind kind, const Texts& t)
{
    switch (kind) {
    case ChartKind::IndividualsMovingRange: return t(Msg::ReportChartIMR);
    case ChartKind::MeanRange: return t(Msg::ReportChartXR);
    case ChartKind::MeanStdDev: return t(Msg::ReportChartXS);
    }
    return {};
}

// The chart titles and their short names in the violation list.
struct ChartNames {
    std::string location, dispersion, locationShort, dispersionShort;
};

// The full titles come from the catalog; the short names are fixed and are used in the limits
// table, the axis names and the violation rows.
ChartNames chartNames(ChartKind kind, const Texts& t)
{
    switch (kind) {
    case ChartKind::IndividualsMovingRange:
        return {t(Msg::ReportLocationI), t(Msg::ReportDispersionMR), "I", "MR"};
    case ChartKind::MeanRange: return {t(Msg::ReportLocationX), t(Msg::ReportDispersionR), "X-bar", "R"};
    case ChartKind::MeanStdDev: return {t(Msg::ReportLocationX), t(Msg::ReportDispersionS), "X-bar", "S"};
    }
    return {};
}

std::string ruleName(int rule, const Texts& t)
{
    // Rule numbers outside 1 to kRuleCount are shown as the bare number; the others map onto
    // consecutive catalog messages, so rule 3 reads ReportRule1 + 2.
    if (rule < 1 || rule > spc::kRuleCount) return std::to_string(rule);
    return t(static_cast<Msg>(static_cast<int>(Msg::ReportRule1) + rule - 1));
}

void settingsTable(std::string& out, const spc::ControllerAnalysis& a, const Texts& t)
{
    const std::string unit = a.volt ? "V" : "mm";
    out += "<h3>" + xmlText(t(Msg::ReportSettings)) + "</h3>\n<table class=\"settings\">\n";
    row(out, "subgroup_size", t(Msg::ReportSubgroupSize), std::to_string(a.options.subgroupSize), true);
    row(out, "chart", t(Msg::ReportChart), chartName(a.chart, t), false);
    const std::string rules = ruleList(a.options.rules);
    row(out, "rules", t(Msg::ReportRules), rules.empty() ? t(Msg::ReportNone) : rules, false);
    // The subgroups the limits were frozen from, and the number asked when it differs.
    const std::string asked = std::to_string(a.options.baseline);
    // Three cases: limits from saved values show how many subgroups they came from; computed
    // limits whose subgroup count differs from the one asked show both numbers (used 18, asked
    // 25); otherwise only the asked number is shown.
    row(out, "baseline", t(Msg::ReportBaseline),
        a.options.fixed ? shell::fillIn(t(Msg::ReportLimitsSaved), {std::to_string(a.baselineUsed)})
        : a.limits && a.baselineUsed != a.options.baseline
            ? shell::fillIn(t(Msg::ReportBaselineUsed), {std::to_string(a.baselineUsed), asked})
            : shell::fillIn(t(Msg::ReportBaselineText), {asked}),
        false);
    if (!a.excluded.empty()) {
        std::string list;
        // The excluded subgroup indices become a comma list such as 3, 7, 12.
        for (std::size_t i : a.excluded) list += (list.empty() ? "" : ", ") + std::to_string(i);
        row(out, "excluded", t(Msg::ReportExcluded), list, false);
    }
    std::string spec = t(Msg::ReportNone);
    if (a.options.spec) {
        const auto& s = *a.options.spec;
        // Gives LSL alone, USL alone, or both joined by a comma when both limits are set.
        spec = s.lower ? "LSL " + text::quantityText(*s.lower, Quantity::Limit) : std::string();
        if (s.upper) spec += (spec.empty() ? "" : ", ") + std::string("USL ") + text::quantityText(*s.upper, Quantity::Limit);
        if (a.options.spec->target)
            spec += ", " + t(Msg::ReportTarget) + " " + text::quantityText(*a.options.spec->target, Quantity::Limit);
    }
    row(out, "spec", t(Msg::ReportSpec), spec, false);
    row(out, "unit", t(Msg::ReportUnit), unit, false);
    out += "</table>\n";

    const ChartNames names = chartNames(a.chart, t);
    out += "<h3>" + xmlText(t(Msg::ReportLimits)) + "</h3>\n";
    // Without limits there is nothing to tabulate: a note takes the table's place, and the
    // no-spread note is skipped as well.
    if (!a.limits) {
        out += "<p class=\"note\">" + xmlText(t(Msg::ReportNoLimits)) + "</p>\n";
        return;
    }
    out += "<table class=\"limits\">\n<tr><th></th><th>LCL</th><th>CL</th><th>UCL</th></tr>\n";
    // Each cell is tagged with a key built from the row key, such as location_lcl or
    // dispersion_ucl.
    const auto line = [&](std::string_view key, const std::string& name, const spc::ChartLine& l) {
        const std::string k(key);
        out += "<tr><th>" + xmlText(name) + "</th><td class=\"num\" data-key=\"" + k + "_lcl\">" +
               text::quantityText(l.lower, Quantity::Mean) + "</td><td class=\"num\" data-key=\"" + k + "_cl\">" +
               text::quantityText(l.centre, Quantity::Mean) + "</td><td class=\"num\" data-key=\"" + k + "_ucl\">" +
               text::quantityText(l.upper, Quantity::Mean) + "</td></tr>\n";
    };
    line("location", names.locationShort, a.limits->location);
    line("dispersion", names.dispersionShort, a.limits->dispersion);
    out += "</table>\n";
    // The limits exist but judging is off, so the no-spread note follows the table.
    if (!a.judging) out += "<p class=\"note\" data-key=\"no_spread\">" + xmlText(t(Msg::ReportNoSpread)) + "</p>\n";
}

void capabilityTable(std::string& out, const spc::ControllerAnalysis& a, const Texts& t)
{
    const spc::CapabilityReport& c = a.capability;
    out += "<h3>" + xmlText(t(Msg::ReportCapability)) + "</h3>\n<table class=\"capability\">\n";
    row(out, "count", t(Msg::ReportValues), std::to_string(c.values), true);
    row(out, "subgroups", t(Msg::ReportSubgroups), std::to_string(a.subgroups), true);
    row(out, "skipped", t(Msg::ReportSkipped), std::to_string(a.skipped), true);
    row(out, "mean", t(Msg::ReportMean), c.values ? text::quantityText(c.mean, Quantity::Mean) : std::string(), true);
    row(out, "sigma_within", t(Msg::ReportSigmaWithin), cell(c.sigmaWithin, Quantity::Sigma), true);
    row(out, "sigma_overall", t(Msg::ReportSigmaOverall), cell(c.sigmaOverall, Quantity::Sigma), true);
    // Picks the centred index (Cpk, Ppk) or the spread index (Cp, Pp) from a pair; a missing pair
    // gives nothing.
    const auto index = [](const std::optional<spc::IndexPair>& p, bool centred) -> std::optional<double> {
        if (!p) return std::nullopt;
        return centred ? std::optional<double>(p->centred) : p->spread;
    };
    const auto interval = [&t](const std::optional<spc::Interval>& i) {
        return i ? shell::fillIn(t(Msg::ReportInterval), {text::quantityText(i->lower, Quantity::Index),
                                                          text::quantityText(i->upper, Quantity::Index)})
                 : std::string();
    };
    // One-sided: Cpk is Cpu (or Cpl) and Ppk Ppu (or Ppl).
    const auto& spec = a.options.spec;
    // No spec, or both limits, gives k; a USL alone gives u and an LSL alone gives l, so a spec
    // with only a USL labels the rows Cpu and Ppu.
    const std::string side = !spec || (spec->lower && spec->upper) ? "k" : spec->upper ? "u" : "l";
    row(out, "cp", "Cp", cell(index(c.within, false), Quantity::Index), true);
    row(out, "cpk", "Cp" + side, cell(index(c.within, true), Quantity::Index), true);
    row(out, "cpk_ci95", shell::fillIn(t(Msg::ReportBounds), {"Cp" + side}), interval(c.cpkInterval), true);
    row(out, "pp", "Pp", cell(index(c.overall, false), Quantity::Index), true);
    row(out, "ppk", "Pp" + side, cell(index(c.overall, true), Quantity::Index), true);
    row(out, "ppk_ci95", shell::fillIn(t(Msg::ReportBounds), {"Pp" + side}), interval(c.ppkInterval), true);
    row(out, "cpm", "Cpm", cell(c.cpm, Quantity::Index), true);
    // The ppm rows are written only when a spec is set.
    if (spec) {
        row(out, "ppm_expected", t(Msg::ReportPpmExpected), cell(c.ppmExpected, Quantity::Ppm), true);
        row(out, "ppm_expected_within", t(Msg::ReportPpmExpectedWithin), cell(c.ppmExpectedWithin, Quantity::Ppm),
            true);
        row(out, "ppm_observed", t(Msg::ReportPpmObserved), cell(c.ppmObserved, Quantity::Ppm), true);
    }
    row(out, "ad", t(Msg::ReportAd), cell(c.ad, Quantity::Index), true);
    row(out, "ad_p", t(Msg::ReportAdP), cell(c.adP, Quantity::Probability), true);
    // The percentile rows appear only when the analysis produced percentile figures.
    if (c.percentile) {
        const auto& p = *c.percentile;
        row(out, "x0_135", "X0.135", text::quantityText(p.low, Quantity::Mean), true);
        row(out, "median", t(Msg::ReportMedian), text::quantityText(p.median, Quantity::Mean), true);
        row(out, "x99_865", "X99.865", text::quantityText(p.high, Quantity::Mean), true);
        row(out, "pp_percentile", t(Msg::ReportPpPercentile), cell(p.pp, Quantity::Index), true);
        row(out, "ppk_percentile", t(Msg::ReportPpkPercentile), cell(p.ppk, Quantity::Index), true);
    }
    out += "</table>\n";
    // Which indices apply, and a process out of control has none that hold.
    if (spec && c.adP)
        out += "<p class=\"note\" data-key=\"indices\">" +
               xmlText(t(c.percentile ? Msg::ReportIndicesPercentile : Msg::ReportIndicesNormal)) + "</p>\n";
    // The warning is written only when inControl equals false; with fixed limits a different text
    // is used.
    if (a.inControl == false)
        out += "<p class=\"note warning\" data-key=\"not_in_control\">" +
               xmlText(t(a.options.fixed ? Msg::ReportNotInControlSaved : Msg::ReportNotInControl)) + "</p>\n";
}

void charts(std::string& out, const spc::ControllerAnalysis& a, const Texts& t)
{
    const ChartNames names = chartNames(a.chart, t);
    const std::string unit = a.volt ? "V" : "mm";
    LineChart location, dispersion;
    location.cls = "chart location";
    dispersion.cls = "chart dispersion";
    location.title = names.location;
    dispersion.title = names.dispersion;
    // By time: each subgroup at its first value's time, in local time; a
    // time that goes back is drawn at the latest before it, so that the line
    // runs forward.
    location.timeX = dispersion.timeX = true;
    // The characters from index 23 of the first point's local time text are shown after UTC in the
    // axis name; with no points the axis name has no offset.
    const std::string offset = a.points.empty() ? "" : sinks::isoLocalTime(a.points.front().start).substr(23);
    location.xName = dispersion.xName = t(Msg::ReportTime) + (offset.empty() ? "" : " (UTC" + offset + ")");
    location.yName = names.locationShort + " (" + unit + ")";
    dispersion.yName = names.dispersionShort + " (" + unit + ")";
    location.points.reserve(a.points.size());
    std::map<std::size_t, double> xOf; // by subgroup index
    // latest keeps the x values from going back: subgroups starting at 10, 12 and 11 s are drawn
    // at 10, 12 and 12.
    double latest = -std::numeric_limits<double>::infinity();
    for (const spc::ChartPoint& p : a.points) {
        const double x = latest = std::max(latest, axisSeconds(p.start));
        // Each subgroup's drawn x is kept by index, so the baseline mark and the violations land
        // on the x of their own point, clamped times included.
        xOf[p.index] = x;
        location.points.emplace_back(x, p.location);
        if (p.dispersion) dispersion.points.emplace_back(x, *p.dispersion);
    }
    // An index with no drawn point falls back to its own start time, which is not clamped.
    const auto xAt = [&xOf](std::size_t index, spc::Time start) {
        const auto i = xOf.find(index);
        return i != xOf.end() ? i->second : axisSeconds(start);
    };
    if (a.limits) {
        location.limits = limitLevels(a.limits->location);
        dispersion.limits = limitLevels(a.limits->dispersion);
    }
    // The end of the baseline is marked on both charts, at the x of the subgroup it names.
    if (a.baselineEnd) {
        const Level end{xAt(a.baselineEnd->index, a.baselineEnd->start), "base", t(Msg::ReportBaselineEnd)};
        location.marks = dispersion.marks = {end};
    }
    // The specification limits are of single values: an individuals chart
    // shows them, a chart of subgroup means does not (its points are not
    // the values the limits judge).
    if (a.chart == spc::ChartKind::IndividualsMovingRange) location.spec = specLevels(a, t.language());
    // Both the violations and the marks are drawn as flagged points, each on the chart of its
    // side.
    for (const auto* list : {&a.violations, &a.marks})
        for (const spc::Violation& v : *list)
            (v.chart == spc::ChartSide::Location ? location : dispersion)
                .violations.emplace_back(xAt(v.index, v.start), v.value);
    out += "<div class=\"charts\">\n" + lineChartSvg(location) + lineChartSvg(dispersion);

    Histogram h;
    h.title = t(Msg::ReportHistogram);
    h.xName = unit;
    h.yName = t(Msg::ReportFrequency);
    h.values = a.valueCounts;
    // The histogram takes the tallied value counts first, then each single value with a count of
    // one.
    for (double v : a.values) h.values.emplace_back(v, 1);
    h.mean = a.capability.mean;
    h.sigma = a.capability.sigmaOverall;
    h.spec = specLevels(a, t.language());
    out += histogramSvg(h);
    // With no values a no-data note follows; otherwise the normal-fit note appears only when an
    // overall sigma exists.
    if (h.values.empty()) out += "<p class=\"note\">" + xmlText(t(Msg::ReportNoData)) + "</p>\n";
    else if (h.sigma)
        out += "<p class=\"note\">" +
               xmlText(shell::fillIn(t(Msg::ReportNormalFit), {text::quantityText(h.mean, Quantity::Mean),
                                                               text::quantityText(*h.sigma, Quantity::Sigma)})) +
               "</p>\n";
    out += "</div>\n";
}

// How many violations each rule found on each chart (of every one, listed
// or not): the rules that found any.
void violationCounts(std::string& out, const spc::ControllerAnalysis& a, const ChartNames& names, const Texts& t)
{
    out += "<table class=\"violation-counts\">\n<caption>" + xmlText(t(Msg::ReportViolationCounts)) +
           "</caption>\n<tr><th>" + xmlText(t(Msg::ReportRule)) + "</th><th>" + xmlText(t(Msg::ReportChart)) +
           "</th><th>" + xmlText(t(Msg::ReportViolationCount)) + "</th></tr>\n";
    // Rows go rule by rule, location before dispersion, and a zero count is skipped; rule 1's
    // count sits at position 0.
    for (int rule = 1; rule <= spc::kRuleCount; ++rule)
        for (const auto side : {spc::ChartSide::Location, spc::ChartSide::Dispersion}) {
            const auto& counts = side == spc::ChartSide::Location ? a.violationCounts.location : a.violationCounts.dispersion;
            const std::uint64_t n = counts[static_cast<std::size_t>(rule - 1)];
            if (n == 0) continue;
            out += "<tr><td>" + std::to_string(rule) + ": " + xmlText(ruleName(rule, t)) + "</td><td>" +
                   xmlText(side == spc::ChartSide::Location ? names.locationShort : names.dispersionShort) +
                   "</td><td class=\"num\">" + std::to_string(n) + "</td></tr>\n";
        }
    out += "</table>\n";
}

void violationList(std::string& out, const spc::ControllerAnalysis& a, const ReportSettings& settings,
                   const Texts& t)
{
    const ChartNames names = chartNames(a.chart, t);
    out += "<h3>" + xmlText(t(Msg::ReportViolations)) + "</h3>\n";
    // Takes the larger of the counted total and the number of listed violations, so a list without
    // counts still shows.
    const std::uint64_t total = std::max<std::uint64_t>(a.violationCounts.total, a.violations.size());
    if (total == 0) {
        out += "<p class=\"note\">" + xmlText(t(Msg::ReportNoViolations)) + "</p>\n";
        return;
    }
    // The count table is written only when counts were kept.
    if (a.violationCounts.total > 0) violationCounts(out, a, names, t);
    out += "<table class=\"violations\">\n<tr><th>" + xmlText(t(Msg::ReportRule)) + "</th><th>" +
           xmlText(t(Msg::ReportChart)) + "</th><th>" + xmlText(t(Msg::ReportSubgroupAxis)) + "</th><th>" +
           xmlText(t(Msg::ReportTime)) + "</th><th>" + xmlText(t(Msg::ReportValue)) + "</th></tr>\n";
    // At most settings.listedViolations rows are written, in the order the analysis holds them.
    const std::size_t listed = std::min(a.violations.size(), settings.listedViolations);
    for (std::size_t i = 0; i < listed; ++i) {
        const spc::Violation& v = a.violations[i];
        out += "<tr><td>" + std::to_string(v.rule) + ": " + xmlText(ruleName(v.rule, t)) + "</td><td>" +
               xmlText(v.chart == spc::ChartSide::Location ? names.locationShort : names.dispersionShort) +
               "</td><td class=\"num\">" + std::to_string(v.index) + "</td><td class=\"time\">" +
               xmlText(sinks::isoLocalTime(v.time)) + "</td><td class=\"num\">" +
               text::quantityText(v.value, Quantity::Plotted) + "</td></tr>\n";
    }
    out += "</table>\n";
    // The rest is summed up in one note: 250 found with 100 listed gives 150 more.
    if (listed < total)
        out += "<p class=\"note\">" +
               xmlText(shell::fillIn(t(Msg::ReportMoreViolations), {std::to_string(total - listed)})) + "</p>\n";
}

} // namespace

std::string ruleList(const spc::RuleSet& rules)
{
    std::string out;
    // Runs of rules collapse: three or more in a row become first-last, and a pair stays two
    // numbers. Rules 1, 3, 5, 6, 7, 8 give 1, 3, 5-8; rules 1 and 2 give 1, 2.
    for (int r = 1; r <= spc::kRuleCount; ++r) {
        if (!rules.has(r)) continue;
        int last = r;
        while (last < spc::kRuleCount && rules.has(last + 1)) ++last;
        if (!out.empty()) out += ", ";
        out += std::to_string(r);
        if (last > r) out += (last == r + 1 ? ", " : "-") + std::to_string(last);
        // Setting r to the run's end makes the loop's increment resume just after the run.
        r = last;
    }
    return out;
}

std::string labelNumber(double v)
{
    // Only finite values of magnitude 1e9 or more take the shortest form; everything else,
    // infinities and NaN included, goes through the mean's formatting.
    return std::isfinite(v) && std::abs(v) >= 1e9 ? text::shortestText(v) : text::quantityText(v, Quantity::Mean);
}

std::vector<Level> specLevels(const spc::ControllerAnalysis& a, shell::Language language)
{
    std::vector<Level> out;
    // No spec gives no levels; otherwise LSL, USL and target follow in that order, each only when
    // set.
    if (!a.options.spec) return out;
    const spc::SpecLimits& s = *a.options.spec;
    if (s.lower) out.push_back({*s.lower, "lsl", "LSL " + labelNumber(*s.lower)});
    if (s.upper) out.push_back({*s.upper, "usl", "USL " + labelNumber(*s.upper)});
    if (s.target)
        out.push_back({*s.target, "target",
                       shell::Catalog::instance().text(Msg::ReportTarget, language) + " " + labelNumber(*s.target)});
    return out;
}

std::vector<Level> limitLevels(const spc::ChartLine& line)
{
    // Always three levels, from top to bottom: UCL, CL, LCL.
    return {{line.upper, "ucl", "UCL " + labelNumber(line.upper)},
            {line.centre, "cl", "CL " + labelNumber(line.centre)},
            {line.lower, "lcl", "LCL " + labelNumber(line.lower)}};
}

std::string controllerSection(const spc::ControllerAnalysis& a, const ReportSettings& settings)
{
    const Texts t(settings.language);
    std::string out = "<section class=\"controller\" data-id=\"" + std::to_string(a.id) + "\">\n<h2>" +
                      xmlText(shell::fillIn(t(Msg::ReportController), {std::to_string(a.id)})) + "</h2>\n";
    // The settings and capability tables sit side by side in two divs inside the tables div; the
    // charts and the violations follow below them.
    out += "<div class=\"tables\">\n<div>\n";
    settingsTable(out, a, t);
    out += "</div>\n<div>\n";
    capabilityTable(out, a, t);
    out += "</div>\n</div>\n";
    charts(out, a, t);
    violationList(out, a, settings, t);
    out += "</section>\n";
    return out;
}

} // namespace tavimo::report
