#include "cli/line_service.h"

#include "cli/online_session.h"
#include "cli/stop_signals.h"
#include "cli/terminal_operator.h"

#include "live/live_pump.h"
#include "recording/recorder.h"
#include "live/output_kinds.h"
#include "service/service_status.h"
#include "stats/judgement_limits.h"
#include "stats/spc_sink.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

namespace tavimo::cli {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = live::kTickPeriod;
constexpr auto kStatusEvery = std::chrono::seconds(1);
constexpr auto kRateOver = std::chrono::seconds(5);

std::string idList(const std::vector<int>& ids)
{
    std::string text;
    for (int id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text.empty() ? "none" : text;
}

std::string duration(Clock::duration d)
{
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    return std::to_string(s / 3600) + "h" + std::to_string(s / 60 % 60) + "m" + std::to_string(s % 60) + "s";
}

class LineService {
public:
    LineService(CliContext& ctx, const ServeArgs& args, ServeSetup setup)
        : ctx_(ctx), args_(args), setup_(std::move(setup)), session_(ctx, op_),
          pump_(session_.shared(), session_.active(), session_.runtime(), pumpOptions())
    {
    }

    int run();

private:
    static live::PumpOptions pumpOptions()
    {
        live::PumpOptions o;
        o.ticksWhileLost = true; // the recording keeps its cadence while the line is away
        return o;
    }
    live::OutputContext outputContext() const
    {
        live::OutputContext c;
        c.counters = &ctx_.link().counters();
        return c; // a broker is never waited for: the ticks go on meanwhile
    }
    void say(const std::string& text) const { log_.info(text); }
    void step();
    void firstOnline();
    void startLimitsRead();
    void takeLimits();
    void endLimitsRead();
    void applyLimits();
    void reload();
    void keepSystemdTold(Clock::time_point now, bool force);
    std::string status();

    CliContext& ctx_;
    const ServeArgs& args_;
    ServeSetup setup_;
    ServiceLog log_;
    SystemdNotifier systemd_;
    TerminalOperator op_;
    OnlineSession session_;
    live::LivePump pump_;
    live::StartedOutputs started_;

    bool online_ = false; // the line was there at least once
    std::chrono::system_clock::time_point since_ = std::chrono::system_clock::now();
    // The judgement limits, read once on a thread of its own (a silent
    // controller's timeouts never hold up the ticks) and kept for outputs
    // a reload makes anew.
    struct LimitsRead {
        bool done = false; // false: the line was away; tried again when it is back
        bool ok = false;
        std::array<std::optional<sinks::Limits>, 8> limits{};
    };
    std::future<LimitsRead> limitsReading_;
    std::array<std::optional<sinks::Limits>, 8> limits_{};
    bool limitsRead_ = false;
    std::deque<Clock::time_point> recentTicks_;
    std::uint64_t losses_ = 0, returns_ = 0;
    unsigned long reloadsSeen_ = 0;
    Clock::time_point nextWatchdog_{}, nextStatus_{};
    std::string statusSent_;
    std::filesystem::path recordFile_; // the recording file said last
};

int LineService::run()
{
    std::string error;
    if (!live::startOutputs(setup_.plan, outputContext(), pump_.outputs(), started_, error,
                            [this](const std::string& text) { say(text); })) {
        log_.error(error);
        pump_.outputs().finish();
        return kExitFailed;
    }
    for (const std::string& line : service::describeServe(setup_.line, setup_.plan)) say("runs " + line);
    if (!session_.awaitLine()) return kExitUsage;
    auto& shared = session_.shared();
    {
        std::lock_guard lock(shared.measureLock);
        shared.snapshot.clear();
    }
    shared.screenMode = static_cast<int>(measure::ScreenMode::MeasuredValues);
    session_.wakeWorker();
    pump_.begin(); // no columns until the line is there; the outputs hear it is away
    say("waiting for the line " + ctx_.portName());

    GracefulStop stopScope;
    HangupReloads reloadScope;
    reloadsSeen_ = reloadRequests();
    const auto start = Clock::now();
    systemd_.send("READY=1");
    keepSystemdTold(start, true);
    auto next = start + kTick;
    while (!stopRequested()) {
        std::this_thread::sleep_until(std::min(next, nextWatchdog_));
        const auto now = Clock::now();
        keepSystemdTold(now, false);
        if (now < next) continue;
        if (const unsigned long asked = reloadRequests(); asked != reloadsSeen_) {
            reloadsSeen_ = asked;
            reload();
        }
        step();
        // The next tick from the end of this one: a late step is never
        // followed by a burst of ticks of the same time.
        next = std::max(next + kTick, Clock::now() + kTick / 2);
    }

    systemd_.send("STOPPING=1");
    say("stopping");
    endLimitsRead();
    shared.screenMode = 0;
    const bool offline = session_.goOffline() == 0;
    bool whole = true;
    for (const auto& summary : pump_.outputs().finish()) {
        if (!summary.text.empty()) (summary.lostData ? log_.warning(summary.text) : say(summary.text));
        whole = whole && !summary.lostData;
    }
    started_ = {};
    say("served " + duration(Clock::now() - start) + ": " + std::to_string(pump_.ticks()) + " ticks, the line lost " +
        std::to_string(losses_) + " times and back " + std::to_string(returns_) + " times");
    return offline && whole ? kExitOk : kExitFailed;
}

void LineService::step()
{
    online::OnlineRuntime& runtime = session_.runtime();
    if (!online_) {
        if (runtime.state() != online::OnlineRuntime::State::Live) return;
        firstOnline();
    }
    const live::LivePump::Step s = pump_.step();
    if (s.line.lost) {
        ++losses_;
        since_ = std::chrono::system_clock::now();
        log_.warning("line lost: " + runtime.lostReason() + "; reopening " + ctx_.portName() + " every second");
    }
    if (s.line.returned) {
        ++returns_;
        startLimitsRead(); // when the line was away at the first try
        say("line back on " + ctx_.portName() + ": controllers " + idList(live::listedIds(session_.active())));
    }
    if (s.otherControllers) {
        // A service follows the line: the new controllers are its columns
        // (the recording begins a file of its own for them).
        pump_.takeColumns();
        say("the columns are now controllers " + idList(pump_.columns()));
    }
    takeLimits();
    for (const auto& n : pump_.takeNotices()) log_.notice(n.from + ": " + n.text);
    if (!s.ticked) return;
    if (started_.recorder && started_.recorder->currentFile() != recordFile_) {
        recordFile_ = started_.recorder->currentFile();
        say("recording to " + recordFile_.string());
    }
    const auto now = Clock::now();
    recentTicks_.push_back(now);
    while (!recentTicks_.empty() && now - recentTicks_.front() > kRateOver) recentTicks_.pop_front();
}

void LineService::firstOnline()
{
    online_ = true;
    pump_.begin();
    say("online on " + ctx_.portName() + ": controllers " + idList(pump_.columns()));
    startLimitsRead();
}

// Once, as watch does after going online: the judgement limits in force for
// the statistics' Cp / Cpk and the process control, read with the worker
// paused and the line claimed, on a thread of its own.
void LineService::startLimitsRead()
{
    if (!started_.stats || limitsRead_ || limitsReading_.valid()) return;
    limitsReading_ = std::async(std::launch::async, [this] {
        LimitsRead r;
        online::OnlineRuntime& runtime = session_.runtime();
        if (runtime.claim()) {
            auto opCtx = session_.context();
            sinks::LiveStats scratch(0);
            r.ok = sinks::readJudgementLimits(opCtx, scratch);
            r.done = true;
            for (int id = 0; id < 8; ++id) r.limits[static_cast<std::size_t>(id)] = scratch.limits(id);
        }
        runtime.release();
        return r;
    });
}

// On the tick thread, the only one that touches the outputs.
void LineService::takeLimits()
{
    if (!limitsReading_.valid() || limitsReading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const LimitsRead r = limitsReading_.get();
    if (!r.done) return;
    limitsRead_ = true;
    if (!r.ok) log_.warning("the judgement limits could not be read: no Cp / Cpk");
    limits_ = r.limits;
    applyLimits();
}

// A stop does not wait for a silent controller's timeouts: the reading is cut short.
void LineService::endLimitsRead()
{
    if (!limitsReading_.valid()) return;
    ctx_.port().interrupt();
    limitsReading_.wait();
    ctx_.port().clearInterrupt();
    limitsReading_ = {};
}

void LineService::applyLimits()
{
    for (int id = 0; id < 8; ++id) {
        const auto& l = limits_[static_cast<std::size_t>(id)];
        if (started_.stats) started_.stats->setLimits(id, l);
        if (started_.spc) started_.spc->setJudgementLimits(id, l);
    }
}

void LineService::reload()
{
    systemd_.send("RELOADING=1\nMONOTONIC_USEC=" + std::to_string(monotonicMicroseconds()));
    if (args_.config.empty()) {
        log_.warning("reload: no configuration file to read again (serve runs without --config)");
    } else {
        ServeSetup next = serveSetup(args_, ctx_.options);
        if (!next.problems.empty()) {
            for (const auto& p : next.problems) log_.error(p);
            log_.error("reload: the configuration has errors; the running one stays");
        } else {
            if (!(next.line == setup_.line)) {
                // The line is dropped and awaited with the new settings, as
                // a lost line is: the outputs run on and are told.
                say("reload: the line is opened anew: " + service::describeLine(next.line));
                useLine(next.line, ctx_.options);
                session_.reopenLine();
                setup_.line = next.line;
            }
            std::string error;
            const bool made = live::changeOutputs(setup_.plan, next.plan, outputContext(), pump_.outputs(), started_,
                                                  error, [this](const std::string& text) { say(text); });
            if (!made) log_.error("reload: " + error);
            if (limitsRead_) applyLimits();
            else if (online_) startLimitsRead();
            setup_.plan = next.plan;
            say("reload: configuration read again");
        }
    }
    systemd_.send("READY=1");
    keepSystemdTold(Clock::now(), true);
}

void LineService::keepSystemdTold(Clock::time_point now, bool force)
{
    if (const auto every = systemd_.watchdogEvery(); every && now >= nextWatchdog_) {
        systemd_.send("WATCHDOG=1");
        nextWatchdog_ = now + *every;
    } else if (!every) {
        nextWatchdog_ = now + std::chrono::hours(1);
    }
    if (!force && now < nextStatus_) return;
    nextStatus_ = now + kStatusEvery;
    const std::string text = status();
    if (text == statusSent_) return;
    statusSent_ = text;
    systemd_.send("STATUS=" + text);
}

std::string LineService::status()
{
    service::ServiceFacts f;
    f.port = ctx_.options.demo ? std::string("the demo line") : ctx_.options.port;
    const bool lost = session_.runtime().lost();
    f.line = !online_ ? service::ServiceFacts::Line::Waiting
                      : lost ? service::ServiceFacts::Line::Lost : service::ServiceFacts::Line::Online;
    f.since = since_;
    f.why = lost ? session_.runtime().lostReason() : std::string();
    f.controllers = pump_.columns();
    if (recentTicks_.size() >= 2) {
        const double span = std::chrono::duration<double>(recentTicks_.back() - recentTicks_.front()).count();
        if (span > 0) f.ticksPerSecond = static_cast<double>(recentTicks_.size() - 1) / span;
    }
    f.outputs = &started_;
    return service::statusText(f);
}

} // namespace

int runLineService(CliContext& ctx, const ServeArgs& args, ServeSetup setup)
{
    LineService service(ctx, args, std::move(setup));
    return service.run();
}

} // namespace tavimo::cli
