// The line lost while online, and found again: the worker paused and the
// port closed while the line is away, then quiet attempts to reopen the same
// port, scan, rebuild the active list and resume the worker. Nothing here
// shows a message: a front end says what happens in its own way.
#pragma once

#include "link/going_online.h"

namespace tavimo::link {

// The line is lost: pause the worker, close the port. The active list and
// the online flag stay, so that the open screen can resume. False when the
// worker did not pause in time.
bool dropLine(OnlineParts parts);

// One attempt to get the line back. 0 when the port opened, at least one
// controller answered the scan and the worker runs again; else the code of
// the step that failed (400, 401, 501) with the port closed again.
int reopenLine(OnlineParts parts, const OnlineLine& line);

// How often a lost line is tried again.
inline constexpr int kReopenEveryMs = 1000;

} // namespace tavimo::link
