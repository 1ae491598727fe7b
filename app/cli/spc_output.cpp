/*
 * Turns each controller's spc::ControllerAnalysis into one CommandRecord that holds both a block
 * of text and JSON keys, filled side by side from the same values. reportSpc may first add a note
 * when a controller has no specification limits, then adds one record per controller from
 * controllerRecord. controllerRecord writes the identity, subgroup and baseline figures, the
 * capability indices and the control limits, then calls addCapabilityDetail and addViolationCounts
 * in that order, so the text reads from top to bottom. Violations are either kept in that record
 * (First, Newest) or, when Streamed, sent earlier by the caller through violationRecord. An absent
 * number shows as "-" in the text and as null in the JSON.
 */
#include "cli/spc_output.h"

#include "text/decimal_text.h"
#include "text/json_object.h"
#include "recording/record_format.h"
#include "text/quantity_text.h"

#include <string>

namespace tavimo::cli {

namespace {

using text::Quantity;

// The chart kind's name plus the short labels of its location and dispersion charts, used both as
// JSON "chart" values and in the text.
struct ChartNames {
    const char *kind, *location, *dispersion;
};

ChartNames chartNames(spc::ChartKind k)
{
    switch (k) {
    case spc::ChartKind::MeanRange: return {spc::chartKindName(k), "Xbar", "R"};
    case spc::ChartKind::MeanStdDev: return {spc::chartKindName(k), "Xbar", "S"};
    case spc::ChartKind::IndividualsMovingRange: break;
    }
    return {spc::chartKindName(k), "I", "MR"};
}

std::string numberText(const std::optional<double>& v, Quantity q)
{
    return v ? text::quantityText(*v, q) : std::string("-");
}

void addNumber(sinks::JsonObject& o, const char* key, const std::optional<double>& v)
{
    if (v) o.add(key, *v);
    else o.addNull(key);
}

std::string lineJson(const spc::ChartLine& l)
{
    sinks::JsonObject o;
    o.add("lcl", l.lower).add("centre", l.centre).add("ucl", l.upper);
    return o.text();
}

std::string lineText(const char* name, const spc::ChartLine& l)
{
    return std::string("  ") + name + " chart: LCL " + text::quantityText(l.lower, Quantity::Mean) + "  centre " +
           text::quantityText(l.centre, Quantity::Mean) + "  UCL " + text::quantityText(l.upper, Quantity::Mean);
}

// Gives the enabled rule numbers in ascending order: rules 1, 2 and 5 give "1,2,5". With none
// enabled it gives "none".
std::string rulesText(const spc::RuleSet& rules)
{
    std::string out;
    for (int r = 1; r <= spc::kRuleCount; ++r)
        if (rules.has(r)) out += (out.empty() ? "" : ",") + std::to_string(r);
    return out.empty() ? "none" : out;
}

// The same list as a JSON array, "[1,2,5]" or "[]"; size() > 1 tells whether anything already
// follows the opening bracket.
std::string rulesJson(const spc::RuleSet& rules)
{
    std::string out = "[";
    for (int r = 1; r <= spc::kRuleCount; ++r)
        if (rules.has(r)) out += (out.size() > 1 ? "," : "") + std::to_string(r);
    return out + "]";
}

const char* chartOf(spc::ChartKind kind, spc::ChartSide side)
{
    const ChartNames names = chartNames(kind);
    return side == spc::ChartSide::Location ? names.location : names.dispersion;
}

// Shared by the kept violations and by violationRecord, so both kinds of output carry the same
// keys.
void addViolationKeys(sinks::JsonObject& j, spc::ChartKind kind, const spc::Violation& v)
{
    j.add("rule", v.rule).add("chart", chartOf(kind, v.chart)).add("index", static_cast<std::uint64_t>(v.index));
    j.add("time", sinks::isoLocalTime(v.time)).add("value", v.value);
}

std::string violationText(spc::ChartKind kind, const spc::Violation& v)
{
    return "rule " + std::to_string(v.rule) + "  " + chartOf(kind, v.chart) + "  subgroup " + std::to_string(v.index) +
           "  " + sinks::isoLocalTime(v.time) + "  " + text::quantityText(v.value, Quantity::Plotted);
}

// The counts per rule and chart: text ("rule 1 I 3, rule 4 I 120") and JSON.
void addViolationCounts(CommandRecord& r, std::string& text, spc::ChartKind kind, const spc::ViolationCounts& c)
{
    std::string json = "[", words;
    for (const auto side : {spc::ChartSide::Location, spc::ChartSide::Dispersion})
        for (int rule = 1; rule <= spc::kRuleCount; ++rule) {
            const std::uint64_t n = (side == spc::ChartSide::Location ? c.location : c.dispersion)[rule - 1];
            if (n == 0) continue;
            sinks::JsonObject j;
            j.add("rule", rule).add("chart", chartOf(kind, side)).add("count", n);
            json += (json.size() > 1 ? "," : "") + j.text();
            words += (words.empty() ? "" : ", ") + std::string("rule ") + std::to_string(rule) + " " +
                     chartOf(kind, side) + " " + std::to_string(n);
        }
    // The total is taken from c.total, not summed from the entries written above.
    r.keys().add("violation_count", c.total).addRaw("violation_counts", json + "]");
    text += "  violations " + std::to_string(c.total);
    if (!words.empty()) text += " (" + words + ")";
}

// null when there is no interval, else a two-number array in the shortest text.
std::string intervalJson(const std::optional<spc::Interval>& i)
{
    if (!i) return "null";
    return "[" + text::shortestText(i->lower) + "," + text::shortestText(i->upper) + "]";
}

// Empty when there is no interval, so the index simply appears without bounds.
std::string intervalText(const std::optional<spc::Interval>& i)
{
    if (!i) return {};
    return " (95 % " + text::quantityText(i->lower, Quantity::Index) + " to " +
           text::quantityText(i->upper, Quantity::Index) + ")";
}

// The figures that go with the indices: their bounds, the ppm, whether the
// values look normal (and else the percentile indices), whether the process
// was in control and the subgroups left out of its limits.
void addCapabilityDetail(CommandRecord& r, std::string& text, const spc::ControllerAnalysis& a)
{
    const auto& cap = a.capability;
    auto& k = r.keys();
    k.addRaw("cpk_ci95", intervalJson(cap.cpkInterval)).addRaw("ppk_ci95", intervalJson(cap.ppkInterval));
    addNumber(k, "ppm_expected", cap.ppmExpected);
    addNumber(k, "ppm_expected_within", cap.ppmExpectedWithin);
    addNumber(k, "ppm_observed", cap.ppmObserved);
    addNumber(k, "ad", cap.ad);
    addNumber(k, "ad_p", cap.adP);
    // Counted as normal only when the Anderson-Darling p exists and is at least kNormalityLevel;
    // with no p it is counted as not normal.
    const bool normal = cap.adP && *cap.adP >= spc::kNormalityLevel;
    if (cap.percentile) {
        sinks::JsonObject p;
        p.add("x0_135", cap.percentile->low).add("median", cap.percentile->median).add("x99_865", cap.percentile->high);
        addNumber(p, "pp", cap.percentile->pp);
        addNumber(p, "ppk", cap.percentile->ppk);
        k.addRaw("percentile", p.text());
    } else {
        k.addNull("percentile");
    }
    // Which indices describe the process: the usual ones (normal, or too few
    // values to tell) or the percentile ones.
    if (!a.options.spec) k.addNull("indices");
    else k.add("indices", cap.percentile ? "percentile" : "normal");
    if (a.inControl) k.add("in_control", *a.inControl);
    else k.addNull("in_control");
    // Builds the JSON array and the text list of excluded subgroups in one pass.
    std::string excluded = "[", excludedText;
    for (std::size_t i : a.excluded) {
        excluded += (excluded.size() > 1 ? "," : "") + std::to_string(i);
        excludedText += (excludedText.empty() ? "" : ", ") + std::to_string(i);
    }
    k.addRaw("excluded", excluded + "]");
    k.add("limits_from", a.options.fixed ? "file" : "baseline");

    if (a.options.spec) {
        // The ppm line is written only when there are specification limits and at least one ppm
        // figure.
        if (cap.ppmExpected || cap.ppmObserved)
            text += "  ppm expected " + numberText(cap.ppmExpected, Quantity::Ppm) + " (within " +
                    numberText(cap.ppmExpectedWithin, Quantity::Ppm) + "), observed " +
                    numberText(cap.ppmObserved, Quantity::Ppm) + "\n";
    }
    if (cap.ad) {
        text += "  normality: Anderson-Darling A2 " + text::quantityText(*cap.ad, Quantity::Index) + ", p " +
                text::quantityText(*cap.adP, Quantity::Probability) + ": " +
                (normal ? "normal" : "not normal (p below 0.05)");
        if (a.options.spec)
            text += cap.percentile ? ", the percentile indices apply" : ", the indices above apply";
        text += "\n";
    } else if (cap.values > 0) {
        text += cap.values < spc::kMinNormalityValues
                    ? "  normality: not told below " + std::to_string(spc::kMinNormalityValues) + " values\n"
                    : std::string("  normality: not told: the values have no spread\n");
    }
    if (cap.percentile) {
        const auto& p = *cap.percentile;
        text += "  percentile (ISO 22514-2): X0.135 " + text::quantityText(p.low, Quantity::Mean) + "  median " +
                text::quantityText(p.median, Quantity::Mean) + "  X99.865 " +
                text::quantityText(p.high, Quantity::Mean) + "  pp " + numberText(p.pp, Quantity::Index) + "  ppk " +
                numberText(p.ppk, Quantity::Index) + "\n";
    }
    // The optional is compared with false, so this is true only when control was judged and
    // failed; an unjudged process adds no line.
    if (a.inControl == false)
        text += a.options.fixed ? "  not in control: points break the rules against the saved limits\n"
                                : "  not in control: the baseline itself breaks the rules; the capability describes "
                                  "no stable process\n";
    if (!a.excluded.empty())
        text += "  excluded from the limits (out of control): subgroup" + std::string(a.excluded.size() > 1 ? "s " : " ") +
                excludedText + "\n";
}

CommandRecord controllerRecord(const spc::ControllerAnalysis& a, ViolationListing listing)
{
    const ChartNames names = chartNames(a.chart);
    const auto& cap = a.capability;
    const auto& o = a.options;
    // The mean is reported only when there were values, so an empty controller shows "-" or null
    // instead of a zero.
    const std::optional<double> mean = cap.values > 0 ? std::optional<double>(cap.mean) : std::nullopt;
    // centred picks Cpk or Ppk; otherwise it picks the spread index Cp or Pp, which may itself be
    // absent.
    const auto pick = [](const std::optional<spc::IndexPair>& p, bool centred) -> std::optional<double> {
        if (!p) return std::nullopt;
        return centred ? std::optional<double>(p->centred) : p->spread;
    };
    const std::optional<double> cp = pick(cap.within, false), cpk = pick(cap.within, true),
                                pp = pick(cap.overall, false), ppk = pick(cap.overall, true);
    // With no specification limits all three are absent and are written as null.
    const std::optional<double> lsl = o.spec ? o.spec->lower : std::nullopt;
    const std::optional<double> usl = o.spec ? o.spec->upper : std::nullopt;
    const std::optional<double> target = o.spec ? o.spec->target : std::nullopt;

    CommandRecord r;
    auto& k = r.keys();
    k.add("id", a.id).add("unit", a.volt ? "V" : "mm").add("chart", names.kind);
    // The baseline: the subgroups the limits were frozen from (fewer than
    // asked in a short recording), else the number asked.
    const std::size_t baseline = a.limits ? a.baselineUsed : o.baseline;
    // Both the baseline used and the baseline asked are written, so a shortfall in a short
    // recording can be seen.
    k.add("subgroup_size", o.subgroupSize).add("baseline", static_cast<std::uint64_t>(baseline));
    k.add("baseline_asked", static_cast<std::uint64_t>(o.baseline));
    k.addRaw("rules", rulesJson(o.rules));
    k.add("count", static_cast<std::uint64_t>(cap.values));
    addNumber(k, "mean", mean);
    addNumber(k, "sigma_within", cap.sigmaWithin);
    addNumber(k, "sigma_overall", cap.sigmaOverall);
    addNumber(k, "lsl", lsl);
    addNumber(k, "usl", usl);
    addNumber(k, "target", target);
    addNumber(k, "cp", cp);
    addNumber(k, "cpk", cpk);
    addNumber(k, "pp", pp);
    addNumber(k, "ppk", ppk);
    addNumber(k, "cpm", cap.cpm);
    if (a.limits) {
        k.addRaw("location", lineJson(a.limits->location));
        k.addRaw("dispersion", lineJson(a.limits->dispersion));
    } else {
        k.addNull("location").addNull("dispersion");
    }
    k.add("subgroups", static_cast<std::uint64_t>(a.subgroups)).add("skipped", static_cast<std::uint64_t>(a.skipped));

    k.add("judged", a.judging);
    // For example: "ID2 [mm]: <kind>, subgroups of 5, baseline 20 (25 asked), rules 1,2"; the part
    // in brackets appears only when the two figures differ.
    std::string text = "ID" + std::to_string(a.id) + " [" + (a.volt ? "V" : "mm") + "]: " + names.kind +
                       ", subgroups of " + std::to_string(o.subgroupSize) + ", baseline " + std::to_string(baseline) +
                       (baseline != o.baseline ? " (" + std::to_string(o.baseline) + " asked)" : std::string()) +
                       ", rules " + rulesText(o.rules) + "\n";
    text += "  count " + std::to_string(cap.values) + "  mean " + numberText(mean, Quantity::Mean) +
            "  sigma_within " + numberText(cap.sigmaWithin, Quantity::Sigma) + "  sigma_overall " +
            numberText(cap.sigmaOverall, Quantity::Sigma) + "\n";
    if (o.spec) {
        text += "  LSL " + numberText(lsl, Quantity::Limit) + "  USL " + numberText(usl, Quantity::Limit);
        if (target) text += "  target " + numberText(target, Quantity::Limit);
        // One-sided: Cpk is Cpu (or Cpl), Ppk Ppu (or Ppl).
        const std::string side = lsl && usl ? "k" : usl ? "u" : "l";
        text += "\n  cp " + numberText(cp, Quantity::Index) + "  cp" + side + " " + numberText(cpk, Quantity::Index) +
                intervalText(cap.cpkInterval) + "  pp " + numberText(pp, Quantity::Index) + "  pp" + side + " " +
                numberText(ppk, Quantity::Index) + intervalText(cap.ppkInterval);
        if (target) text += "  cpm " + numberText(cap.cpm, Quantity::Index);
        text += "\n";
    }
    addCapabilityDetail(r, text, a);
    // Control limits exist only with at least 2 subgroups that have a spread; otherwise one
    // explaining line replaces both chart lines.
    if (a.limits) {
        text += lineText(names.location, a.limits->location) + "\n";
        text += lineText(names.dispersion, a.limits->dispersion) + "\n";
        if (!a.judging) text += "  no point judged: the baseline has no spread (all its values are equal)\n";
    } else {
        text += "  no control limits: fewer than 2 subgroups with a spread\n";
    }
    text += "  subgroups " + std::to_string(a.subgroups) + " used, " + std::to_string(a.skipped) +
            " skipped (a tick without a value or with an alarm)\n";
    // Uses the analysis's counts unless their total is below the number of kept violations; then
    // it recounts from the list. For example, a total of 0 with 4 kept violations gives a total of
    // 4.
    const spc::ViolationCounts counts = a.violationCounts.total >= a.violations.size() ? a.violationCounts : [&] {
        spc::ViolationCounts c; // an analysis that only lists them
        for (const auto& v : a.violations) c.add(v);
        return c;
    }();
    addViolationCounts(r, text, a.chart, counts);
    // Streamed output keeps no list in the record; it only notes that the violations were already
    // written.
    if (listing == ViolationListing::Streamed) {
        if (counts.total > 0) text += ", listed as found";
    } else {
        std::string list = "[";
        for (const auto& v : a.violations) {
            sinks::JsonObject j;
            addViolationKeys(j, a.chart, v);
            list += (list.size() > 1 ? "," : "") + j.text();
            text += "\n    " + violationText(a.chart, v);
        }
        k.addRaw("violations", list + "]");
        // more is true when the total is above the number kept. For example, a total of 120 with
        // 100 kept adds "... 20 more not listed" for First, or the note about earlier ones for
        // Newest.
        const bool more = counts.total > a.violations.size();
        k.add("violations_more", more);
        if (more)
            text += "\n    ... " + std::to_string(counts.total - a.violations.size()) +
                    (listing == ViolationListing::First ? " more not listed (--violations all lists every one)"
                                                        : " earlier ones not listed");
    }
    r.text = text;
    return r;
}

} // namespace

// One record per violation, for Streamed listing: the controller id and then the same keys and
// text as a kept violation.
CommandRecord violationRecord(int id, spc::ChartKind chart, const spc::Violation& v)
{
    CommandRecord r;
    r.keys().add("id", id);
    addViolationKeys(r.keys(), chart, v);
    r.text = "ID" + std::to_string(id) + "  " + violationText(chart, v);
    return r;
}

// The note about missing specification limits is written once, before every controller record,
// when any controller lacks them.
void reportSpc(CommandOutput& out, const spc::SpcAnalysis& analysis, ViolationListing listing)
{
    bool unjudged = false;
    for (const auto& a : analysis.controllers) unjudged = unjudged || !a.options.spec;
    if (unjudged) {
        CommandRecord note;
        note.text = "no capability indices (cp, cpk, pp, ppk): no specification limits; a recording holds no "
                    "judgement limits: give --lsl and --usl (or one of them: one-sided)";
        out.record(note);
    }
    for (const auto& a : analysis.controllers) out.record(controllerRecord(a, listing));
}

} // namespace tavimo::cli
