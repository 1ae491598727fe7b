// The screens and dialogs that come with their own windows (measured values,
// waveform, buffering, calibration, calculation setting) register here; the
// main window's screen switch and buttons open whatever is registered.
#pragma once

#include <QWidget>

#include <functional>
#include <string_view>

namespace tavimo::ui {

class MainWindow;

// A screen that is running a modal action (the buffering readout with its
// Cancel button) says so; the main window then neither switches screens,
// goes offline nor closes.
class BusyScreen {
public:
    virtual ~BusyScreen() = default;
    virtual bool screenBusy() const = 0;
};

// A screen holding data the user has not saved asks before it goes (the
// screen switch, going offline, closing the program); false keeps it open
// and the main window leaves everything as it is.
class DiscardingScreen {
public:
    virtual ~DiscardingScreen() = default;
    virtual bool mayCloseScreen() = 0;
};

// A screen that records what the line delivers ends its recording when the
// line returns with other controllers (the screen is then opened anew):
// true when a recording ended for that reason.
class RecordingScreen {
public:
    virtual ~RecordingScreen() = default;
    virtual bool endRecordingForNewControllers() = 0;
};

// The screen lets its unsaved data go (it asks); false keeps it. True for a
// screen without such data.
inline bool screenMayClose(QWidget* screen)
{
    auto* s = dynamic_cast<DiscardingScreen*>(screen);
    return !s || s->mayCloseScreen();
}

// Creates the screen of a screen mode (1 measured values, 2 waveform,
// 3 buffering), shown by the main window and destroyed when switched away.
using ScreenFactory = std::function<QWidget*(MainWindow& main)>;
void registerScreen(int mode, ScreenFactory factory);
ScreenFactory screenFactory(int mode);

// Runs a modal dialog of the main window ("TForm5" calibration, "TForm7"
// calculation setting).
using DialogRunner = std::function<void(MainWindow& main)>;
void registerDialog(std::string_view form, DialogRunner runner);
DialogRunner dialogRunner(std::string_view form);

} // namespace tavimo::ui
