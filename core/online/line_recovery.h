// The line lost while online, and found again: the worker paused and the
// port closed while the line is away, then quiet attempts to reopen the same
// port, scan, rebuild the active list and resume the worker. Nothing here
// shows a message or touches a window: the online runtime runs these on its
// own thread and the front ends read its state.
#pragma once

#include "link/active_list.h"
#include "link/commands.h"
#include "link/going_online.h"
#include "link/worker_control.h"
#include "measure/shared_data.h"

namespace tavimo::online {

// What dropping and reopening the line use: the polling worker itself (not
// a user's claim on it).
struct LineParts {
    link::CommandSet& commands;
    link::ActiveControllers& active;
    link::WorkerControl& worker;
    measure::SharedData& shared;
};

// The line is lost: pause the worker, close the port, mark the values stale
// and clear them. The active list and the online flag stay, so that the open
// screen can resume. False when the worker did not pause in time.
bool dropLine(LineParts parts);

// One attempt to get the line back. 0 when the port opened, at least one
// controller answered the scan and the worker runs again; else the code of
// the step that failed (400, 401, 501) with the port closed again. The
// controllers that were active before and did not answer the scan stay in
// the list as silent: the worker tries them again now and then, and they
// come back when they answer.
int reopenLine(LineParts parts, const link::OnlineLine& line);

// How often a lost line is tried again.
inline constexpr int kReopenEveryMs = 1000;

} // namespace tavimo::online
