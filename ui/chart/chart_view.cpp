/*
 * Sets up a QCustomPlot as a black chart with yellow axes, line series, filled horizontal bands
 * and two pairs of cursor lines, and turns mouse input into requests instead of changing the axes
 * itself. Bands are painted on the main layer and cursors on a separate buffered layer, so
 * setCursors can repaint that layer alone. The wheel and a left drag on open plot area emit
 * zoomRequested or panRequested with the spans they would give; a left drag near a shown,
 * drag-enabled cursor emits cursorDragged. Redraws, cursor hits and gestures are skipped while the
 * widget or its plot area has no size.
 */
#include "ui/chart/chart_view.h"

#include "ui/chart/chart_layers.h"

#include <cmath>

namespace tavimo::ui {

namespace {

constexpr int kGrabPixels = 4;     // how near a cursor line a press grabs it
constexpr double kWheelStep = 0.8; // span factor per wheel notch

// Gives an axis the shared yellow pen for base, ticks and labels, the general number format at 7
// significant digits, and a dotted dark grid without a separate zero line.
void styleAxis(QCPAxis* axis)
{
    const QPen pen(ChartView::axisColour());
    axis->setBasePen(pen);
    axis->setTickPen(pen);
    axis->setSubTickPen(pen);
    axis->setTickLabelColor(ChartView::axisColour());
    axis->setLabelColor(ChartView::axisColour());
    axis->setNumberFormat("g");
    axis->setNumberPrecision(7);
    axis->grid()->setPen(QPen(QColor(64, 64, 64), 1, Qt::DotLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
}

waveform::AxisSpan scaled(const waveform::AxisSpan& s, double centre, double factor)
{
    return {centre + (s.min - centre) * factor, centre + (s.max - centre) * factor};
}

} // namespace

ChartView::ChartView(QWidget* parent) : QCustomPlot(parent)
{
    setObjectName("Chart1");
    setLocale(QLocale::c()); // "." in the labels whatever the regional settings
    setBackground(Qt::black);
    axisRect()->setBackground(Qt::black);
    setNotAntialiasedElements(QCP::aeAll);
    setNoAntialiasingOnDrag(true);
    // QCustomPlot's built-in interactions are off; the mouse and wheel handlers below do all of it
    // and only emit requests.
    setInteractions({});
    setMouseTracking(true);
    for (QCPAxis* a : {xAxis, yAxis, xAxis2, yAxis2}) styleAxis(a);
    // The top and right axes close the frame; the right one carries a title
    // only when a screen gives it one.
    xAxis2->setVisible(true);
    yAxis2->setVisible(true);
    xAxis2->setTickLabels(false);
    yAxis2->setTickLabels(false);
    xAxis2->setTicks(false);
    yAxis2->setTicks(false);
    // Bottom and left ranges are copied to the top and right axes on every change, so the frame
    // axes follow the data axes.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), xAxis2, qOverload<const QCPRange&>(&QCPAxis::setRange));
    connect(yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), yAxis2, qOverload<const QCPRange&>(&QCPAxis::setRange));

    legend->setVisible(true);
    legend->setBrush(QBrush(Qt::black));
    legend->setBorderPen(QPen(axisColour()));
    legend->setTextColor(axisColour());
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

    // The cursor layer sits just below the legend, so the legend stays readable over the lines;
    // buffered mode lets layer("cursors")->replot() repaint it without the rest.
    addLayer("cursors", layer("legend"), QCustomPlot::limBelow);
    layer("cursors")->setMode(QCPLayer::lmBuffered);
    // Each ChartLayer hooks its painting callback into the named layer.
    new ChartLayer(this, "main", [this](QCPPainter* p, const QRect& area) { paintBands(p, area); });
    new ChartLayer(this, "cursors", [this](QCPPainter* p, const QRect& area) { paintCursors(p, area); });
    connect(this, &QCustomPlot::afterReplot, this, &ChartView::onDrawn);
}

int ChartView::addSeries(const QString& objectName, const QString& title, const QColor& colour, Qt::PenStyle style)
{
    QCPGraph* g = addGraph();
    g->setObjectName(objectName);
    g->setName(title);
    g->setPen(QPen(colour, 1, style));
    g->setAdaptiveSampling(true);
    // addGraph appends, so the new graph is the last index.
    return graphCount() - 1;
}

int ChartView::pointCount(int index) const
{
    const QCPGraph* g = series(index);
    // Zero for an index with no series.
    return g ? g->data()->size() : 0;
}

void ChartView::setBands(std::vector<ChartBand> bands) { bands_ = std::move(bands); }

void ChartView::setAxes(const waveform::AxisSpan& time, const waveform::AxisSpan& value)
{
    xAxis->setRange(time.min, time.max);
    yAxis->setRange(value.min, value.max);
}

void ChartView::setAxisTitles(const QString& bottom, const QString& left, const QString& right)
{
    xAxis->setLabel(bottom);
    yAxis->setLabel(left);
    yAxis2->setLabel(right);
}

void ChartView::setCursors(const waveform::CursorPositions& positions, bool valueCursors, bool timeCursors)
{
    // The new state is stored on every call, but the cursor layer is repainted only when positions
    // or shown flags changed and the widget has size.
    const bool changed = !(positions == cursors_) || valueCursors != valueShown_ || timeCursors != timeShown_;
    cursors_ = positions;
    valueShown_ = valueCursors;
    timeShown_ = timeCursors;
    if (changed && hasSize()) layer("cursors")->replot();
}

void ChartView::setCursorDragEnabled(bool value, bool time)
{
    valueDrag_ = value;
    timeDrag_ = time;
}

waveform::PlotArea ChartView::plotArea() const
{
    // Gives an empty PlotArea while the widget has no size; otherwise the axis rect with a
    // negative width or height clamped to 0.
    const QRect r = axisRect()->rect();
    if (!hasSize()) return {};
    return {r.left(), r.top(), std::max(0, r.width()), std::max(0, r.height())};
}

bool ChartView::hasPlotArea() const
{
    const waveform::PlotArea a = plotArea();
    return a.width > 0 && a.height > 0;
}

bool ChartView::hasSize() const { return width() > 0 && height() > 0; }

void ChartView::redraw()
{
    // A queued replot lets several calls in one event-loop pass merge into one drawing.
    if (hasSize()) replot(QCustomPlot::rpQueuedReplot);
}

void ChartView::redrawNow()
{
    if (hasSize()) replot(QCustomPlot::rpImmediateRefresh);
}

void ChartView::resizeEvent(QResizeEvent* event)
{
    // At zero size only QWidget's handler runs, so QCustomPlot neither resizes its layout nor
    // replots.
    if (hasSize())
        QCustomPlot::resizeEvent(event);
    else
        QWidget::resizeEvent(event); // minimised: nothing to lay out or draw
}

void ChartView::paintBands(QCPPainter* painter, const QRect& area) const
{
    // A band is 0.8 value units high, at least 3 pixels.
    const double half = std::max(1.5, std::abs(yAxis->coordToPixel(0.4) - yAxis->coordToPixel(0.0)));
    const QFontMetrics metrics(painter->font());
    for (const ChartBand& b : bands_) {
        const double left = xAxis->coordToPixel(b.x0);
        // right is at least one pixel past left, so a band with x1 at or before x0 still shows as
        // a one-pixel sliver.
        const double right = std::max(left + 1.0, xAxis->coordToPixel(b.x1));
        const double centre = yAxis->coordToPixel(b.y);
        const QRectF r(QPointF(left, centre - half), QPointF(right, centre + half));
        // Bands outside the area being repainted are skipped.
        if (!r.intersects(area)) continue;
        painter->fillRect(r, b.colour);
        // The label is drawn only when it fits with 4 pixels to spare across and the band is no
        // more than 2 pixels shorter than a text line; it is clipped to the area.
        if (!b.label.isEmpty() && r.width() > metrics.horizontalAdvance(b.label) + 4 && r.height() >= metrics.height() - 2) {
            painter->setPen(Qt::black);
            painter->drawText(r.intersected(area), Qt::AlignCenter, b.label);
        }
    }
}

// Cursor positions are chart pixels and are drawn without axis conversion: L1 and L2 as horizontal
// lines across the area, T1 and T2 as vertical ones, the first of each pair solid and the second
// dotted.
void ChartView::paintCursors(QCPPainter* painter, const QRect& area) const
{
    const QPen solid(Qt::white, 1, Qt::SolidLine);
    const QPen dotted(Qt::white, 1, Qt::DotLine);
    if (valueShown_) {
        painter->setPen(solid);
        painter->drawLine(QLineF(area.left(), cursors_.L1, area.right(), cursors_.L1));
        painter->setPen(dotted);
        painter->drawLine(QLineF(area.left(), cursors_.L2, area.right(), cursors_.L2));
    }
    if (timeShown_) {
        painter->setPen(solid);
        painter->drawLine(QLineF(cursors_.T1, area.top(), cursors_.T1, area.bottom()));
        painter->setPen(dotted);
        painter->drawLine(QLineF(cursors_.T2, area.top(), cursors_.T2, area.bottom()));
    }
}

void ChartView::onDrawn()
{
    // An empty or minimised chart gives no scale: nothing is reported.
    if (hasPlotArea()) Q_EMIT drawn(plotArea());
}

int ChartView::cursorPixel(waveform::CursorLine line) const
{
    switch (line) {
    case waveform::CursorLine::L1: return cursors_.L1;
    case waveform::CursorLine::L2: return cursors_.L2;
    case waveform::CursorLine::T1: return cursors_.T1;
    case waveform::CursorLine::T2: return cursors_.T2;
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

bool ChartView::cursorAt(const QPoint& pos, waveform::CursorLine& line) const
{
    // A press up to kGrabPixels outside the axis rect still counts. Among shown, drag-enabled
    // lines the nearest wins; strict < keeps the earlier line on ties, L1, L2, T1, T2 in that
    // order. Example: L1 50, L2 100, T1 80, T2 200 and a press at (78, 53) give distances 3, 47,
    // 2, 122, so T1 is grabbed. line is written only when some distance is below kGrabPixels + 1.
    if (!hasPlotArea() || !axisRect()->rect().adjusted(-kGrabPixels, -kGrabPixels, kGrabPixels, kGrabPixels).contains(pos))
        return false;
    using waveform::CursorLine;
    int best = kGrabPixels + 1;
    const auto consider = [&](CursorLine l, int distance) {
        if (distance < best) {
            best = distance;
            line = l;
        }
    };
    if (valueDrag_ && valueShown_)
        for (CursorLine l : {CursorLine::L1, CursorLine::L2}) consider(l, std::abs(pos.y() - cursorPixel(l)));
    if (timeDrag_ && timeShown_)
        for (CursorLine l : {CursorLine::T1, CursorLine::T2}) consider(l, std::abs(pos.x() - cursorPixel(l)));
    return best <= kGrabPixels;
}

void ChartView::wheelEvent(QWheelEvent* event)
{
    // Accepted even when ignored, so the wheel never passes to a parent widget.
    event->accept();
    const QPointF pos = event->position();
    if (!gestures_ || !hasPlotArea() || !axisRect()->rect().contains(pos.toPoint())) return;
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    // 120 angle units make one notch: one notch forward gives factor 0.8, zooming in, and one back
    // gives 1.25, both about the coordinate under the pointer.
    const double factor = std::pow(kWheelStep, steps);
    Q_EMIT zoomRequested(scaled(timeAxis(), xAxis->pixelToCoord(pos.x()), factor),
                         scaled(valueAxis(), yAxis->pixelToCoord(pos.y()), factor));
}

void ChartView::mousePressEvent(QMouseEvent* event)
{
    drag_ = Drag::None;
    const QPoint pos = event->position().toPoint();
    // Other buttons, or a chart with no plot area, go to QCustomPlot's own handler.
    if (event->button() != Qt::LeftButton || !hasPlotArea()) return QCustomPlot::mousePressEvent(event);
    // A cursor hit wins over panning. A pan needs gestures on and a press inside the axis rect,
    // and saves the press point and both spans so each move is measured from the press, not from
    // the last move. Any other left press is still accepted and starts no drag.
    if (cursorAt(pos, dragLine_)) {
        drag_ = Drag::Cursor;
    } else if (gestures_ && axisRect()->rect().contains(pos)) {
        drag_ = Drag::Pan;
        dragStart_ = pos;
        dragTime_ = timeAxis();
        dragValue_ = valueAxis();
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void ChartView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // With no drag, the pointer only changes shape over a grabbable line: a vertical split over L1
    // or L2, a horizontal split over T1 or T2.
    if (drag_ == Drag::None) {
        waveform::CursorLine line;
        if (cursorAt(pos, line))
            setCursor(line == waveform::CursorLine::L1 || line == waveform::CursorLine::L2 ? Qt::SplitVCursor
                                                                                       : Qt::SplitHCursor);
        else
            unsetCursor();
        return QCustomPlot::mouseMoveEvent(event);
    }
    event->accept();
    if (!hasPlotArea()) return;
    if (drag_ == Drag::Cursor) {
        const bool row = dragLine_ == waveform::CursorLine::L1 || dragLine_ == waveform::CursorLine::L2;
        Q_EMIT cursorDragged(dragLine_, (row ? pos.y() : pos.x()) - 1);
        return;
    }
    const waveform::PlotArea area = plotArea();
    // The shift is pixel distance times span per pixel: 100 pixels right over a 500-pixel-wide
    // area showing a 10-unit span gives dt 2, so the time axis moves 2 units down. dv is added
    // because pixel y grows downward while values grow upward.
    const double dt = (pos.x() - dragStart_.x()) * dragTime_.span() / area.width;
    const double dv = (pos.y() - dragStart_.y()) * dragValue_.span() / area.height;
    Q_EMIT panRequested({dragTime_.min - dt, dragTime_.max - dt}, {dragValue_.min + dv, dragValue_.max + dv});
}

void ChartView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases with no drag go to QCustomPlot; otherwise the drag ends and the pointer shape is
    // restored.
    if (drag_ == Drag::None) return QCustomPlot::mouseReleaseEvent(event);
    drag_ = Drag::None;
    unsetCursor();
    event->accept();
}

} // namespace tavimo::ui
