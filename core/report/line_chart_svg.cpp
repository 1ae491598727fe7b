/*
 * Draws a data series as an SVG line chart. The x span comes from the points' x values; the y span
 * comes from the points, the control limits and the specification limits that fit. Then come the
 * axes (with time ticks when x is time), horizontal limit lines, vertical marks, the thinned
 * polyline, optional dots and one path of rule-violation marks, in that order.
 */
#include "report/line_chart_svg.h"

#include "report/time_ticks.h"

#include <algorithm>
#include <cmath>

namespace tavimo::report {

namespace {

// Compared with the count of all given points before filtering and thinning, so 151 points get no
// dots even when fewer are kept.
constexpr std::size_t kDotsUpTo = 150; // points drawn as dots as well as a line
// A specification limit widens the span only while the span stays within
// this many times the one of the data and control limits.
constexpr double kSpecStretch = 4;

Span chartSpan(const LineChart& c)
{
    SpanBuilder base;
    for (const auto& p : c.points) base.add(p.second);
    for (const Level& l : c.limits) base.add(l.value);
    // With no points and no limits, the builder's default span is used unpadded.
    if (base.empty()) return base.span();
    const Span b = base.span(0);
    const double width = b.hi / 2 - b.lo / 2;
    SpanBuilder all = base;
    for (const Level& l : c.spec) {
        SpanBuilder with = all;
        with.add(l.value);
        const Span w = with.span(0);
        // Each limit is tried against the span already widened by earlier ones; with zero width
        // every limit is kept.
        if (width == 0 || (w.hi / 2 - w.lo / 2) <= width * kSpecStretch) all = with;
    }
    return all.span(0.06);
}

} // namespace

std::vector<std::pair<double, double>> thinned(const std::vector<std::pair<double, double>>& points,
                                                const SvgPlot& plot)
{
    const auto columns = static_cast<std::size_t>(SvgPlot::kRight - SvgPlot::kLeft);
    std::vector<std::pair<double, double>> kept;
    std::vector<std::pair<double, double>> finite;
    finite.reserve(points.size());
    for (const auto& p : points)
        if (std::isfinite(p.first) && std::isfinite(p.second)) finite.push_back(p);
    // Up to two points per pixel column are returned as they are; only longer series are thinned.
    if (finite.size() <= 2 * columns) return finite;
    std::size_t i = 0;
    while (i < finite.size()) {
        const long column = std::lround(*plot.px(finite[i].first));
        std::size_t lo = i, hi = i, j = i;
        // A run of consecutive points rounding to the same pixel column keeps only its lowest and
        // highest; for y values 3, 1, 4, 1, 5 that is the first 1 and the 5.
        for (; j < finite.size() && std::lround(*plot.px(finite[j].first)) == column; ++j) {
            if (finite[j].second < finite[lo].second) lo = j;
            if (finite[j].second > finite[hi].second) hi = j;
        }
        // The two are kept in their original order; a run whose lowest and highest are the same
        // point keeps just that one.
        kept.push_back(finite[std::min(lo, hi)]);
        if (lo != hi) kept.push_back(finite[std::max(lo, hi)]);
        i = j;
    }
    return kept;
}

std::string lineChartSvg(const LineChart& c)
{
    SpanBuilder xs;
    for (const auto& p : c.points) xs.add(p.first);
    Span x = xs.span(0);
    // A single point at x = 5 gets the span 4.5 to 5.5, so the x axis never has zero width; no
    // points give 0 to 1.
    if (xs.empty()) x = {0, 1};
    else if (x.hi - x.lo < 1) x = {x.lo - 0.5, x.hi + 0.5};
    const SvgPlot plot(x, chartSpan(c));

    std::string out;
    plot.begin(out, c.cls, c.title);
    const std::vector<Tick> times = c.timeX ? timeTicks(x) : std::vector<Tick>{};
    plot.axes(out, c.xName, c.yName, !c.timeX, c.timeX ? &times : nullptr);
    std::vector<Level> levels = c.limits;
    levels.insert(levels.end(), c.spec.begin(), c.spec.end());
    plot.levels(out, levels);
    plot.verticalLevels(out, c.marks);

    const auto line = thinned(c.points, plot);
    if (!line.empty()) {
        out += "<polyline class=\"series\" points=\"";
        for (const auto& p : line) {
            out += SvgPlot::coord(*plot.px(p.first));
            out += ',';
            out += SvgPlot::coord(*plot.py(p.second));
            out += ' ';
        }
        // Replaces the trailing space with the closing quote of the points attribute.
        out.back() = '"';
        out += "/>\n";
        if (c.points.size() <= kDotsUpTo) {
            for (const auto& p : line)
                out += "<circle class=\"dot\" cx=\"" + SvgPlot::coord(*plot.px(p.first)) + "\" cy=\"" +
                       SvgPlot::coord(*plot.py(p.second)) + "\" r=\"2\"/>";
            out += '\n';
        }
    }
    // One round red dot per subgroup that breaks a rule (the list names each
    // rule): every one drawn, in one path so that many stay small.
    std::vector<std::pair<double, double>> marks;
    for (const auto& v : c.violations)
        if (std::isfinite(v.first) && std::isfinite(v.second)) marks.push_back(v);
    // Sorting and removing duplicates draws a point that breaks several rules only once.
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    if (!marks.empty()) {
        out += "<path class=\"vm\" d=\"";
        for (const auto& m : marks)
            out += "M" + SvgPlot::coord(*plot.px(m.first)) + " " + SvgPlot::coord(*plot.py(m.second)) + "h0";
        out += "\"/>\n";
    }
    SvgPlot::end(out);
    return out;
}

} // namespace tavimo::report
