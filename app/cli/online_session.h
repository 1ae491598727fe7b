// tavimo-cli's online state for one subcommand: the active list, the shared
// buffers and the polling worker, going online on the context's line and
// offline again when the session ends. The batch and controller operations
// run on its OperationContext, as they do in the window.
#pragma once

#include "cli/cli_context.h"
#include "cli/terminal_operator.h"

#include "link/active_list.h"
#include "link/going_online.h"
#include "link/worker_control.h"
#include "measure/polling_worker.h"
#include "measure/shared_data.h"
#include "online/online_runtime.h"
#include "settings/operation_context.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <vector>

namespace tavimo::cli {

struct SessionOptions {
    std::vector<int> ids; // checked controllers; empty: all
    int sendIntervalMs = settings::kDefaultSendIntervalMs;
    int versionIndex = 0;
};

class OnlineSession {
public:
    OnlineSession(CliContext& ctx, TerminalOperator& op, SessionOptions options = {});
    ~OnlineSession(); // goes offline, ends the worker
    OnlineSession(const OnlineSession&) = delete;
    OnlineSession& operator=(const OnlineSession&) = delete;

    // Opens the line, scans, resumes the worker; false after the failure
    // was shown.
    bool goOnline();
    // 0, or 500 (shown).
    int goOffline();
    // The line while online: the lost-line rule and, when asked, the
    // reconnecting, on the runtime's own thread.
    online::OnlineRuntime& runtime() { return *runtime_; }
    // Starts the runtime on this session's line.
    void watchLine(bool reconnect) { runtime_->start(reconnect, onlineLine()); }
    // Instead of goOnline(): the runtime opens the line on its own thread,
    // at once and then every second until a controller answers, and
    // reconnects it whenever it is lost; nothing here waits for the line.
    // False (said) without a port.
    bool awaitLine();

    settings::OperationContext context();
    measure::SharedData& shared() { return shared_; }
    // After changing the screen mode or the collect flag: the worker's idle
    // wait ends at once.
    void wakeWorker() { worker_->wake(); }
    const link::ActiveControllers& active() const { return active_; }
    // False, after naming the controller ("ID" + id + its message), when
    // `id` is not in the active list.
    bool requireActive(int id);
    // Names every requested controller (--ids) that did not answer the
    // scan, one message each; returns their IDs in ascending order.
    std::vector<int> reportMissing();

private:
    link::OnlineParts parts();
    link::OnlineLine onlineLine();
    // The line to open, the check-code mode set; nothing (said) without a port.
    std::optional<link::OnlineLine> lineToOpen();

    CliContext& ctx_;
    TerminalOperator& op_;
    SessionOptions options_;
    link::ActiveControllers active_;
    measure::SharedData shared_;
    std::unique_ptr<measure::PollingWorker> worker_;
    std::unique_ptr<link::WorkerControl> control_;
    std::unique_ptr<online::OnlineRuntime> runtime_;
    link::OnlineView view_; // no windows: every step is a no-op
};

// Adds --ids to a subcommand: a comma-separated list of controller IDs.
void addIdsOption(CLI::App& command, std::vector<int>& ids);

// The exit status of a per-controller batch: failure when the operation
// failed, the program was asked to end, a requested controller was missing
// or a controller had `failed` outcome.
int batchExitStatus(const settings::BatchResult& result, const TerminalOperator& op, bool (*failed)(int outcome),
                    const std::vector<int>& missing = {});

} // namespace tavimo::cli
