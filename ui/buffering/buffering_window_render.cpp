// BufferingWindow's rendering: the status, the enabled controls, the axis
// texts, the cursor read-outs, the chart and the grid from the screen's core
// state.
#include "ui/buffering/buffering_window.h"

#include "catalog/screen_keys.h"
#include "ui/buffering/buffering_grid_model.h"
#include "ui/buffering/buffering_plot.h"
#include "ui/chart/cursor_chart.h"
#include "ui/number_edit.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"
#include "ui/screen_texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace tavimo::ui {

namespace {

// The controls the enabling rules switch.
constexpr const char* kViewControls[] = {"BitBtn1",     "SpeedButton1", "SpeedButton2", "Button5",
                                         "XWidthEdit",  "UNumberEdit2", "UNumberEdit3", "TrackBar1",
                                         "CheckBox9",   "CheckBox10"};

} // namespace

void BufferingWindow::showData()
{
    // Every point is sent again and the grid model is reloaded, which redraws the grid's rows.
    plot_->showPoints(screen_->data());
    gridModel_->reload();
}

void BufferingWindow::renderControls()
{
    // The enabling rules are taken as a copy. The status texts are read by reference, straight
    // from the screen.
    const buffering::BufferingControls c = screen_->controls();
    const buffering::StatusTexts& s = screen_->status();
    control<QLabel>("Label20")->setText(qs(s.run));
    control<QLabel>("Label21")->setText(qs(s.trigger));
    control<QLabel>("Label22")->setText(qs(s.count));
    auto* startStop = control<QPushButton>("Button1");
    startStop->setText(qs(c.startStopCaption));
    startStop->setEnabled(c.startStop);
    control<QWidget>("Button2")->setEnabled(c.read);
    control<QWidget>("BitBtn2")->setEnabled(c.settings);
    ids_->setEnabled(c.idList);
    // The radio group is set back to the screen's selection, so a choice the screen refused shows
    // the old controller again.
    ids_->setItemIndex(screen_->selectedPosition());
    control<QWidget>("Button3")->setEnabled(c.load);
    control<QWidget>("Button4")->setEnabled(c.save);
    // Every view control follows the single flag c.view; a name with no widget is skipped.
    for (const char* name : kViewControls)
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) w->setEnabled(c.view);
    // The value and time cursor bars are enabled separately from c.view.
    chart_->setCursorControlsEnabled(c.valueCursorBars, c.timeCursorBars);
    grid_->setVisible(c.gridVisible);
}

void BufferingWindow::renderAxisTexts()
{
    const buffering::UnitTexts t = buffering::unitTexts(screen_->view().unit());
    control<QLabel>("Label13")->setText(qs(t.rangeLabel));
    control<QLabel>("Label14")->setText(qs(t.widthLabel));
    chart_->view()->setAxisTitles(qs(t.axisTitle), screenProperty(chart_->view(), shell::property::kLeftAxisTitle));
}

void BufferingWindow::renderReadouts()
{
    const waveform::CursorReadouts r = screen_->view().readouts();
    control<QLabel>("StaticText1")->setText(qs(r.L1));
    control<QLabel>("StaticText2")->setText(qs(r.L2));
    control<QLabel>("StaticText3")->setText(qs(r.PP));
    control<QLabel>("StaticText4")->setText(qs(r.T1));
    control<QLabel>("StaticText5")->setText(qs(r.T2));
    control<QLabel>("StaticText6")->setText(qs(r.RL));
}

void BufferingWindow::renderCursors()
{
    const buffering::BufferingView& view = screen_->view();
    chart_->showCursors(view.cursors().positions(), view.fields().MEASURE_CURSOR, view.fields().TIME_CURSOR);
}

void BufferingWindow::render()
{
    // While the flag is set, the checkbox, slider, grid and cursor handlers return at once.
    // Setting their values here therefore does not feed back into the view, and a nested render
    // call is dropped.
    if (rendering_) return;
    rendering_ = true;
    const buffering::BufferingView& view = screen_->view();
    const buffering::BufferScreenConfig& f = view.fields();
    renderControls();
    renderAxisTexts();
    // Each field is written only when it differs from the view, so an unchanged value is not set
    // again. For example, a field showing 50 with HORIZONTAL at 30 gets SetValue(30).
    if (static_cast<int>(width_->validValue()) != f.HORIZONTAL) width_->SetValue(f.HORIZONTAL);
    if (max_->validValue() != f.VERTICAL_MAX) max_->SetValue(f.VERTICAL_MAX);
    if (min_->validValue() != f.VERTICAL_MIN) min_->SetValue(f.VERTICAL_MIN);
    control<QCheckBox>("CheckBox9")->setChecked(f.MEASURE_CURSOR);
    control<QCheckBox>("CheckBox10")->setChecked(f.TIME_CURSOR);

    const buffering::ReplayBar& r = view.replay();
    // The range is set before the value because QSlider clamps its value to its current range; the
    // other order could clamp a new position to the old bounds.
    replay_->setRange(r.min, r.max);
    replay_->setValue(r.position);

    plot_->showMark(screen_->data().mark());
    chart_->view()->setAxes(view.axes().time, view.axes().value);
    renderCursors();
    // The redraw comes after the axes and cursors are set, so the readouts that follow match the
    // chart as drawn.
    chart_->view()->redraw();
    renderReadouts();
    // The flag is cleared on the only exit after it was set, so later signals reach their handlers
    // again.
    rendering_ = false;
}

} // namespace tavimo::ui
