// Where a screen window (measured values, waveform, buffering) opens: at
// its remembered position when that lies on a screen, kept inside the
// screen each time; with none remembered (0, 0) or one left on a screen that
// is gone, beside the main window (to its right, else below it) where the
// window fits on the main window's screen, so that it does not cover the
// main window's controls; failing that, still beside it, pushed inside the
// screen over whichever edge of the main window that covers less; a window
// larger than the screen is left where the window manager puts it.
#pragma once

class QWidget;

namespace tavimo::ui {

void placeScreenWindow(QWidget& window, const QWidget& main, int left, int top);

// The bottom edge, in screen coordinates, of the main window's row of screen
// buttons; above the main window when it has none.
int screenButtonsBottom(const QWidget& main);

// Moves a top-level window, frame included, inside the available geometry
// of its screen, first making it smaller (not below its minimum size) where
// it is larger than that. Before the window is first shown its frame is not
// known: it is taken to be that of `framedLike` (a shown window), if given.
void fitInsideScreen(QWidget& window, const QWidget* framedLike = nullptr);
// From now on the window is fitted each time it is shown and each time its
// own layout (not the user) changes its size: texts of another language or
// font make a window grow after it has been placed.
void keepInsideScreen(QWidget& window);

} // namespace tavimo::ui
