/*
 * Draws a live SPC analysis into QCustomPlot widgets: a control chart for the location or
 * dispersion side of one controller, or a histogram with a curve. Both drawing functions clear the
 * plot, add named graphs that namedGraph() can later find, place labelled lines for the control
 * and specification levels, set the axis ranges from what was drawn and queue a replot.
 */
#include "ui/measure/spc_plots.h"

#include "report/controller_section.h"
#include "catalog/catalog.h"
#include "spc/histogram.h"
#include "ui/qt_text.h"

#include <qcustomplot.h>

#include <algorithm>

namespace tavimo::ui {

using spc::ChartSide;

namespace {

constexpr std::size_t kBins = 30;
// The curve is sampled at kCurveSteps + 1 points, 121, across the binned range.
constexpr int kCurveSteps = 120;

QCPGraph* graph(QCustomPlot* plot, const QString& name, const QPen& pen)
{
    QCPGraph* g = plot->addGraph();
    g->setName(name);
    g->setPen(pen);
    return g;
}

// A horizontal line across [x0, x1].
void level(QCustomPlot* plot, const QString& name, double y, double x0, double x1, const QPen& pen)
{
    // Two points at the same y form a flat line over the chart's x range.
    graph(plot, name, pen)->setData({x0, x1}, {y, y});
}

// A vertical line from 0 to `top`.
void mark(QCustomPlot* plot, const QString& name, double x, double top, const QPen& pen)
{
    // The true flag tells QCustomPlot the keys are already sorted, which holds since both equal x.
    graph(plot, name, pen)->setData({x, x}, {0, top}, true);
}

// The name and value of a line, as the report labels it, written beside
// it at (x, y) with `align` as its anchor.
void label(QCustomPlot* plot, const report::Level& level, double x, double y, Qt::Alignment align, const QColor& colour)
{
    auto* text = new QCPItemText(plot);
    // The object name "label <cls>" lets a caller find the label of a given level.
    text->setObjectName(QStringLiteral("label ") + qs(level.cls));
    text->setText(qs(level.label));
    text->setColor(colour);
    text->setPositionAlignment(align);
    text->position->setType(QCPItemPosition::ptPlotCoords);
    text->position->setCoords(x, y);
    text->setPadding(QMargins(2, 0, 2, 0));
}

QPen dashed(const QColor& colour)
{
    QPen p(colour, 1.5);
    p.setStyle(Qt::DashLine);
    return p;
}

std::optional<double> pointValue(const spc::ChartPoint& p, ChartSide side)
{
    if (side == ChartSide::Location) return p.location;
    return p.dispersion;
}

} // namespace

QString chartName(spc::ChartKind kind, ChartSide side)
{
    if (side == ChartSide::Location) return kind == spc::ChartKind::IndividualsMovingRange ? "I" : "X-bar";
    switch (kind) {
    case spc::ChartKind::IndividualsMovingRange: return "MR";
    case spc::ChartKind::MeanRange: return "R";
    case spc::ChartKind::MeanStdDev: return "S";
    }
    return {};
}

QCPGraph* namedGraph(QCustomPlot* plot, const QString& name)
{
    // Finds a graph by the name given when drawing, such as "points", "violations" or "UCL"; the
    // first match wins, and nullptr means none.
    for (int i = 0; i < plot->graphCount(); ++i)
        if (plot->graph(i)->name() == name) return plot->graph(i);
    return nullptr;
}

namespace {
QString unitText(const spc::ControllerAnalysis& a) { return a.volt ? QStringLiteral("V") : QStringLiteral("mm"); }
} // namespace

void drawControlChart(QCustomPlot* plot, const spc::ControllerAnalysis& a, ChartSide side)
{
    plot->clearGraphs();
    plot->clearPlottables();
    plot->clearItems();
    // The axes as the report names them: both charts in the values' unit.
    plot->xAxis->setLabel(msgText(shell::Msg::ReportSubgroupAxis));
    plot->yAxis->setLabel(chartName(a.chart, side) + " (" + unitText(a) + ")");
    QVector<double> xs, ys;
    // Points with no value on this side are left out, so the indexes in xs can have gaps.
    for (const auto& p : a.points)
        if (auto v = pointValue(p, side)) {
            xs << static_cast<double>(p.index);
            ys << *v;
        }
    QCPGraph* points = graph(plot, "points", QPen(QColor(0, 90, 170), 1.2));
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    points->setData(xs, ys, true);
    // The x range runs from the first point to the last and is at least one wide: one point at
    // index 5 gives [5, 6], and no points give [0, 1].
    const double x0 = xs.isEmpty() ? 0 : xs.front(), x1 = xs.isEmpty() ? 1 : std::max(xs.back(), x0 + 1);
    // Every line with its name and value, on the side of it towards the
    // middle of the chart so that it stays inside: the control limits at
    // the right end, the specification at the left.
    const auto inward = [](const std::string& cls) {
        // The AlignTop anchor hangs UCL and USL labels below their line, and the others sit above
        // theirs, so every label leans towards the middle.
        return cls == "ucl" || cls == "usl" ? Qt::AlignTop : Qt::AlignBottom;
    };
    if (a.limits) {
        const spc::ChartLine& line = side == ChartSide::Location ? a.limits->location : a.limits->dispersion;
        const QColor centre(0, 140, 0), limit(200, 0, 0);
        for (const report::Level& l : report::limitLevels(line)) {
            const QColor colour = l.cls == "cl" ? centre : limit;
            level(plot, qs(l.cls).toUpper(), l.value, x0, x1, QPen(colour, 1.5));
            // Control-limit labels sit at x1 and specification labels at x0, so the two sets do
            // not overlap.
            label(plot, l, x1, l.value, Qt::AlignRight | inward(l.cls), colour);
        }
    }
    if (side == ChartSide::Location)
        for (const report::Level& l : report::specLevels(a, shell::Catalog::instance().language())) {
            const QColor colour = l.cls == "target" ? QColor(0, 140, 0) : QColor(150, 0, 150);
            level(plot, l.cls == "target" ? QStringLiteral("target") : qs(l.cls).toUpper(), l.value, x0, x1, dashed(colour));
            label(plot, l, x0, l.value, Qt::AlignLeft | inward(l.cls), colour);
        }
    // Violations of the points still shown, as red marks over them.
    QVector<double> vx, vy;
    for (const auto& v : a.violations)
        if (v.chart == side && static_cast<double>(v.index) >= x0 && !xs.isEmpty()) {
            vx << static_cast<double>(v.index);
            vy << v.value;
        }
    QCPGraph* marks = graph(plot, "violations", QPen(Qt::red));
    marks->setLineStyle(QCPGraph::lsNone);
    marks->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::red, 2), QBrush(Qt::red), 8));
    marks->setData(vx, vy);
    plot->xAxis->setRange(x0, x1);
    bool found = false;
    plot->yAxis->setRange(QCPRange(0, 1));
    QCPRange all;
    for (int i = 0; i < plot->graphCount(); ++i) {
        bool ok = false;
        // ok is false for an empty graph, such as the violations graph with none, so that graph
        // does not widen the range.
        const QCPRange r = plot->graph(i)->getValueRange(ok);
        if (!ok) continue;
        all = found ? QCPRange(std::min(all.lower, r.lower), std::max(all.upper, r.upper)) : r;
        found = true;
    }
    if (found) {
        // Adds 8% padding on each side, at least 1e-6, so equal values still get a range; values
        // from 1.0 to 2.0 give 0.92 to 2.08.
        const double pad = std::max((all.upper - all.lower) * 0.08, 1e-6);
        plot->yAxis->setRange(all.lower - pad, all.upper + pad);
    }
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void drawHistogram(QCustomPlot* plot, const spc::ControllerAnalysis& a)
{
    plot->clearGraphs();
    plot->clearPlottables();
    plot->clearItems();
    plot->xAxis->setLabel(unitText(a));
    plot->yAxis->setLabel(msgText(shell::Msg::ReportFrequency));
    std::vector<double> show;
    // Any spec limits that are set go to spc::histogram along with the values.
    if (a.options.spec)
        for (const auto& limit : {a.options.spec->lower, a.options.spec->upper})
            if (limit) show.push_back(*limit);
    const auto h = spc::histogram(a.values, kBins, show);
    // Without a histogram, the cleared plot is still replotted so the previous drawing does not
    // remain.
    if (!h) return plot->replot(QCustomPlot::rpQueuedReplot);
    auto* bars = new QCPBars(plot->xAxis, plot->yAxis);
    bars->setName("bins");
    bars->setWidth(h->width);
    bars->setPen(QPen(QColor(60, 60, 60)));
    bars->setBrush(QColor(120, 160, 210));
    double top = 0;
    for (std::size_t i = 0; i < h->counts.size(); ++i) {
        // Each bar sits at the middle of its bin, so a lower bound of 1.0 and a width of 0.1 put
        // bin 2 at 1.25.
        bars->addData(h->lower + (static_cast<double>(i) + 0.5) * h->width, static_cast<double>(h->counts[i]));
        top = std::max(top, static_cast<double>(h->counts[i]));
    }
    const double upper = h->lower + h->width * static_cast<double>(h->counts.size());
    QVector<double> cx, cy;
    for (int i = 0; i <= kCurveSteps; ++i) {
        const double x = h->lower + (upper - h->lower) * i / kCurveSteps;
        cx << x;
        cy << h->curve(x);
        // top follows both the bar counts and the curve, so neither is clipped.
        top = std::max(top, cy.back());
    }
    graph(plot, "curve", QPen(QColor(220, 120, 0), 2))->setData(cx, cy, true);
    // Each mark with its name and value at its top, towards the middle:
    // USL to its left, the others to its right.
    for (const report::Level& l : report::specLevels(a, shell::Catalog::instance().language())) {
        const QColor colour = l.cls == "target" ? QColor(0, 140, 0) : QColor(150, 0, 150);
        // Marks reach 5% above top and the axis 10% above it, so the labels at the mark tops stay
        // inside the plot.
        mark(plot, l.cls == "target" ? QStringLiteral("target") : qs(l.cls).toUpper(), l.value, top * 1.05, dashed(colour));
        label(plot, l, l.value, top * 1.05, (l.cls == "usl" ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, colour);
    }
    const double pad = h->width;
    // Leaves one bin width of margin on each side; the y axis is at least 0 to 1.
    plot->xAxis->setRange(h->lower - pad, upper + pad);
    plot->yAxis->setRange(0, std::max(1.0, top * 1.1));
    plot->replot(QCustomPlot::rpQueuedReplot);
}

} // namespace tavimo::ui
