// `serve`'s loop: one line run unattended. It waits for the line without
// failing (a line absent at start is tried every second), reconnects it
// whenever it is lost, follows the line's controllers, runs the outputs of
// its setup through the live pump, says each event once, keeps systemd
// told (READY, STATUS, WATCHDOG from the tick loop itself, RELOADING on
// SIGHUP, STOPPING) and ends cleanly on SIGTERM or Ctrl-C with a summary.
#pragma once

#include "cli/cli_context.h"
#include "cli/serve_setup.h"
#include "cli/service_log.h"
#include "cli/systemd_notify.h"

namespace tavimo::cli {

// Runs until asked to stop; the exit status (0: every output whole).
int runLineService(CliContext& ctx, const ServeArgs& args, ServeSetup setup);

} // namespace tavimo::cli
