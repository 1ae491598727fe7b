/*
 * Builds the two gauge study reports as whole HTML pages: a type 1 study and a linearity study.
 * Each page opens with the title and header table, then lists the source files. One controller
 * section follows, holding a settings or references table, a results table, a formula note and a
 * chart. The page ends with the sign-off block and the page end. Figures go through quantityText,
 * and a figure that is absent becomes an empty cell.
 */
#include "report/gauge_report.h"

#include "report/bias_chart_svg.h"
#include "report/controller_section.h"
#include "report/line_chart_svg.h"
#include "report/report_header.h"
#include "report/report_page.h"
#include "report/xml_text.h"
#include "catalog/catalog.h"
#include "catalog/fill_in.h"
#include "text/quantity_text.h"

namespace tavimo::report {

namespace {

using shell::Msg;
using text::Quantity;

// Binds the report language to catalog lookups, so that t(Msg::X) gives that message's text.
struct Texts {
    shell::Language language;
    std::string operator()(Msg id) const { return shell::Catalog::instance().text(id, language); }
};

std::string figure(const std::optional<double>& v, Quantity q)
{
    return v ? text::quantityText(*v, q) : std::string();
}

std::string unitOf(bool volt)
{
    return volt ? "V" : "mm";
}

// Opens the section with the same class, data-id and heading markup that an SPC controller section
// uses.
std::string sectionStart(int id, const Texts& t)
{
    return "<section class=\"controller\" data-id=\"" + std::to_string(id) + "\">\n<h2>" +
           xmlText(shell::fillIn(t(Msg::ReportController), {std::to_string(id)})) + "</h2>\n";
}

// The document's start: the user's title (else the study's) and the fields
// given below it.
std::string start(Msg title, const ReportSettings& settings, const Texts& t)
{
    return pageStart(settings.header.title.value_or(t(title)), settings.language, settings.version) +
           headerTable(settings.header, settings.language);
}

// The sign-off block, then the generator line.
std::string end(const ReportSettings& settings)
{
    return signOffBlock(settings.header, settings.language) + pageEnd(settings.language, settings.version);
}

std::string note(const std::string& text)
{
    return "<p class=\"note\">" + xmlText(text) + "</p>\n";
}

// "significant" or not at the 5 % level; empty without a test.
std::string significance(const std::optional<double>& p, const Texts& t)
{
    // No p-value gives empty text; p below 0.05 reads significant, so p = 0.05 itself does not.
    if (!p) return {};
    return t(*p < 0.05 ? Msg::GaugeSignificant : Msg::GaugeNotSignificant);
}

std::string verdict(const gauge::Type1Result& r, const Texts& t)
{
    // An unset capable value gives the no-spread text; otherwise it picks capable or not capable.
    if (!r.capable) return t(Msg::GaugeNoSpread);
    return t(*r.capable ? Msg::GaugeCapable : Msg::GaugeNotCapable);
}

std::string runChart(const gauge::Type1Study& r, const Texts& t)
{
    LineChart c;
    c.cls = "chart run";
    c.title = t(Msg::GaugeRunChart);
    c.xName = t(Msg::GaugeReadingAxis);
    c.yName = t(Msg::ReportValue) + " (" + unitOf(r.volt) + ")";
    // Readings are placed at 1-based positions: index 0 is drawn at x = 1.
    for (const spc::ChartPoint& p : r.readings) c.points.emplace_back(static_cast<double>(p.index + 1), p.location);
    // The reference lines lie 10 % of the tolerance either side: ref 10 with tol 0.2 gives 9.98
    // and 10.02, drawn with the spec and target line classes.
    const double band = 0.1 * r.tol;
    c.limits = {{r.ref + band, "usl", shell::fillIn(t(Msg::GaugeRefPlus), {labelNumber(r.ref + band)})},
                {r.ref, "target", shell::fillIn(t(Msg::GaugeRefLine), {labelNumber(r.ref)})},
                {r.ref - band, "lsl", shell::fillIn(t(Msg::GaugeRefMinus), {labelNumber(r.ref - band)})}};
    // The mean line is drawn only when there was at least one reading.
    if (r.result.n > 0)
        c.limits.push_back({r.result.mean, "cl", shell::fillIn(t(Msg::GaugeMeanLine), {labelNumber(r.result.mean)})});
    return lineChartSvg(c);
}

} // namespace

std::string type1ReportHtml(const gauge::Type1Study& r, const ReportSettings& settings)
{
    const Texts t{settings.language};
    const gauge::Type1Result& g = r.result;
    std::string out = start(Msg::GaugeType1Title, settings, t);
    // Next come the sources, then the settings and results tables side by side, the formula note
    // and the run chart, all inside one section.
    out += sourceTable(r.files, r.first, r.last, settings.language);
    out += sectionStart(r.id, t);
    out += "<div class=\"tables\">\n<div>\n<h3>" + xmlText(t(Msg::ReportSettings)) + "</h3>\n<table class=\"settings\">\n";
    row(out, "ref", t(Msg::GaugeReference), text::quantityText(r.ref, Quantity::Limit), true);
    row(out, "tol", t(Msg::GaugeTolerance), text::quantityText(r.tol, Quantity::Limit), true);
    row(out, "unit", t(Msg::ReportUnit), unitOf(r.volt), false);
    out += "</table>\n</div>\n<div>\n<h3>" + xmlText(t(Msg::GaugeResults)) + "</h3>\n<table class=\"capability\">\n";
    row(out, "n", t(Msg::GaugeReadings), std::to_string(g.n), true);
    row(out, "mean", t(Msg::ReportMean), text::quantityText(g.mean, Quantity::Mean), true);
    row(out, "sigma", t(Msg::GaugeSigma), text::quantityText(g.sigma, Quantity::Sigma), true);
    row(out, "bias", t(Msg::GaugeBias), text::quantityText(g.bias, Quantity::Mean), true);
    row(out, "t", t(Msg::GaugeBiasT), figure(g.t, Quantity::Statistic), true);
    row(out, "bias_p", t(Msg::GaugeBiasP), figure(g.p, Quantity::Probability), true);
    // The significance cell is worked out from the same p-value as the row above it.
    row(out, "significance", t(Msg::GaugeBiasAtFivePercent), significance(g.p, t), false);
    row(out, "cg", "Cg", figure(g.cg, Quantity::Index), true);
    row(out, "cgk", "Cgk", figure(g.cgk, Quantity::Index), true);
    row(out, "verdict", t(Msg::GaugeVerdict), verdict(g, t), false);
    out += "</table>\n</div>\n</div>\n";
    out += note(t(Msg::GaugeType1Formula));
    out += "<div class=\"charts\">\n" + runChart(r, t) + "</div>\n";
    out += "</section>\n";
    out += end(settings);
    return out;
}

std::string linearityReportHtml(const gauge::LinearityStudy& r, const ReportSettings& settings)
{
    const Texts t{settings.language};
    const gauge::LinearityResult& g = r.result;
    const std::string unit = unitOf(r.volt);
    std::vector<std::string> files;
    // The files of every source are joined in order for the page's source table.
    for (const auto& ref : r.sources) files.insert(files.end(), ref.files.begin(), ref.files.end());
    std::string out = start(Msg::GaugeLinearityTitle, settings, t);
    out += sourceTable(files, r.first, r.last, settings.language);
    out += sectionStart(r.id, t);

    out += "<h3>" + xmlText(t(Msg::GaugeReferences)) + "</h3>\n<table class=\"references\">\n<tr><th>" +
           xmlText(t(Msg::GaugeReference)) + "</th><th>" + xmlText(t(Msg::GaugeFile)) + "</th><th>" +
           xmlText(t(Msg::GaugeReadings)) + "</th><th>" + xmlText(t(Msg::GaugeMeanBias)) + "</th><th>s</th><th>t</th><th>p</th></tr>\n";
    for (std::size_t i = 0; i < g.references.size(); ++i) {
        const gauge::ReferenceBias& b = g.references[i];
        std::string names;
        // The rows follow the result's references; a reference with no source at the same index
        // gets an empty files cell.
        if (i < r.sources.size())
            for (const auto& f : r.sources[i].files) names += "<div>" + xmlText(f) + "</div>";
        // Each numeric cell is escaped and tagged with its key: ref, n, bias, sigma, t or p.
        const auto cell = [](const char* key, const std::string& text) {
            return std::string("<td class=\"num\" data-key=\"") + key + "\">" + xmlText(text) + "</td>";
        };
        out += "<tr data-ref=\"" + std::to_string(i) + "\">" + cell("ref", text::quantityText(b.ref, Quantity::Limit)) +
               "<td class=\"files\">" + names + "</td>" + cell("n", std::to_string(b.n)) +
               cell("bias", text::quantityText(b.bias, Quantity::Mean)) +
               cell("sigma", text::quantityText(b.sigma, Quantity::Sigma)) + cell("t", figure(b.t, Quantity::Statistic)) +
               cell("p", figure(b.p, Quantity::Probability)) + "</tr>\n";
    }
    out += "</table>\n";

    out += "<div class=\"tables\">\n<div>\n<h3>" + xmlText(t(Msg::GaugeRegression)) +
           "</h3>\n<table class=\"regression\">\n<tr><th>" + xmlText(t(Msg::GaugeCoefficient)) + "</th><th>" + xmlText(t(Msg::ReportValue)) + "</th><th>t</th><th>p</th></tr>\n";
    // Writes the slope and intercept rows, with keys such as slope, slope_t and slope_p.
    const auto coefficient = [&](const char* key, Msg name, const gauge::Coefficient& c) {
        const std::string k(key);
        out += "<tr><th>" + xmlText(t(name)) + "</th><td class=\"num\" data-key=\"" + k + "\">" +
               text::quantityText(c.value, Quantity::Mean) + "</td><td class=\"num\" data-key=\"" + k + "_t\">" +
               figure(c.t, Quantity::Statistic) + "</td><td class=\"num\" data-key=\"" + k + "_p\">" +
               figure(c.p, Quantity::Probability) + "</td></tr>\n";
    };
    coefficient("slope", Msg::GaugeSlope, g.slope);
    coefficient("intercept", Msg::GaugeIntercept, g.intercept);
    out += "</table>\n</div>\n<div>\n<h3>" + xmlText(t(Msg::GaugeResults)) + "</h3>\n<table class=\"capability\">\n";
    row(out, "readings", t(Msg::GaugeReadings), std::to_string(g.n), true);
    row(out, "r2", "R\u00B2", figure(g.r2, Quantity::Statistic), true);
    row(out, "s", t(Msg::GaugeResidualSigma), text::quantityText(g.s, Quantity::Sigma), true);
    row(out, "pv", t(Msg::GaugeProcessVariation), figure(r.pv, Quantity::Limit), true);
    row(out, "linearity", t(Msg::GaugeLinearity), figure(g.linearity, Quantity::Mean), true);
    row(out, "percent_linearity", t(Msg::GaugePercentLinearity), figure(g.percentLinearity, Quantity::Statistic), true);
    out += "</table>\n</div>\n</div>\n";
    out += note(t(Msg::GaugeLinearityFormula));

    BiasChart c;
    c.cls = "chart bias";
    c.title = t(Msg::GaugeBiasChart);
    c.xName = t(Msg::GaugeReference) + " (" + unit + ")";
    c.yName = t(Msg::GaugeBias) + " (" + unit + ")";
    // Each reference's dots come from its source's bias tally; a reference beyond the last source
    // gets none.
    for (std::size_t i = 0; i < g.references.size(); ++i)
        c.references.push_back({g.references[i].ref, g.references[i].bias,
                                i < r.sources.size() ? r.sources[i].biases : std::vector<spc::ValueCount>{}});
    c.intercept = g.intercept.value;
    c.slope = g.slope.value;
    // Zero bias is drawn as a level labelled 0, with the target line's class.
    c.zero = {0, "target", "0"};
    out += "<div class=\"charts\">\n" + biasChartSvg(c) + note(t(Msg::GaugeBiasChartNote)) + "</div>\n";
    out += "</section>\n";
    out += end(settings);
    return out;
}

} // namespace tavimo::report
