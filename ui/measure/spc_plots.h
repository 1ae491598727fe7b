// One controller's SPC analysis drawn into QCustomPlot charts: the location
// or dispersion chart (the points, centre line and control limits, the
// specification limits on the location chart, the violations as red marks)
// and the histogram of the values with LSL / USL and the fitted normal
// curve. Each line is a graph named after what it shows ("points", "CL",
// "UCL", "LCL", "LSL", "USL", "target", "violations", "curve"), so it can be
// read back; each limit line carries a text item with its name and value as
// the report labels it ("UCL 0.123456"), and the axes name what they show
// and its unit, as the report's do.
#pragma once

#include "spc/spc_analysis.h"

#include <QString>

class QCustomPlot;
class QCPGraph;

namespace tavimo::ui {

// "I" / "X-bar" for the location chart, "MR" / "R" / "S" for the dispersion.
QString chartName(spc::ChartKind kind, spc::ChartSide side);

void drawControlChart(QCustomPlot* plot, const spc::ControllerAnalysis& a, spc::ChartSide side);
void drawHistogram(QCustomPlot* plot, const spc::ControllerAnalysis& a);

// The graph of that name, or null.
QCPGraph* namedGraph(QCustomPlot* plot, const QString& name);

} // namespace tavimo::ui
