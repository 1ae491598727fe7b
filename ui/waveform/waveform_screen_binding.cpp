// WaveformScreen's controls bound to the acquisition: buttons, fields, check
// boxes, the track bar, and the chart's gestures and cursors.
#include "ui/waveform/waveform_screen.h"

#include "ui/chart/cursor_chart.h"
#include "ui/number_edit.h"
#include "ui/radio_group.h"
#include "ui/waveform/track_bar.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

namespace tavimo::ui {

// Runs once from the constructor, after the build step has made every control. control<> looks
// controls up by object name, so a renamed control is no longer found here.
void WaveformScreen::connectControls()
{
    connect(control<QPushButton>("Button1"), &QPushButton::clicked, this, &WaveformScreen::collectClicked);
    connect(control<QPushButton>("Button2"), &QPushButton::clicked, this, &WaveformScreen::replayClicked);
    connect(control<QPushButton>("Button3"), &QPushButton::clicked, this, &WaveformScreen::loadClicked);
    connect(control<QPushButton>("Button4"), &QPushButton::clicked, this, &WaveformScreen::saveClicked);
    connect(control<QPushButton>("Button5"), &QPushButton::clicked, this, &WaveformScreen::closeClicked);
    // The display timer drives showTick; syncTimer starts and stops it.
    connect(&timer_, &QTimer::timeout, this, &WaveformScreen::showTick);
    connectFields();
    connectChart();
}

void WaveformScreen::connectFields()
{
    // A field change goes to the acquisition, which may bring the value
    // into range or refuse it; the fields then show what it holds.
    const auto onField = [this](const char* name, const std::function<void(double)>& apply) {
        UNumberEdit* e = control<UNumberEdit>(name);
        connect(e, &UNumberEdit::changed, this, [this, e, apply] {
            // While rendering_ is set, changes are ignored, so values the screen writes into the
            // fields are not applied again.
            if (rendering_) return;
            guarded([&] {
                apply(e->validValue());
                renderFields();
                render();
            });
        });
    };
    onField("IntervalEdit", [this](double v) {
        // syncTimer follows the new interval.
        acq_.setInterval(static_cast<int>(v));
        syncTimer();
    });
    onField("XWidthEdit", [this](double v) { acq_.setWidth(static_cast<int>(v)); });
    onField("UNumberEdit2", [this](double v) { acq_.setVerticalMax(v); });
    onField("UNumberEdit3", [this](double v) { acq_.setVerticalMin(v); });
    onField("OutputPositionEdit", [this](double v) { acq_.setOutputPosition(static_cast<int>(v)); });

    // No rendering_ check is needed here: clicked is emitted for user clicks, not for setChecked.
    const auto onButton = [this](QAbstractButton* b, const std::function<void(bool)>& apply) {
        connect(b, &QAbstractButton::clicked, this, [this, apply](bool checked) {
            guarded([&] {
                apply(checked);
                renderFields();
                render();
            });
        });
    };
    onButton(control<QToolButton>("SpeedButton1"), [this](bool) { acq_.restoreValueRange(); });
    onButton(control<QToolButton>("SpeedButton2"), [this](bool) { acq_.restoreWidth(); });
    onButton(control<QCheckBox>("CheckBox9"), [this](bool on) { acq_.setValueCursors(on); });
    onButton(control<QCheckBox>("CheckBox10"), [this](bool on) { acq_.setTimeCursors(on); });
    onButton(control<QCheckBox>("CheckBox11"), [this](bool on) { acq_.setLimitLines(on); });
    onButton(control<QCheckBox>("CheckBox12"), [this](bool on) { acq_.setJudgementBars(on); });
    // heads_[0..7] are CheckBox1..CheckBox8 and stand for controller IDs 0 to 7.
    for (int id = 0; id < 8; ++id)
        onButton(heads_[static_cast<std::size_t>(id)], [this, id](bool on) { acq_.setPlotted(id, on); });
    connect(selectId_, &RadioGroup::itemClicked, this, [this](int index) {
        guarded([&] {
            // The radio group's index is used as the selected controller ID.
            acq_.setSelectedId(index);
            renderFields();
            render();
        });
    });
    // valueChanged also fires when the screen sets the position itself, hence the rendering_
    // check.
    connect(trackBar_, &QSlider::valueChanged, this, [this](int position) {
        if (rendering_) return;
        guarded([&] {
            acq_.moveTrackBar(position); // refused while collecting or replaying
            renderTrackBar();
            renderChart();
        });
    });
}

void WaveformScreen::connectChart()
{
    ChartView* view = chart_->view();
    connect(view, &ChartView::drawn, this, &WaveformScreen::onChartDrawn);
    connect(chart_, &CursorChart::cursorMoved, this, &WaveformScreen::onCursorMoved);
    connect(view, &ChartView::zoomRequested, this, [this](const waveform::AxisSpan& t, const waveform::AxisSpan& v) {
        // The chart is redrawn only when the acquisition takes the zoom.
        if (acq_.afterZoom(t, v)) renderChart();
    });
    connect(view, &ChartView::panRequested, this, [this](const waveform::AxisSpan& t, const waveform::AxisSpan& v) {
        // Both pans run before the test, so a refused time pan does not skip the value pan.
        const bool time = acq_.panTime(t.min, t.max);
        const bool value = acq_.panValue(v.min, v.max);
        if (time || value) renderChart();
    });
}

void WaveformScreen::onChartDrawn(const waveform::PlotArea& area)
{
    // The cursors are worked out again from the current axes and plot area after every draw, so
    // they follow zooms and pans.
    cursors_.chartDrawn(acq_.axes(), area);
    renderCursors();
}

void WaveformScreen::onCursorMoved(waveform::CursorLine line, int scrollPosition)
{
    const waveform::WaveScreenConfig& f = acq_.fields();
    // With both cursor kinds off, a drag of a cursor line changes nothing.
    if (!f.MEASURE_CURSOR && !f.TIME_CURSOR) return;
    cursors_.move(line, scrollPosition);
    renderCursors();
}

} // namespace tavimo::ui
