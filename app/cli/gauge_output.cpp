/*
 * Builds one CommandRecord per gauge study, filling the JSON keys and the text lines from the same
 * result. The JSON side takes raw numbers, writing null where a figure is absent. The text side
 * takes the formatted strings from type1Figures or linearityFigures. Both judge p against 0.05,
 * and both treat capability as unknown when the readings have no spread.
 */
#include "cli/gauge_output.h"

#include "gauge/gauge_figures.h"
#include "text/json_object.h"

namespace tavimo::cli {

namespace {

void addNumber(sinks::JsonObject& o, const char* key, const std::optional<double>& v)
{
    // An absent value is written as null rather than left out, so every record carries the same
    // keys.
    if (v) o.add(key, *v);
    else o.addNull(key);
}

std::string filesJson(const std::vector<std::string>& files)
{
    std::string out = "[";
    // A size above 1 means an entry already follows "[", so a comma goes before every file but the
    // first: ["a.csv","b.csv"].
    for (const auto& f : files) out += (out.size() > 1 ? "," : "") + sinks::jsonString(f);
    return out + "]";
}

std::string joined(const std::vector<std::string>& files)
{
    std::string out;
    // Gives "a.csv, b.csv", or an empty string for no files.
    for (const auto& f : files) out += (out.empty() ? "" : ", ") + f;
    return out;
}

// "t 5.657  p 0.0048 (significant at 5 %)", or why there is no test.
std::string testText(const gauge::TestFigures& f, const std::optional<double>& t, const std::optional<double>& p)
{
    // A missing t or p means the readings had no spread, so no test could be made.
    if (!t || !p) return "t -  p - (no spread: no test)";
    // A p of exactly 0.05 counts as not significant.
    return "t " + f.t + "  p " + f.p + (*p < 0.05 ? " (significant at 5 %)" : " (not significant at 5 %)");
}

std::string head(int id, bool volt)
{
    return "ID" + std::to_string(id) + " [" + (volt ? "V" : "mm") + "]: ";
}

} // namespace

CommandRecord type1Record(const gauge::Type1Study& s)
{
    const gauge::Type1Result& g = s.result;
    CommandRecord r;
    auto& k = r.keys();
    k.addRaw("files", filesJson(s.files));
    k.add("id", s.id).add("unit", s.volt ? "V" : "mm").add("ref", s.ref).add("tol", s.tol);
    k.add("n", static_cast<std::uint64_t>(g.n)).add("mean", g.mean).add("sigma", g.sigma).add("bias", g.bias);
    addNumber(k, "t", g.t);
    addNumber(k, "bias_p", g.p);
    addNumber(k, "cg", g.cg);
    addNumber(k, "cgk", g.cgk);
    // Empty capability becomes null, matching the text's "not judged" case below.
    if (g.capable) k.add("capable", *g.capable);
    else k.addNull("capable");

    const gauge::Type1Figures f = gauge::type1Figures(s);
    std::string text = head(s.id, s.volt) + "type 1 study of " + joined(s.files) + ", reference " + f.ref +
                       ", tolerance " + f.tol + "\n";
    text += "  n " + f.n + "  mean " + f.mean + "  sigma " + f.sigma + "  bias " + f.bias + "\n";
    text += "  bias " + testText(f.test, g.t, g.p) + "\n";
    text += "  Cg " + f.cg + "  Cgk " + f.cgk + ": ";
    // Three cases: no judgement without spread, capable when both indices reach 1.33, otherwise
    // not capable.
    if (!g.capable) text += "not judged: the readings have no spread (the resolution is too coarse)";
    else if (*g.capable) text += "capable (Cg and Cgk at least 1.33)";
    else text += "not capable (Cg or Cgk below 1.33)";
    r.text = text;
    return r;
}

CommandRecord linearityRecord(const gauge::LinearityStudy& s)
{
    const gauge::LinearityResult& g = s.result;
    CommandRecord r;
    auto& k = r.keys();
    k.add("id", s.id).add("unit", s.volt ? "V" : "mm").add("n", static_cast<std::uint64_t>(g.n));
    std::string text = head(s.id, s.volt) + "linearity and bias study, " + std::to_string(g.references.size()) +
                       " references, " + std::to_string(g.n) + " readings\n";
    const gauge::LinearityFigures f = gauge::linearityFigures(s);
    std::string refs = "[";
    for (std::size_t i = 0; i < g.references.size(); ++i) {
        const gauge::ReferenceBias& b = g.references[i];
        // Without a matching source the files are empty, giving [] in JSON and "()" in the text.
        const std::vector<std::string> files = i < s.sources.size() ? s.sources[i].files : std::vector<std::string>{};
        sinks::JsonObject j;
        j.add("ref", b.ref).addRaw("files", filesJson(files)).add("n", static_cast<std::uint64_t>(b.n));
        j.add("bias", b.bias).add("sigma", b.sigma);
        addNumber(j, "t", b.t);
        addNumber(j, "p", b.p);
        refs += (refs.size() > 1 ? "," : "") + j.text();
        // The formatted figures of the same reference index as the result's bias.
        const gauge::ReferenceFigures& rf = f.references[i];
        text += "  reference " + rf.ref + " (" + joined(files) + "): n " + rf.n + "  bias " + rf.bias + "  sigma " +
                rf.sigma + "  " + testText(rf.test, b.t, b.p) + "\n";
    }
    k.addRaw("references", refs + "]");
    k.add("slope", g.slope.value);
    addNumber(k, "slope_t", g.slope.t);
    addNumber(k, "slope_p", g.slope.p);
    k.add("intercept", g.intercept.value);
    addNumber(k, "intercept_t", g.intercept.t);
    addNumber(k, "intercept_p", g.intercept.p);
    addNumber(k, "r2", g.r2);
    k.add("s", g.s);
    addNumber(k, "pv", s.pv);
    addNumber(k, "linearity", g.linearity);
    addNumber(k, "percent_linearity", g.percentLinearity);

    text += "  slope " + f.slope.value + "  " + testText(f.slope.test, g.slope.t, g.slope.p) + "\n";
    text += "  intercept " + f.intercept.value + "  " +
            testText(f.intercept.test, g.intercept.t, g.intercept.p) + "\n";
    text += "  r2 " + f.r2 + "  s " + f.s;
    // The text shows linearity only with a PV; the JSON keys pv, linearity and percent_linearity
    // are always written, as null when absent.
    if (s.pv) text += "\n  linearity " + f.linearity + " (PV " + f.pv + ")  %linearity " + f.percentLinearity;
    r.text = text;
    return r;
}

} // namespace tavimo::cli
