/*
 * Runs a background thread that, while the controllers are online, polls them according to the
 * screen mode and writes the results into SharedData under locks with bounded waits. The
 * user-interface thread drives it through requestState, pauseWorker and resumeWorker. These set
 * state_ or suspended_ under mutex_ and notify wake_. run() acknowledges a request at its next
 * pass, and the cycles return at the next command boundary; each acknowledgement is signalled
 * through stateChanged_. Every polling read goes through pollRead, which feeds the adaptive
 * PollTimeout and the line health. noteController keeps the per-controller silent-retry time that
 * due() checks.
 */
#include "measure/polling_worker.h"

#include "link/line_settings.h"
#include "link/timeout_scope.h"
#include "link/transaction.h"

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavimo::measure {

namespace {

// The output bits are 1 for hi, 2 for go, 4 for lo and 8 for alarm; for example, 5 sets hi and lo.
void bitsToFlags(int out, bool& hi, bool& go, bool& lo, bool& alarm)
{
    hi = out & 1;
    go = out & 2;
    lo = out & 4;
    alarm = out & 8;
}

} // namespace

std::uint32_t systemTick()
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    // Truncating to 32 bits makes the millisecond count wrap.
    return static_cast<std::uint32_t>(ms);
}

void applyThreadPriority(int priority)
{
    // The table is indexed by priority - 1: priority 1 gets nice 10 and priority 5 gets nice -10.
    static constexpr int nice[] = {10, 5, 0, -5, -10};
    if (priority < 1 || priority > 5) priority = 2;
    // The thread's own id limits the change to this thread. The result is ignored, so a refused
    // raise keeps the current nice value.
    auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, nice[priority - 1]);
}

PollingWorker::PollingWorker(link::CommandSet& commands, const link::ActiveControllers& active, SharedData& shared,
                         int statusDivider, int priority, TickSource tick, std::chrono::milliseconds idleWait)
    : commands_(commands), active_(active), shared_(shared), tick_(std::move(tick)),
      statusDivider_(statusDivider < 0 ? 0 : statusDivider), priority_(priority), idleWait_(idleWait)
{
    // The thread starts in the body, after every member is initialised. It blocks at once because
    // suspended_ starts true.
    thread_ = std::thread([this] { run(); });
}

PollingWorker::~PollingWorker()
{
    terminate();
}

void PollingWorker::requestState(int value)
{
    // Any value other than pause or run is ignored.
    if (value != static_cast<int>(WorkerState::PauseRequested) && value != static_cast<int>(WorkerState::RunRequested))
        return;
    {
        std::lock_guard lk(mutex_);
        state_ = value;
        // Bumping wakes_ ends an idle wait even when the worker has already read its flags for the
        // pass.
        ++wakes_;
    }
    wake_.notify_all();
}

bool PollingWorker::suspended() const
{
    std::lock_guard lk(mutex_);
    return suspended_;
}

void PollingWorker::setState(WorkerState s)
{
    {
        std::lock_guard lk(mutex_);
        state_ = static_cast<int>(s);
    }
    stateChanged_.notify_all();
}

std::chrono::milliseconds PollingWorker::handshakeWait() const
{
    // The worker acknowledges at its next command boundary. One command to a
    // controller in alarm can cost two attempts and two clearing commands of
    // two attempts each: six read timeouts, plus a second of slack.
    const long long t = commands_.link().port().timeoutMs();
    // For example, a port timeout of 1000 ms gives max(10050, 7000) = 10050 ms, and one of 2000 ms
    // gives 13000 ms.
    return std::chrono::milliseconds(std::max<long long>(kHandshakePolls * kHandshakePollMs, 6 * t + 1000));
}

bool PollingWorker::waitForState(WorkerState wanted)
{
    std::unique_lock lk(mutex_);
    // The predicate is checked first, so a state already set returns at once.
    return stateChanged_.wait_for(lk, handshakeWait(), [&] { return state_.load() == static_cast<int>(wanted); });
}

