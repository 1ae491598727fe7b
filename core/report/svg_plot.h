// One plot of the report as inline SVG: a fixed-size frame (scaled to the
// page width by its viewBox), linear axes over a value span with round ticks
// and their labels, and labelled level lines (control and specification
// limits) whose labels are moved apart so that they never overlap. Values
// are mapped through halves so that spans up to the largest doubles never
// overflow; values that are not numbers are never drawn.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::report {

struct Span {
    double lo = 0, hi = 1;
};

// The value a fraction f (0..1) of the way through the span, without overflow.
inline double valueAt(Span s, double f) { return (s.lo / 2 + f * (s.hi / 2 - s.lo / 2)) * 2; }

// The finite values seen; a span of one value is widened around it.
class SpanBuilder {
public:
    void add(double v);
    void add(const std::optional<double>& v) { if (v) add(*v); }
    bool empty() const { return !seen_; }
    // Widened by `margin` of its width on each side.
    Span span(double margin = 0.05) const;

private:
    bool seen_ = false;
    double lo_ = 0, hi_ = 0;
};

struct Tick {
    double value = 0;
    std::string label;
};

// Round ticks (1, 2 or 5 times a power of ten) inside the span, 3 to 11 of them.
std::vector<Tick> roundTicks(Span s, int wanted = 6);

struct Level {
    double value = 0;
    std::string cls;   // CSS class of the line and its label
    std::string label; // "UCL 12.3456"
};

class SvgPlot {
public:
    static constexpr double kWidth = 760, kHeight = 206;
    static constexpr double kLeft = 74, kRight = 628, kTop = 28, kBottom = 170;

    SvgPlot(Span x, Span y) : x_(x), y_(y) {}

    // Pixel position, or nothing when the value is not finite; values
    // outside the span are held at the frame.
    std::optional<double> px(double x) const;
    std::optional<double> py(double y) const;
    static std::string coord(double pixel); // one decimal

    // <svg ...> with the plot's title above the frame.
    void begin(std::string& out, std::string_view cls, std::string_view title) const;
    // Frame, grid, ticks with labels and the axis names; the x ticks given
    // (a time axis), or round ones.
    void axes(std::string& out, std::string_view xName, std::string_view yName, bool integerX,
              const std::vector<Tick>* xTicks = nullptr) const;
    // Horizontal lines with their labels right of the frame; a level outside
    // the span is not drawn, its label stands at the edge with an arrow.
    void levels(std::string& out, const std::vector<Level>& lines) const;
    // Vertical lines with their labels above the frame, the same way.
    void verticalLevels(std::string& out, const std::vector<Level>& lines) const;
    static void end(std::string& out) { out += "</svg>\n"; }

private:
    Span x_, y_;
};

} // namespace tavimo::report
