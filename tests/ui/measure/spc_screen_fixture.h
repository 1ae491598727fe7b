// The SPC screen opened as a user opens it: online against the simulator
// (IDs 0 and 3 holding their known values) with the configuration's [SPC]
// section given, the measured-value screen, then "SPC...".
#pragma once

#include "measure_windows_fixture.h"

#include "../../e2e/known_values.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/measured_value_window.h"
#include "ui/measure/spc_window.h"

#include <string>

namespace tavimo::testkit {

// The live-data row whose SPC screen is shown, or null when a step failed.
inline ui::LiveDataPanel* openSpcScreen(MeasureWindowsFixture& f, const std::string& spcSection)
{
    ui::registerMeasureWindows();
    f.writeConfig("[ENVIRONMENT]\r\nSEND_INTERVAL=0\r\nLANGUAGE=1\r\n[RS232C]\r\nTIMEOUT=0\r\n[SPC]\r\n" + spcSection);
    f.open({0, 3});
    holdKnownValues(*f.sim);
    QTest::mouseClick(f.window->findChild<QPushButton*>("OnlineButton"), Qt::LeftButton);
    auto* screen = qobject_cast<ui::MeasuredValueWindow*>(f.window->openScreen());
    if (!screen) return nullptr;
    ui::LiveDataPanel* panel = screen->liveData();
    QTest::mouseClick(panel->spcButton(), Qt::LeftButton);
    return panel->spcWindow() && panel->spcWindow()->isVisible() ? panel : nullptr;
}

} // namespace tavimo::testkit