void PollingWorker::wake()
{
    {
        std::lock_guard lk(mutex_);
        ++wakes_;
    }
    wake_.notify_all();
}


bool PollingWorker::pauseWorker()
{
    // An already suspended worker is not asked again.
    if (suspended()) return true;
    requestState(static_cast<int>(WorkerState::PauseRequested));
    if (!waitForState(WorkerState::Paused)) return false;
    std::lock_guard lk(mutex_);
    // Once suspended_ is set, run() blocks at its top wait instead of idling every idleWait_.
    suspended_ = true;
    return true;
}

bool PollingWorker::resumeWorker()
{
    // While offline, the worker stays suspended and success is reported.
    if (!active_.online()) return true;
    {
        std::lock_guard lk(mutex_);
        if (!suspended_) return true;
        suspended_ = false;
        // suspended_ and the run request change under one lock, so the woken worker sees
        // RunRequested and acknowledges Running.
        state_ = static_cast<int>(WorkerState::RunRequested);
        ++wakes_;
    }
    wake_.notify_all();
    return waitForState(WorkerState::Running);
}

void PollingWorker::terminate()
{
    {
        std::lock_guard lk(mutex_);
        terminate_ = true;
    }
    wake_.notify_all();
    // The thread is joined only while joinable, so a second call, such as the destructor's after
    // an explicit terminate(), does not join twice.
    if (thread_.joinable()) thread_.join();
}

void PollingWorker::idleWait(std::uint64_t seenWakes)
{
    // A wake that came while the pass read its flags ends the wait at once.
    std::unique_lock lk(mutex_);
    // The wait returns early on termination or a changed wake count, and otherwise after
    // idleWait_.
    wake_.wait_for(lk, idleWait_, [&] { return terminate_ || wakes_ != seenWakes; });
}

bool PollingWorker::noteRead(bool ok)
{
    if (ok) {
        shared_.line.lastAnswerMs = steadyMs();
        shared_.line.portGone = false;
        return true;
    }
    // A failed read with a non-fatal status still returns true; only a fatal status flags the port
    // as gone.
    if (link::isFatal(link::Link::lastStatus())) {
        shared_.line.portGone = true;
        portGone_ = true;
        return false;
    }
    return true;
}

bool PollingWorker::due(int id) const
{
    const long long at = shared_.line.silentRetryMs[static_cast<std::size_t>(id)].load();
    // A stored time of zero means the controller is not silent; otherwise it is due once steady
    // time reaches the stored time.
    return at == 0 || steadyMs() >= at;
}

template <class Command, class Value>
bool PollingWorker::pollRead(const Command& c, int id, Value& value)
{
    // Marks the pass as having talked to the line, so run() yields instead of idling.
    sent_ = true;
    link::SerialPort& port = commands_.link().port();
    // The learned wait is capped by the commands' timeout for the port's current index.
    const int wait = pollTimeout_.waitMs(link::timeoutMsForIndex(port.timeoutIndex()));
    const long long started = steadyMs();
    bool ok = false;
    {
        // The scope gives the port this read's wait only until the closing brace.
        link::TimeoutScope scope(port, link::TimeoutMs{wait}, port.timeoutIndex());
        ok = commands_.read(c, id, value, false);
    }
    noteRead(ok);
    // A miss on a gone port is not counted, so a missing device does not double the line's wait.
    if (ok) pollTimeout_.answered(steadyMs() - started, wait);
    else if (!portGone_) pollTimeout_.missed();
    return ok;
}

void PollingWorker::noteController(int id, bool answeredAll)
{
    auto& retry = shared_.line.silentRetryMs[static_cast<std::size_t>(id)];
    int& misses = misses_[static_cast<std::size_t>(id)];
    if (answeredAll) {
        misses = 0;
        retry = 0;
        return;
    }
    // A gone port is the line's failure, not this controller's.
    if (portGone_) return;
    // One missed answer is read again in the next cycle; a second in a row,
    // or a miss while silent, makes it silent: tried again once every
    // kSilentRetryMs so that the others keep their rate.
    if (++misses >= kMissesBeforeSilent || retry.load() != 0) retry = steadyMs() + kSilentRetryMs;
}

