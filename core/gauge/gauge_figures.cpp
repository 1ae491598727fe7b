/*
 * Turns gauge study results into display strings, each figure formatted with the Quantity that
 * fixes its decimals. The optional figures (t, p, r2, linearity) become kNoFigure when absent. The
 * test() and coefficient() helpers give type 1 and linearity results the same t and p formatting.
 */
#include "gauge/gauge_figures.h"

#include "text/quantity_text.h"

namespace tavimo::gauge {

namespace {

using text::Quantity;

std::string figure(double v, Quantity q)
{
    return text::quantityText(v, q);
}

std::string figure(const std::optional<double>& v, Quantity q)
{
    // An absent value becomes kNoFigure, e.g. a reference with no spread gets "-" for both its t
    // and its p.
    return v ? text::quantityText(*v, q) : std::string(kNoFigure);
}

TestFigures test(const std::optional<double>& t, const std::optional<double>& p)
{
    return {figure(t, Quantity::Statistic), figure(p, Quantity::Probability)};
}

CoefficientFigures coefficient(const Coefficient& c)
{
    return {figure(c.value, Quantity::Mean), test(c.t, c.p)};
}

} // namespace

Type1Figures type1Figures(const Type1Study& s)
{
    const Type1Result& g = s.result;
    Type1Figures f;
    f.ref = figure(s.ref, Quantity::Limit);
    f.tol = figure(s.tol, Quantity::Limit);
    // Reading counts are plain integers, not quantities, so they skip quantityText.
    f.n = std::to_string(g.n);
    f.mean = figure(g.mean, Quantity::Mean);
    f.sigma = figure(g.sigma, Quantity::Sigma);
    f.bias = figure(g.bias, Quantity::Mean);
    f.test = test(g.t, g.p);
    f.cg = figure(g.cg, Quantity::Index);
    f.cgk = figure(g.cgk, Quantity::Index);
    return f;
}

LinearityFigures linearityFigures(const LinearityStudy& s)
{
    const LinearityResult& g = s.result;
    LinearityFigures f;
    for (const ReferenceBias& b : g.references)
        f.references.push_back({figure(b.ref, Quantity::Limit), std::to_string(b.n), figure(b.bias, Quantity::Mean),
                                figure(b.sigma, Quantity::Sigma), test(b.t, b.p)});
    f.n = std::to_string(g.n);
    f.slope = coefficient(g.slope);
    f.intercept = coefficient(g.intercept);
    f.r2 = figure(g.r2, Quantity::Statistic);
    f.s = figure(g.s, Quantity::Sigma);
    // pv is optional in the study, so without a process variation this and both linearity figures
    // read "-".
    f.pv = figure(s.pv, Quantity::Limit);
    f.linearity = figure(g.linearity, Quantity::Mean);
    f.percentLinearity = figure(g.percentLinearity, Quantity::Statistic);
    return f;
}

} // namespace tavimo::gauge
