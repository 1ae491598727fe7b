/*
 * Draws the linearity bias chart as SVG text. A first pass puts every value it will plot into
 * SpanBuilders, so both axes hold all of them. A second pass writes, through one SvgPlot, the
 * axes, the zero level, the fitted line, each bias dot and each mean square, in that order.
 */
#include "report/bias_chart_svg.h"

namespace tavimo::report {

std::string biasChartSvg(const BiasChart& c)
{
    SpanBuilder xs, ys;
    ys.add(c.zero.value);
    for (const auto& r : c.references) {
        xs.add(r.ref);
        ys.add(r.meanBias);
        for (const auto& b : r.biases) ys.add(b.first);
    }
    const Span x = xs.span(0.08);
    // Both ends of the fitted line at the padded x span go into the y span: with intercept 0.1,
    // slope 0.02 and x padded to run from -1 to 11, the y span reaches 0.08 and 0.32.
    ys.add(c.intercept + c.slope * x.lo);
    ys.add(c.intercept + c.slope * x.hi);
    const SvgPlot plot(x, ys.span(0.06));

    std::string out;
    plot.begin(out, c.cls, c.title);
    plot.axes(out, c.xName, c.yName, false);
    plot.levels(out, {c.zero});
    const auto point = [&](double px, double py) {
        return std::make_pair(plot.px(px), plot.py(py));
    };
    // The fitted line over the span of the references.
    const auto [x1, y1] = point(x.lo, c.intercept + c.slope * x.lo);
    const auto [x2, y2] = point(x.hi, c.intercept + c.slope * x.hi);
    // px and py return optionals; one end without a coordinate drops the whole line, just as a
    // missing coordinate drops a dot or a square below.
    if (x1 && y1 && x2 && y2)
        out += "<line class=\"fit\" x1=\"" + SvgPlot::coord(*x1) + "\" y1=\"" + SvgPlot::coord(*y1) + "\" x2=\"" +
               SvgPlot::coord(*x2) + "\" y2=\"" + SvgPlot::coord(*y2) + "\"/>\n";
    for (const auto& r : c.references) {
        for (const auto& b : r.biases) {
            const auto [bx, by] = point(r.ref, b.first);
            if (bx && by)
                out += "<circle class=\"dot\" cx=\"" + SvgPlot::coord(*bx) + "\" cy=\"" + SvgPlot::coord(*by) +
                       "\" r=\"2.2\"/>";
        }
        const auto [mx, my] = point(r.ref, r.meanBias);
        if (mx && my)
            out += "\n<rect class=\"meanbias\" x=\"" + SvgPlot::coord(*mx - 4) + "\" y=\"" + SvgPlot::coord(*my - 4) +
                   "\" width=\"8\" height=\"8\"/>\n";
    }
    SvgPlot::end(out);
    return out;
}

} // namespace tavimo::report