void PollingWorker::run()
{
    // The nice value is set here because applyThreadPriority acts on the calling thread.
    applyThreadPriority(priority_);
    for (;;) {
        std::uint64_t seenWakes = 0;
        {
            // A suspended worker waits here without using the processor.
            std::unique_lock lk(mutex_);
            wake_.wait(lk, [&] { return terminate_ || !suspended_; });
            if (terminate_) break;
            // The wake count is taken under the lock; any wake after this point ends the pass's
            // idle wait.
            seenWakes = wakes_;
        }
        // A line reopened after it was lost may be another device or speed.
        if (shared_.line.stale) pollTimeout_.reset();
        // Acknowledges a pending request; waitForState on the user-interface thread sees it
        // through stateChanged_.
        int s = state_.load();
        if (s == static_cast<int>(WorkerState::PauseRequested)) setState(WorkerState::Paused);
        else if (s == static_cast<int>(WorkerState::RunRequested)) setState(WorkerState::Running);
        s = state_.load();
        if (s != static_cast<int>(WorkerState::Running)) {
            idleWait(seenWakes);
            continue;
        }
        try {
            bool collect = false;
            {
                std::unique_lock lk(shared_.waveLock, std::defer_lock);
                // When waveLock is busy, the pass is skipped without an idle wait or a count.
                if (!lk.try_lock_for(kDataLockWait)) continue;
                collect = shared_.collect;
            }
            bool worked = false;
            // These per-pass flags are set by pollRead and noteRead during the cycle.
            portGone_ = false;
            sent_ = false;
            if (active_.online()) {
                switch (static_cast<ScreenMode>(shared_.screenMode.load())) {
                case ScreenMode::MeasuredValues: measuredValueCycle(); worked = true; break;
                case ScreenMode::Waveform:
                    if (collect) {
                        waveformCycle();
                        worked = true;
                    }
                    break;
                case ScreenMode::Buffering:
                    bufferingStatusCycle();
                    // Buffering always counts as sent, even on passes the divider skips, so it
                    // yields and relies on its own 1 ms sleep.
                    worked = sent_ = true;
                    break;
                default: break;
                }
            }
            // Counts every pass that got this far, including passes with no work.
            ++cycles_;
            // A gone port fails every command at once: wait instead of spinning.
            // Nor while every controller is silent and none is due yet.
            if (!worked || portGone_ || !sent_) idleWait(seenWakes);
            else std::this_thread::yield();
        } catch (...) {
            // Locks are held by scope only, so nothing stays locked; go on.
        }
    }
    setState(WorkerState::Ended);
}

