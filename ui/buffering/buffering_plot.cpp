/*
 * Draws buffered data on a ChartView as a red line series, plus a second series that holds either
 * no point or the single marked point, drawn as a white circle with a text label above it.
 * showPoints sends every point and then the mark. showMark can also run alone, because render
 * refreshes only the mark. ChartPoints lets the view read BufferedPoint's position and value as x
 * and y. pointCount and markShown read the counts back from the view instead of keeping their own
 * state.
 */
#include "ui/buffering/buffering_plot.h"

#include "text/decimal_text.h"
#include "ui/chart/chart_view.h"

namespace tavimo::ui {

namespace {

// The points as the chart reads them (.x, .y), without a copy.
class ChartPoints {
public:
    struct XY {
        double x;
        double y;
    };
    // Only a reference is kept, so the vector must outlive this object; the local vector in
    // showMark lives for the whole call that reads it.
    explicit ChartPoints(const std::vector<buffering::BufferedPoint>& p) : p_(p) {}
    std::size_t size() const { return p_.size(); }
    XY operator[](std::size_t i) const { return {p_[i].position, p_[i].value}; }

private:
    const std::vector<buffering::BufferedPoint>& p_;
};

// The chart's label format "###0.###": at most three decimals, no trailing zeros.
QString labelText(double value)
{
    // If the text is "2.500", the loop chops it to "2.5"; if it is "3.000", it becomes "3." and
    // then "3".
    QString t = QString::fromStdString(text::fixedText(value, 3));
    // Text without a decimal point is returned as it is, so the zeros of a whole number such as
    // "100" are never chopped.
    if (!t.contains('.')) return t;
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    return t;
}

} // namespace

BufferingPlot::BufferingPlot(ChartView& view, const QString& valuesTitle, const QString& markTitle) : view_(view)
{
    values_ = view_.addSeries("Series1", valuesTitle, Qt::red);
    mark_ = view_.addSeries("Series6", markTitle, Qt::white);
    // Styling is applied only when the view returns a graph for the mark series.
    if (QCPGraph* g = view_.series(mark_)) {
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::white, Qt::white, 5));
    }
    label_ = new QCPItemText(&view_);
    label_->setColor(Qt::white);
    // Bottom-centre alignment puts the anchor under the text, so the label sits above the mark's
    // coordinates, lifted by the 6-pixel bottom padding.
    label_->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    label_->setPadding(QMargins(2, 2, 2, 6));
    label_->setClipToAxisRect(true);
    label_->setVisible(false);
}

void BufferingPlot::showPoints(const buffering::BufferedData& data)
{
    view_.showPoints(values_, ChartPoints(data.points()));
    showMark(data.mark());
}

void BufferingPlot::showMark(const std::optional<buffering::BufferedPoint>& mark)
{
    // Holds zero or one point, so a missing mark empties the mark series instead of leaving the
    // old point drawn.
    std::vector<buffering::BufferedPoint> one;
    if (mark) one.push_back(*mark);
    view_.showPoints(mark_, ChartPoints(one));
    label_->setVisible(mark.has_value());
    if (mark) {
        label_->position->setCoords(mark->position, mark->value);
        label_->setText(labelText(mark->value));
    }
}

int BufferingPlot::pointCount() const { return view_.pointCount(values_); }

// True exactly when the mark series holds its one point, which showMark leaves only when a mark
// exists.
bool BufferingPlot::markShown() const { return view_.pointCount(mark_) == 1; }

} // namespace tavimo::ui
