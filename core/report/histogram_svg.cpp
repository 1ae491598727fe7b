/*
 * Sorts tallied values into equal-width bins and draws them as an SVG histogram. binValues picks
 * the bin count and span. histogramSvg widens the x span for specification limits that fit, scales
 * a normal curve to the bar counts, then emits bars, curve and limit lines through one SvgPlot, in
 * that order.
 */
#include "report/histogram_svg.h"

#include <algorithm>
#include <cmath>

namespace tavimo::report {

namespace {

// A specification limit is kept on the x axis only while the span with it stays within this many
// times the bins' own span.
constexpr double kSpecStretch = 4; // as on the control charts
// The curve is sampled at kCurvePoints + 1 evenly spaced points across the x span.
constexpr int kCurvePoints = 120;

} // namespace

Bins binValues(const std::vector<spc::ValueCount>& values)
{
    Bins b;
    SpanBuilder s;
    // Only finite values add to n, so infinities and NaN neither choose the bin count nor fill a
    // bin.
    std::uint64_t n = 0;
    for (const auto& [v, count] : values) {
        s.add(v);
        if (std::isfinite(v)) n += count;
    }
    if (n == 0) return b;
    b.span = s.span(0);
    // For n = 1000 this is 2 x 10 = 20 bins; n = 10 gives 4.3, rounded to 4 and raised to 5; n =
    // 100000 gives 93, cut to 60.
    const auto k = static_cast<std::size_t>(std::clamp(std::lround(2 * std::cbrt(static_cast<double>(n))), 5L, 60L));
    b.counts.assign(k, 0);
    // Halving both ends before subtracting keeps the width finite even for huge finite values of
    // opposite sign.
    const double half = (b.span.hi / 2 - b.span.lo / 2) / static_cast<double>(k); // half a bin's width
    for (const auto& [v, count] : values) {
        if (!std::isfinite(v)) continue;
        // at is (v - lo) over the full bin width, computed in halves for the same reason; the
        // clamp puts the highest value, which lands exactly at k, into the last bin.
        const double at = (v / 2 - b.span.lo / 2) / half;
        const auto i = static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(k - 1)));
        b.counts[i] += count;
    }
    return b;
}

std::string histogramSvg(const Histogram& h)
{
    const Bins bins = binValues(h.values);
    const std::size_t k = bins.counts.size();
    // x: the bins, and the limits unless they would squeeze the bars.
    Span x = bins.span;
    if (k > 0) {
        const double width = x.hi / 2 - x.lo / 2;
        SpanBuilder all;
        all.add(x.lo);
        all.add(x.hi);
        for (const Level& l : h.spec) {
            SpanBuilder with = all;
            with.add(l.value);
            const Span w = with.span(0);
            // Each limit is tried against the span already widened by earlier ones, so a limit
            // kept early can let a later one in; with zero width every limit is kept.
            if (width == 0 || (w.hi / 2 - w.lo / 2) <= width * kSpecStretch) all = with;
        }
        x = all.span(0.04);
    }
    // The curve: count x bin width x normal density.
    std::vector<std::pair<double, double>> curve;
    if (k > 0 && h.sigma && *h.sigma > 0 && std::isfinite(*h.sigma) && std::isfinite(h.mean)) {
        std::size_t n = 0;
        for (std::size_t c : bins.counts) n += c;
        const double binWidth = 2 * ((bins.span.hi / 2 - bins.span.lo / 2) / static_cast<double>(k)); // may be inf: no curve then
        // The height of the curve at the mean, the expected count of a bin centred there: n times
        // bin width times the normal density's maximum.
        const double peak = static_cast<double>(n) * binWidth / (*h.sigma * std::sqrt(2 * M_PI));
        for (int i = 0; i <= kCurvePoints; ++i) {
            const double f = static_cast<double>(i) / kCurvePoints;
            const double v = valueAt(x, f);
            const double z = (v / 2 - h.mean / 2) / (*h.sigma / 2);
            const double y = peak * std::exp(-z * z / 2);
            // One non-finite point drops the whole curve rather than leave a gap in it.
            if (!std::isfinite(v) || !std::isfinite(y)) {
                curve.clear();
                break;
            }
            curve.emplace_back(v, y);
        }
    }
    // Starting at 1 gives a chart with no counts a positive y span; the 8% added is headroom above
    // the tallest bar or curve point.
    double top = 1;
    for (std::size_t c : bins.counts) top = std::max(top, static_cast<double>(c));
    for (const auto& p : curve) top = std::max(top, p.second);
    const SvgPlot plot(x, {0, top * 1.08});

    std::string out;
    plot.begin(out, "histogram", h.title);
    plot.axes(out, h.xName, h.yName, false);
    for (std::size_t i = 0; i < k; ++i) {
        if (bins.counts[i] == 0) continue;
        const double f0 = static_cast<double>(i) / static_cast<double>(k);
        const double f1 = static_cast<double>(i + 1) / static_cast<double>(k);
        const double from = valueAt(bins.span, f0), to = valueAt(bins.span, f1);
        const auto l = plot.px(from), r = plot.px(to);
        if (!l || !r) continue;
        const double left = *l, right = *r, y = *plot.py(static_cast<double>(bins.counts[i]));
        // Bars are at least half a pixel wide so that a very narrow bin still shows.
        out += "<rect class=\"bar\" x=\"" + SvgPlot::coord(left) + "\" y=\"" + SvgPlot::coord(y) + "\" width=\"" +
               SvgPlot::coord(std::max(right - left, 0.5)) + "\" height=\"" +
               SvgPlot::coord(SvgPlot::kBottom - y) + "\"/>";
    }
    out += '\n';
    if (!curve.empty()) {
        out += "<polyline class=\"normal\" points=\"";
        for (const auto& p : curve)
            out += SvgPlot::coord(*plot.px(p.first)) + "," + SvgPlot::coord(*plot.py(p.second)) + " ";
        out.back() = '"';
        out += "/>\n";
    }
    plot.verticalLevels(out, h.spec);
    SvgPlot::end(out);
    return out;
}

} // namespace tavimo::report