void PollingWorker::measuredValueCycle()
{
    const long long began = steadyMs();
    const int n = active_.activeCount();
    for (int i = 0; i < n; ++i) {
        const int id = active_.activeId(i);
        // Every read of the cycle follows the silent rule, and a pause is
        // honoured after every command, failed or not.
        if (!due(id)) {
            markUnanswered(id);
            continue;
        }
        PolledReading r;
        bool ok = pollRead(link::cmd::MD, id, r.value);
        // Returning mid-cycle skips the cycle timing and the snapshot's cycle counter.
        if (pauseRequested()) return;
        if (!ok) {
            noteController(id, false);
            markUnanswered(id);
            continue;
        }
        // The reading is stamped as soon as MD answers, before its lamp, zero and unit reads.
        r.steady = steadyMs();
        r.unixMs = unixMs();
        ok = pollRead(link::cmd::OT, id, r.out);
        if (pauseRequested()) return;
        if (ok) {
            ok = pollRead(link::cmd::ZS, id, r.zero);
            if (pauseRequested()) return;
            if (ok) {
                ok = pollRead(link::cmd::UT, id, r.unit);
                if (pauseRequested()) return;
                // A failed unit read gives 0, which publishes as no voltage display.
                if (!ok) r.unit = 0;
            } else {
                r.zero = r.unit = 0;
            }
        } else {
            r.out = r.zero = r.unit = 0;
        }
        // ok is true only when all four reads answered. A partial reading is still published with
        // its failed fields at zero, but it counts as a miss.
        noteController(id, ok);
        // Each reading is shared as soon as it is whole, so that its read
        // time and the time a reader first sees it stay close.
        publishReading(id, r);
    }
    // The durations are kept in a ring of kCyclesKept entries. slowCycleMs is the largest of them,
    // with unfilled zeros included, and readers derive heldLimitMs from it.
    cycleMs_[cyclesTimed_++ % cycleMs_.size()] = steadyMs() - began;
    std::unique_lock lk(shared_.measureLock, std::defer_lock);
    if (!lk.try_lock_for(kDataLockWait)) return;
    // Marks of missed answers left over from a busy lock are applied now.
    markPendingLocked();
    ++shared_.snapshot.cycles;
    shared_.snapshot.slowCycleMs = *std::max_element(cycleMs_.begin(), cycleMs_.end());
}

void PollingWorker::publishReading(int id, const PolledReading& r)
{
    // When the lock is not had in time, this reading is not published and its counter does not
    // advance.
    unmarked_[static_cast<std::size_t>(id)] = false;
    std::unique_lock lk(shared_.measureLock, std::defer_lock);
    if (!lk.try_lock_for(kDataLockWait)) return;
    // The other controllers' pending marks go first; this controller's own mark was cleared above,
    // so it cannot blank this reading.
    markPendingLocked();
    MeasuredValue& m = shared_.snapshot.controllers[static_cast<std::size_t>(id)];
    m.answered = true;
    m.value = r.value;
    bitsToFlags(r.out, m.hi, m.go, m.lo, m.alarm);
    m.zeroSet = r.zero == 1;
    m.voltageDisplay = r.unit == 1;
    m.newest = {m.value, m.hi, m.go, m.lo, m.alarm, m.zeroSet, m.voltageDisplay, r.unixMs, r.steady};
    // Readers detect a new reading by comparing this counter with the value they saw last.
    ++m.reading;
}

void PollingWorker::markUnanswered(int id)
{
    // A controller that gave no reading shows value 0 with its lamps dark
    // (its newest reading's count and times stay, for the readers' age).
    // A busy lock does not lose the mark: it waits for the next lock.
    unmarked_[static_cast<std::size_t>(id)] = true;
    std::unique_lock lk(shared_.measureLock, std::defer_lock);
    if (!lk.try_lock_for(kDataLockWait)) return;
    markPendingLocked();
}

void PollingWorker::markPendingLocked()
{
    for (std::size_t id = 0; id < unmarked_.size(); ++id) {
        if (!unmarked_[id]) continue;
        unmarked_[id] = false;
        MeasuredValue& m = shared_.snapshot.controllers[id];
        // Only the current fields are cleared; newest and the reading counter stay, so readers can
        // still compute its age.
        m.answered = false;
        m.value = 0;
        m.hi = m.go = m.lo = m.alarm = m.zeroSet = m.voltageDisplay = false;
    }
}

