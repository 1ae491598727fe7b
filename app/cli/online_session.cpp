/*
 * Builds one subcommand's online state: a polling worker over the shared active list and shared
 * data, a control wrapping that worker, and a runtime using both. The constructor marks the
 * checked controllers and routes reporter messages to the terminal operator. The line is opened
 * through goOnline, or in the background through awaitLine. context() hands the same parts to
 * settings operations. The destructor goes offline, releases control and worker, closes the port,
 * and only then stops the forwarding. The file also adds the --ids option and turns batch results
 * into an exit status.
 */
#include "cli/online_session.h"

#include "cli/stop_signals.h"
#include "cli/terminal_reporter.h"

#include "link/going_online.h"
#include "catalog/catalog.h"
#include "catalog/failure_codes.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>

namespace tavimo::cli {

namespace {

// The INTERVAL and PRIORITY defaults of the configuration.
constexpr int kStatusDivider = 40;
constexpr int kPriority = 2;

} // namespace

OnlineSession::OnlineSession(CliContext& ctx, TerminalOperator& op, SessionOptions options)
    : ctx_(ctx), op_(op), options_(std::move(options))
{
    // The order is required: the control wraps the worker, and the runtime takes the control.
    worker_ = std::make_unique<measure::PollingWorker>(ctx_.commands(), active_, shared_, kStatusDivider, kPriority);
    control_ = std::make_unique<link::WorkerControlFor<measure::PollingWorker>>(*worker_);
    runtime_ = std::make_unique<online::OnlineRuntime>(online::LineParts{ctx_.commands(), active_, *control_, shared_});
    // With no --ids every controller is checked; otherwise only those listed. For example, ids
    // {0,2} checks 0 and 2. IDs outside 0 to kMaxControllers-1 are ignored.
    for (int id = 0; id < link::kMaxControllers; ++id)
        shared_.checks.checked[static_cast<std::size_t>(id)] = options_.ids.empty();
    for (int id : options_.ids)
        if (id >= 0 && id < link::kMaxControllers) shared_.checks.checked[static_cast<std::size_t>(id)] = true;
    ctx_.reporter().forwardTo(&op_);
}

OnlineSession::~OnlineSession()
{
    shared_.screenMode = 0;
    goOffline();
    control_.reset();
    // The port is closed after the worker has been joined, so no thread is still using it.
    worker_.reset(); // terminates and joins the worker
    ctx_.port().closePort();
    ctx_.reporter().forwardTo(nullptr);
}

link::OnlineParts OnlineSession::parts()
{
    return {ctx_.commands(), active_, *control_, op_, view_};
}

link::OnlineLine OnlineSession::onlineLine()
{
    link::OnlineLine line;
    line.port = ctx_.portName();
    line.speed = ctx_.options.speed;
    line.parity = ctx_.options.parity;
    line.stop = ctx_.options.stop;
    line.timeoutIndex = ctx_.options.timeoutIndex;
    line.versionIndex = options_.versionIndex;
    return line;
}

std::optional<link::OnlineLine> OnlineSession::lineToOpen()
{
    // The check-code mode is set before each opening, so the line uses the current --bcc.
    ctx_.link().setCheckCodeMode(ctx_.options.bcc);
    link::OnlineLine line = onlineLine();
    if (line.port.empty()) {
        std::cerr << "tavimo-cli: no port given (use --port DEVICE or --demo)\n";
        return std::nullopt;
    }
    return line;
}

bool OnlineSession::goOnline()
{
    const auto toOpen = lineToOpen();
    if (!toOpen) return false;
    const link::OnlineLine& line = *toOpen;
    const int code = link::goOnline(parts(), line);
    // Only a port that could not be opened is said here.
    if (code == shell::kCodePortNotOpened) std::cerr << ctx_.portFailureText(line.port) << "\n";
    // An end asked for while going online counts as failure even when the code is Ok.
    return code == shell::kCodeOk && !op_.terminated();
}

bool OnlineSession::awaitLine()
{
    const auto line = lineToOpen();
    // The runtime starts as if the line were already lost, so its reconnect loop does the first
    // opening too.
    if (line) runtime_->startLost(*line, "not yet opened");
    return line.has_value();
}

int OnlineSession::goOffline()
{
    // Asked to end by a signal: a transaction that a silent or trickling
    // peer holds ends now instead of at its timeouts (a reopening under way
    // is ended by the runtime's stop in any case).
    const bool cut = stopRequested();
    if (cut) ctx_.port().interrupt();
    runtime_->stop();
    const int code = link::goOffline(parts());
    // The interrupt is cleared after going offline, so that later transactions on the port are not
    // cut.
    if (cut) ctx_.port().clearInterrupt();
    return code;
}

settings::OperationContext OnlineSession::context()
{
    return settings::OperationContext{
        ctx_.commands(), active_, *control_, shared_, op_, ctx_.options.timeoutIndex, options_.sendIntervalMs};
}

bool OnlineSession::requireActive(int id)
{
    if (active_.isActive(id)) return true;
    op_.showMessage(shell::controllerMessage(id, shell::Msg::ControllerNotConnected));
    return false;
}

std::vector<int> OnlineSession::reportMissing()
{
    std::vector<int> missing;
    for (int id = 0; id < link::kMaxControllers; ++id) {
        const bool requested = std::find(options_.ids.begin(), options_.ids.end(), id) != options_.ids.end();
        // Only IDs listed in --ids are checked; with no --ids nothing is reported missing.
        if (requested && !requireActive(id)) missing.push_back(id);
    }
    return missing;
}

void addIdsOption(CLI::App& command, std::vector<int>& ids)
{
    command.add_option("--ids", ids, "Checked controllers, e.g. 0,2 (default: all connected)")
        ->delimiter(',')
        ->check(CLI::Range(0, 7));
}

int batchExitStatus(const settings::BatchResult& result, const TerminalOperator& op, bool (*failed)(int outcome),
                    const std::vector<int>& missing)
{
    if (result.code != shell::kCodeOk || op.terminated() || !missing.empty()) return kExitFailed;
    // Outcomes marked not attempted never fail the batch; every other outcome goes to `failed`.
    for (int outcome : result.outcomes)
        if (outcome != shell::kOutcomeNotAttempted && failed(outcome)) return kExitFailed;
    return kExitOk;
}

} // namespace tavimo::cli
