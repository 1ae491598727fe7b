// buffer run: one data buffering run of one controller, driven through the
// same screen object as the window: the entry check, the controller
// selection, Start, the status ticks and the completion timer, the readout,
// the CSV file and the release of the controllers at the end.
#include "cli/cli_context.h"
#include "cli/command_output.h"
#include "cli/command_records.h"
#include "cli/csv_options.h"
#include "cli/online_session.h"
#include "cli/stop_signals.h"
#include "cli/subcommands.h"
#include "cli/terminal_operator.h"

#include "buffering/buffering_config.h"
#include "buffering/buffering_failures.h"
#include "buffering/buffering_rules.h"
#include "buffering/buffering_screen.h"
#include "files/app_config.h"
#include "window/precondition_checks.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

namespace tavimo::cli {

namespace {

using namespace std::chrono_literals;
using Clock = buffering::MonitorClock;

constexpr auto kStatusTick = 200ms;      // the screen's status timer
constexpr auto kTriggerAllowance = 10s;  // without --wait: how long the trigger may take
constexpr auto kReadableWithin = 10s;    // after the end, until the status shows the points

// Every option but --wait is required, so these defaults are replaced by the parsed values.
// runBuffer checks that triggerPoint is not above points, because each option's own range check
// allows that.
struct BufferArgs {
    int id = 0;
    int points = 10000;
    int rate = 4;
    int triggerPoint = 1;
    bool wait = false;
    std::string out;
    CsvOptions csv;
};

// Ctrl-C (or SIGTERM, SIGHUP) is the Cancel button of the readout's
// progress window.
class BufferOperator : public TerminalOperator {
public:
    bool cancelRequested() override { return stopRequested(); }
};

// Gives the index of `id` among the active controllers, or -1 when it is not active. runBuffer
// calls it only after session.requireActive(a.id) passed.
int positionOf(const link::ActiveControllers& active, int id)
{
    for (int i = 0; i < active.activeCount(); ++i)
        if (active.activeId(i) == id) return i;
    return -1;
}

// Failed is the starting value. It is what remains when the operator terminates, or when the run
// ends without readable points within kReadableWithin.
enum class WaitEnd { Readable, Interrupted, TimedOut, Failed };

// Status ticks every 200 ms, the completion timer when it is due, the stored
// points on the progress bar; until the points can be read.
WaitEnd waitForRun(buffering::BufferingScreen& screen, buffering::BufferingRecord& record, BufferOperator& op,
                   const BufferArgs& a)
{
    const auto start = Clock::now();
    // With --wait there is no deadline. Otherwise the limit is the predicted run time plus
    // kTriggerAllowance: a predicted 5000 ms gives a deadline 15 s after start.
    const auto runTime = std::chrono::milliseconds(buffering::predictedRunMs(a.points, a.rate));
    std::optional<Clock::time_point> deadline;
    if (!a.wait) deadline = start + runTime + kTriggerAllowance;
    std::optional<Clock::time_point> endedAt;
    op.progressBegin(a.points);
    WaitEnd end = WaitEnd::Failed;
    // `next` advances on a fixed 200 ms grid from `start`. If one tick's work overran, sleep_until
    // returns at once, and the ticks do not drift later.
    for (auto next = start;; ) {
        next += kStatusTick;
        std::this_thread::sleep_until(next);
        const auto now = Clock::now();
        // A stop signal is checked before termination, so Ctrl-C yields Interrupted. A terminated
        // operator breaks out with Failed.
        if (stopRequested()) {
            end = WaitEnd::Interrupted;
            break;
        }
        if (op.terminated()) break;
        screen.statusTick(now);
        // The completion timer fires on the first tick at or after its due time.
        if (const auto due = screen.completionDueAt(); due && now >= *due) screen.completionTimerFired(now);
        // The stored count is clamped to 0..points so the progress bar never leaves its range.
        if (const auto s = record.copy()) op.progressSet(std::clamp(s->storedCount, 0, a.points));
        // Points are readable only when the screen enables Read and the monitor has nothing
        // pending.
        if (screen.controls().read && !screen.monitor().pending()) {
            end = WaitEnd::Readable;
            break;
        }
        // The first tick with nothing pending records endedAt. The deadline is checked only while
        // something is pending, so a run that has ended is never reported as TimedOut.
        if (!screen.monitor().pending()) {
            if (!endedAt) endedAt = now;
            if (now - *endedAt > kReadableWithin) break; // ended, yet nothing to read
        } else if (deadline && now > *deadline) {
            end = WaitEnd::TimedOut;
            break;
        }
    }
    // Every exit from the loop is a break, so progressEnd always follows progressBegin.
    op.progressEnd();
    return end;
}

int runBuffer(CliContext& ctx, const BufferArgs& a)
{
    useCliLanguage();
    const std::filesystem::path out(a.out);
    std::error_code ec;
    // A bare file name has an empty parent and skips this check. The error_code overload of
    // is_directory does not throw.
    if (!out.parent_path().empty() && !std::filesystem::is_directory(out.parent_path(), ec)) {
        std::cerr << "tavimo-cli: " << a.out << ": no such folder\n";
        return kExitFailed;
    }
    // This is a usage error, exit 2, and it is caught before the line is opened.
    if (a.triggerPoint > a.points) {
        std::cerr << "tavimo-cli: --trigger-point must not exceed --points\n";
        return kExitUsage;
    }
    files::AppConfig appConfig;
    settings::SettingsModel unusedModel;
    // Only appConfig is used, to pick the CSV language and format; the settings model this call
    // also fills is discarded.
    files::loadAppConfig(files::appConfigPath(), appConfig, unusedModel);
    const CsvChoice file = csvChoice(appConfig, a.csv);
    buffering::BufferScreenConfig config = buffering::loadBufferConfig(files::appConfigPath());
    // The run settings from the configuration file are replaced by this command's points, rate and
    // trigger point.
    config.setRunSettings({1, a.points, a.rate, a.triggerPoint});

    BufferOperator op;
    OnlineSession session(ctx, op);
    if (!session.goOnline()) return kExitFailed;
    if (!session.requireActive(a.id)) return kExitFailed;
    auto opCtx = session.context();
    if (!window::checkLoggingPreconditions(opCtx).passed) return kExitFailed;

    auto& shared = session.shared();
    buffering::BufferingRecord record(shared);
    buffering::BufferingScreen screen({opCtx, record}, config);
    screen.open(positionOf(session.active(), a.id));
    // The buffering screen mode is set on the shared state before the worker is woken. It is reset
    // to 0 on the way out.
    shared.screenMode = static_cast<int>(measure::ScreenMode::Buffering);
    session.wakeWorker();

    int status = kExitFailed;
    const auto selected = record.copy();
    // The selection counts only when the record now names the requested controller.
    if (op.terminated() || !selected || selected->controllerId != a.id) {
        std::cerr << "tavimo-cli: controller " << a.id << " could not be selected\n";
    } else if (selected->maxPoints < a.points) {
        std::cerr << "tavimo-cli: controller " << a.id << " buffers at most " << selected->maxPoints << " points\n";
    } else {
        GracefulStop stopScope;
        // The toggle is Start. If it fails, status stays kExitFailed and the code below still
        // closes the screen and goes offline.
        if (screen.toggle() == buffering::kCodeOk) {
            switch (waitForRun(screen, record, op, a)) {
            case WaitEnd::Readable:
                if (screen.read() == buffering::kCodeOk &&
                    screen.save(out, file.language, file.format) == buffering::kCodeOk) {
                    // interval_ms is the rate times kRateUnitMs, matching the "x * 0.025 ms" of
                    // the --rate help.
                    ctx.output().record(bufferRunRecord(static_cast<long long>(screen.data().size()),
                                                        screen.data().rate(),
                                                        buffering::kRateUnitMs * screen.data().rate(), a.out));
                    status = kExitOk;
                }
                break;
            case WaitEnd::Interrupted:
                std::cerr << "tavimo-cli: interrupted; the run is stopped\n";
                // Interrupted and TimedOut both stop the run on the controller; Failed leaves the
                // run as it is.
                screen.stop();
                break;
            case WaitEnd::TimedOut:
                std::cerr << "tavimo-cli: the run did not complete in time (no trigger?); it is stopped. "
                             "Use --wait to wait without a limit\n";
                screen.stop();
                break;
            case WaitEnd::Failed:
                std::cerr << "tavimo-cli: the run ended without points to read\n";
                break;
            }
        }
    }
    // The release of the screen's close: buffering switched off again.
    if (!op.terminated() && screen.close() != buffering::kCodeOk) status = kExitFailed;
    // Reset even after a failure, before the session goes offline.
    shared.screenMode = 0;
    // A failed goOffline, or a termination, turns a successful run into kExitFailed.
    if (session.goOffline() != 0 || op.terminated()) status = kExitFailed;
    return status;
}

} // namespace

void addBufferCommands(CLI::App& app, CliContext& ctx)
{
    auto* buffer = app.add_subcommand("buffer", "The controllers' own data buffering");
    // `buffer` alone is not a command; `run` must follow.
    buffer->require_subcommand(1);
    auto a = std::make_shared<BufferArgs>();
    auto* run = buffer->add_subcommand(
        "run", "Start a buffering run of one controller, wait for it to complete, read the points and save them as CSV");
    run->add_option("--id", a->id, "Controller ID")->required()->check(CLI::Range(0, 7));
    run->add_option("--points", a->points, "Number of points to buffer (1 to 50000)")
        ->required()
        ->check(CLI::Range(1, buffering::kMaxBufferPoints));
    run->add_option("--rate", a->rate, "Buffering rate x: one point every x * 0.025 ms (1 to 32767)")
        ->required()
        ->check(CLI::Range(buffering::kMinRate, buffering::kMaxRate));
    // The range allows up to the buffer maximum; runBuffer checks that the trigger point is not
    // above --points.
    run->add_option("--trigger-point", a->triggerPoint, "Position of the trigger among the points (1 to --points)")
        ->required()
        ->check(CLI::Range(1, buffering::kMaxBufferPoints));
    run->add_flag("--wait", a->wait,
                  "Wait for the trigger without a time limit (default: give up 10 s after the predicted run time)");
    run->add_option("--out", a->out, "CSV file to write (.CSV; an existing file is kept as .BAK)")->required();
    addCsvOptions(*run, a->csv);
    addJsonFlag(*run, ctx);
    run->callback([&ctx, a] { ctx.action = [&ctx, a] { return runBuffer(ctx, *a); }; });
}

} // namespace tavimo::cli