void PollingWorker::waveformCycle()
{
    struct Sample {
        bool answered = false;
        double value = 0, upper = 0, lower = 0;
        int out = 0;
    };
    // One tick is taken at the start of the cycle for the whole record.
    const std::uint32_t tick = tick_();
    std::array<Sample, 8> samples{};
    const int n = active_.activeCount();
    for (int i = 0; i < n; ++i) {
        const int id = active_.activeId(i);
        Sample& s = samples[static_cast<std::size_t>(id)];
        // A sample that is not due stays at its defaults: not answered, all values zero.
        if (!due(id)) continue;
        bool ok = pollRead(link::cmd::MD, id, s.value);
        if (pauseRequested()) return;
        if (!ok) {
            // Clears any partial sample, so a failed MD leaves the sample unanswered.
            s = {};
            noteController(id, false);
            continue;
        }
        // A sample counts as answered once MD succeeds, even if the later reads fail.
        s.answered = true;
        ok = pollRead(link::cmd::HT, id, s.upper);
        if (pauseRequested()) return;
        if (ok) {
            ok = pollRead(link::cmd::LT, id, s.lower);
            if (pauseRequested()) return;
            if (ok) {
                ok = pollRead(link::cmd::OT, id, s.out);
                if (pauseRequested()) return;
                if (!ok) s.out = 0;
            } else {
                s.lower = 0;
                s.out = 0;
            }
        } else {
            s.upper = s.lower = 0;
            s.out = 0;
        }
        noteController(id, ok);
    }
    std::unique_lock lk(shared_.waveLock, std::defer_lock);
    if (!lk.try_lock_for(kDataLockWait)) return;
    // While the block is full, this cycle's samples are dropped until readWaveformTick consumes
    // it.
    if (shared_.liveCount < 0 || shared_.liveCount >= kWaveRecordsPerBlock) return;
    WaveRecord& rec = shared_.liveBlock.records[static_cast<std::size_t>(shared_.liveCount)];
    rec.tick = tick;
    // Only the ids listed below are set true again, so a controller no longer listed reads as
    // unanswered.
    shared_.newestAnswered.fill(false);
    for (int i = 0; i < n; ++i) {
        // A pause here leaves the record partly written, and liveCount is not advanced.
        if (pauseRequested()) return;
        const int id = active_.activeId(i);
        const Sample& s = samples[static_cast<std::size_t>(id)];
        WaveSlot& slot = rec.slot[static_cast<std::size_t>(id)];
        slot.value = s.value;
        slot.upper = s.upper;
        slot.lower = s.lower;
        slot.hi = s.out & 1 ? 1 : 0;
        slot.go = s.out & 2 ? 1 : 0;
        slot.lo = s.out & 4 ? 1 : 0;
        slot.alarm = s.out & 8 ? 1 : 0;
        slot.valid = 1;
        shared_.newestAnswered[static_cast<std::size_t>(id)] = s.answered;
    }
    ++shared_.liveCount;
}

void PollingWorker::bufferingStatusCycle()
{
    // With a divider of 2, two passes sleep 1 ms each and the third polls: one status poll per
    // divider + 1 passes.
    if (divideCounter_ < statusDivider_) {
        ++divideCounter_;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    divideCounter_ = 0;
    BufferPollRequest req;
    {
        std::unique_lock lk(shared_.bufferLock, std::defer_lock);
        if (!lk.try_lock_for(kDataLockWait)) return;
        // The request is copied under the lock, and the reads below run without it.
        req = shared_.bufferRequest;
    }
    if (!link::validControllerId(req.controllerId)) return;
    BufferStatus st;
    bool ok = commands_.read(link::cmd::BR, req.controllerId, st.runState, false);
    // Only the first read updates the line health; a fatal status, a failure or a pause ends the
    // pass.
    if (!noteRead(ok) || !ok || pauseRequested()) return;
    ok = commands_.read(link::cmd::BC, req.controllerId, st.triggerState, false);
    if (!ok || pauseRequested()) return;
    // The last argument is 1 when holdMode is set and 2 otherwise.
    ok = commands_.read(link::cmd::BN, req.controllerId, st.storedCount, false, req.holdMode != 0 ? 1 : 2);
    if (!ok || pauseRequested()) return;
    std::unique_lock lk(shared_.bufferLock, std::defer_lock);
    if (!lk.try_lock_for(kDataLockWait)) return;
    // The status is written only when all three reads answered; otherwise the previous status
    // stays.
    shared_.bufferStatus = st;
}

} // namespace tavimo::measure
