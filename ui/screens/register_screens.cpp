/*
 * Registers the waveform, measured-value and buffering windows with the screen registry, so the
 * main window can open them by screen mode or form name.
 */
#include "ui/screens/register_screens.h"

#include "ui/buffering/buffering_window.h"
#include "ui/measure/register_measure_windows.h"
#include "ui/waveform/waveform_screen.h"

namespace tavimo::ui {

void registerScreens()
{
    registerWaveformScreen();
    registerMeasureWindows();
    registerBufferingScreen();
}

} // namespace tavimo::ui
