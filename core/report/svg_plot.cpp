/*
 * Draws the report's SVG plots. SpanBuilder gathers the finite values of a series into a Span, and
 * SvgPlot maps values in its x and y spans to pixels inside the frame kLeft..kRight by
 * kTop..kBottom; roundTicks picks the axis ticks. A plot is written by calling begin, then axes,
 * then levels or verticalLevels and the caller's own marks, then end, all appending to one string.
 * Differences of span ends are taken as halves so that no width can overflow.
 */
#include "report/svg_plot.h"

#include "report/xml_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tavimo::report {

namespace {

constexpr double kLabelRow = 12;     // px between two label baselines
constexpr double kCharWidth = 6.2;   // px per character at the label size

// Keeps a widened end finite when a value near ±DBL_MAX is pushed past it.
double clampFinite(double v) { return std::clamp(v, -DBL_MAX, DBL_MAX); }

// Where v lies in the span, 0..1 inside it; through halves so that
// hi - lo never overflows.
double fraction(double v, Span s)
{
    const double half = s.hi / 2 - s.lo / 2;
    // Example: span 0..10 and v = 5 give half = 5 and (2.5 - 0) / 5 = 0.5; values outside the span
    // give below 0 or above 1, and a span of no width puts every value in the middle.
    return half > 0 ? (v / 2 - s.lo / 2) / half : 0.5;
}

double textWidth(std::string_view s)
{
    std::size_t chars = 0;
    // Counts only UTF-8 lead bytes (continuation bytes are 10xxxxxx), so a label's width is its
    // character count times kCharWidth: "UCL 1.5" is 7 × 6.2 = 43.4 px.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++chars;
    return static_cast<double>(chars) * kCharWidth;
}

// Moves the wanted positions apart by at least `gap`, in order, keeping them
// inside lo..hi where there is room.
std::vector<double> spreadApart(std::vector<double> at, double gap, double lo, double hi)
{
    // The forward pass puts each position at least `gap` past its predecessor; if the last then
    // passes hi, it is pinned there and the backward pass pulls earlier ones back. With gap 12 and
    // hi 200, the positions 100, 105, 300 become 100, 112, 300, then 100, 112, 200.
    for (std::size_t i = 1; i < at.size(); ++i) at[i] = std::max(at[i], at[i - 1] + gap);
    if (!at.empty() && at.back() > hi) {
        at.back() = hi;
        for (std::size_t i = at.size() - 1; i-- > 0;) at[i] = std::min(at[i], at[i + 1] - gap);
    }
    // Raising to lo comes last, so it wins where lo..hi has too little room for every gap.
    for (double& a : at) a = std::max(a, lo);
    return at;
}

} // namespace

void SpanBuilder::add(double v)
{
    if (!std::isfinite(v)) return;
    // The first finite value sets both ends.
    if (!seen_) {
        lo_ = hi_ = v;
        seen_ = true;
        return;
    }
    lo_ = std::min(lo_, v);
    hi_ = std::max(hi_, v);
}

Span SpanBuilder::span(double margin) const
{
    if (!seen_) return {0, 1};
    double lo = lo_, hi = hi_;
    if (lo == hi) {
        // A single distinct value is widened by 1% of its size, or by 1 when it is zero: 50 gives
        // 49.5..50.5, and 0 gives -1..1.
        const double d = lo == 0 ? 1 : std::abs(lo) * 0.01;
        return {clampFinite(lo - d), clampFinite(hi + d)};
    }
    // m is the width times margin: 0..10 with margin 0.05 gives m = 0.5 and a span of -0.5..10.5.
    const double m = (hi / 2 - lo / 2) * (2 * margin); // finite: the half width is
    return {clampFinite(lo - m), clampFinite(hi + m)};
}

