// SIGTERM, SIGHUP (a logout, a service manager) and SIGINT (Ctrl-C) end the window program
// through its normal close: offline, worker ended, port closed with its line
// settings put back, configuration saved.
#pragma once

#include <functional>

class QObject;

namespace tavimo::gui {

// Catches the three signals from now on. A signal is kept until a handler is
// given (call first in main, so that none ends the program unsaved).
void catchStopSignals();

// `handler` runs on the user-interface thread for each caught signal, one
// caught earlier at the next turn of the event loop; it lives as long as
// `owner`.
void onStopSignal(QObject* owner, std::function<void()> handler);

} // namespace tavimo::gui