std::vector<Tick> roundTicks(Span s, int wanted)
{
    std::vector<Tick> out;
    const double half = s.hi / 2 - s.lo / 2;
    // rough is the width divided by wanted. For 0..10 with wanted 6, rough is 1.667, exponent 0, m
    // 1.667 and mult 2, so the step is 2 and the ticks are 0, 2, ..., 10.
    const double rough = half / (wanted / 2.0);
    if (!(rough > 0) || !std::isfinite(rough)) return out;
    int exponent = static_cast<int>(std::floor(std::log10(rough)));
    const double base = std::pow(10.0, exponent);
    if (!(base > 0) || !std::isfinite(base)) return out;
    const double m = rough / base;
    int mult = m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10;
    // A mantissa of 7.5 or more rounds up to the next power of ten, so the step becomes 1 ×
    // 10^(exponent+1) and the label decimals follow the new exponent.
    if (mult == 10) {
        mult = 1;
        ++exponent;
    }
    const double step = mult * std::pow(10.0, exponent);
    const double first = std::ceil(s.lo / step), last = std::floor(s.hi / step);
    // More than 21 ticks, or span ends too far out to count in steps, give no ticks at all.
    if (!std::isfinite(first) || !std::isfinite(last) || last - first > 20) return out;
    // From 10^7 upward or 10^-7 downward, labels are multiples of the power: with step 2e7, the
    // tick at 4e7 reads "4e7". Otherwise a label is the value with as many decimals as the step
    // needs, two for a step of 0.05.
    const bool scientific = exponent >= 7 || exponent <= -7;
    for (double k = first; k <= last; ++k) {
        Tick t;
        t.value = k * step;
        t.label = scientific ? (k * mult == 0 ? std::string("0") : number(k * mult, 0) + "e" + std::to_string(exponent))
                             : number(t.value, std::max(0, -exponent));
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<double> SvgPlot::px(double x) const
{
    if (!std::isfinite(x)) return std::nullopt;
    // Out-of-span values are held at the frame. Since y grows downward, py subtracts from kBottom:
    // with span 0..10, y = 5 gives 170 - 0.5 × 142 = 99.
    return kLeft + std::clamp(fraction(x, x_), 0.0, 1.0) * (kRight - kLeft);
}

std::optional<double> SvgPlot::py(double y) const
{
    if (!std::isfinite(y)) return std::nullopt;
    return kBottom - std::clamp(fraction(y, y_), 0.0, 1.0) * (kBottom - kTop);
}

std::string SvgPlot::coord(double pixel)
{
    return number(pixel, 1);
}

void SvgPlot::begin(std::string& out, std::string_view cls, std::string_view title) const
{
    out += "<svg class=\"";
    out += cls;
    out += "\" viewBox=\"0 0 " + number(kWidth, 0) + " " + number(kHeight, 0) +
           "\" preserveAspectRatio=\"xMidYMid meet\" role=\"img\">\n";
    out += "<text class=\"title\" x=\"" + coord(kLeft) + "\" y=\"18\">" + xmlText(title) + "</text>\n";
}

void SvgPlot::axes(std::string& out, std::string_view xName, std::string_view yName, bool integerX,
                   const std::vector<Tick>* xTicks) const
{
    const std::string left = coord(kLeft), right = coord(kRight), top = coord(kTop), bottom = coord(kBottom);
    for (const Tick& t : roundTicks(y_)) {
        // Tick values are finite, so py always gives a value here; each label sits 3.5 px lower so
        // that it is centred on its line.
        const std::string y = coord(*py(t.value));
        out += "<line class=\"grid\" x1=\"" + left + "\" y1=\"" + y + "\" x2=\"" + right + "\" y2=\"" + y + "\"/>";
        out += "<line class=\"tick\" x1=\"" + coord(kLeft - 4) + "\" y1=\"" + y + "\" x2=\"" + left + "\" y2=\"" + y +
               "\"/>";
        out += "<text class=\"ylabel\" x=\"" + coord(kLeft - 6) + "\" y=\"" + coord(*py(t.value) + 3.5) + "\">" +
               xmlText(t.label) + "</text>\n";
    }
    for (const Tick& t : xTicks ? *xTicks : roundTicks(x_)) {
        // With integerX only whole x ticks are drawn, so a subgroup axis shows no fractional
        // indices.
        if (integerX && t.value != std::floor(t.value)) continue;
        const std::string x = coord(*px(t.value));
        out += "<line class=\"tick\" x1=\"" + x + "\" y1=\"" + bottom + "\" x2=\"" + x + "\" y2=\"" +
               coord(kBottom + 4) + "\"/>";
        out += "<text class=\"xlabel\" x=\"" + x + "\" y=\"" + coord(kBottom + 15) + "\">" + xmlText(t.label) +
               "</text>\n";
    }
    out += "<rect class=\"frame\" x=\"" + left + "\" y=\"" + top + "\" width=\"" + coord(kRight - kLeft) +
           "\" height=\"" + coord(kBottom - kTop) + "\"/>\n";
    out += "<text class=\"xname\" x=\"" + coord((kLeft + kRight) / 2) + "\" y=\"" + coord(kHeight - 8) + "\">" +
           xmlText(xName) + "</text>\n";
    out += "<text class=\"yname\" transform=\"translate(14 " + coord((kTop + kBottom) / 2) +
           ") rotate(-90)\">" + xmlText(yName) + "</text>\n";
}

void SvgPlot::levels(std::string& out, const std::vector<Level>& lines) const
{
    struct Placed {
        const Level* level;
        double y;
        bool inside;
        bool above;
    };
    std::vector<Placed> placed;
    for (const Level& l : lines) {
        if (!std::isfinite(l.value)) continue;
        const double f = fraction(l.value, y_);
        // The unclamped fraction decides whether the level is inside; py still clamps a level
        // outside the span to the frame's edge, and its label stands there.
        placed.push_back({&l, *py(l.value), f >= 0 && f <= 1, f > 1});
    }
    // Labels are spread from the top down; the stable sort keeps levels at the same height in
    // their given order.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.y < b.y; });
    std::vector<double> wanted;
    for (const Placed& p : placed) wanted.push_back(p.y + 3.5);
    // Labels may range from just above the frame's top to near the picture's bottom, at least 12
    // px apart.
    const std::vector<double> at = spreadApart(wanted, kLabelRow, kTop - 8, kHeight - 4);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        const std::string& cls = p.level->cls;
        if (p.inside) {
            const std::string y = coord(p.y);
            out += "<line class=\"lvl " + cls + "\" x1=\"" + coord(kLeft) + "\" y1=\"" + y + "\" x2=\"" +
                   coord(kRight) + "\" y2=\"" + y + "\"/>";
        }
        const std::string arrow = p.inside ? "" : p.above ? " \u25B2" : " \u25BC";
        out += "<text class=\"lvltext " + cls + "\" x=\"" + coord(kRight + 6) + "\" y=\"" + coord(at[i]) + "\">" +
               xmlText(p.level->label + arrow) + "</text>\n";
    }
}

void SvgPlot::verticalLevels(std::string& out, const std::vector<Level>& lines) const
{
    // Labels inside the frame's top, right of their line; one that would
    // overlap an earlier one goes a row lower.
    std::vector<double> rowEnd; // per row: where its last label ends
    std::vector<const Level*> sorted;
    for (const Level& l : lines)
        if (std::isfinite(l.value)) sorted.push_back(&l);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Level* a, const Level* b) { return a->value < b->value; });
    for (const Level* l : sorted) {
        const double f = fraction(l->value, x_);
        const bool inside = f >= 0 && f <= 1;
        const double x = *px(l->value);
        const std::string arrow = inside ? "" : f < 0 ? "\u25C0 " : " \u25B6";
        // Left of the span the arrow goes before the label and right of it after, so it always
        // points outward.
        const std::string label = f < 0 ? arrow + l->label : l->label + arrow;
        const double width = textWidth(label);
        // Right of the line, or left of it when it would leave the frame.
        const double start = x + 3 + width > kRight ? x - 3 - width : x + 3;
        std::size_t row = 0;
        while (row < rowEnd.size() && rowEnd[row] > start - 4) ++row;
        if (row == rowEnd.size()) rowEnd.push_back(0);
        rowEnd[row] = start + width;
        if (inside) {
            const std::string xs = coord(x);
            out += "<line class=\"lvl " + l->cls + "\" x1=\"" + xs + "\" y1=\"" + coord(kTop) + "\" x2=\"" + xs +
                   "\" y2=\"" + coord(kBottom) + "\"/>";
        }
        out += "<text class=\"vlvltext " + l->cls + "\" x=\"" + coord(start) + "\" y=\"" +
               coord(kTop + 11 + kLabelRow * static_cast<double>(row)) + "\">" + xmlText(label) + "</text>\n";
    }
}

} // namespace tavimo::report
