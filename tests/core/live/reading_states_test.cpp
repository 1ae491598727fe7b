// The reading states without a line: a busy lock skips the tick (it never
// waits long on the worker), and what one snapshot gives each controller.
#include "live/reading_states.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace tavimo;
using sinks::ReadingState;

void list(link::ActiveControllers& a, std::array<int, 8> ids, int count)
{
    a.setScanned(ids, count);
    a.setOnline(true);
}

// A reading the worker shared, taken `ageMs` ago.
void share(measure::SharedData& shared, int id, double value, long long ageMs, bool answered = true)
{
    auto& m = shared.snapshot.controllers[static_cast<std::size_t>(id)];
    m.newest = {value, false, true, false, false, false, false, measure::unixMs() - ageMs, measure::steadyMs() - ageMs};
    m.value = answered ? value : 0;
    m.answered = answered;
    ++m.reading;
}

TEST(ReadingStates, ABusyLockSkipsTheTick)
{
    measure::SharedData shared;
    link::ActiveControllers active;
    list(active, {0, -1, -1, -1, -1, -1, -1, -1}, 1);
    live::ReadingStates states(std::chrono::milliseconds(200));
    states.restart(shared);
    ++shared.snapshot.cycles;
    sinks::LiveTick tick;
    tick.ids = {0};
    std::promise<void> held, tried;
    std::thread holder([&] {
        std::lock_guard lk(shared.measureLock);
        held.set_value();
        tried.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_FALSE(states.read(shared, active, tick));
    tried.set_value();
    holder.join();
    EXPECT_TRUE(states.read(shared, active, tick)); // free again: the tick is made
}

TEST(ReadingStates, EachControllersStateFromOneSnapshot)
{
    measure::SharedData shared;
    link::ActiveControllers active;
    list(active, {0, 1, 2, 3, 4, -1, -1, -1}, 5);
    live::ReadingStates states(std::chrono::milliseconds(200));
    for (int id = 0; id < 5; ++id) share(shared, id, 0.5, 10);
    shared.snapshot.slowCycleMs = 100;
    states.restart(shared);
    share(shared, 0, 1.25, 20);        // read since the restart
    share(shared, 1, 2.5, 900);        // read since, but long before the tick's period: late
    share(shared, 4, 3.0, 20, false);  // read, then its next poll missed before the tick
    shared.snapshot.controllers[2].answered = false; // missed its last poll
    shared.line.silentRetryMs[3] = measure::steadyMs() + 3000; // silent, tried now and then
    ++shared.snapshot.cycles;
    sinks::LiveTick tick;
    tick.ids = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(states.read(shared, active, tick));
    struct Want {
        int id;
        ReadingState state;
        double value;
    } const want[] = {
        {0, ReadingState::Fresh, 1.25}, {1, ReadingState::Silent, 2.5}, {2, ReadingState::Silent, 0},
        {3, ReadingState::Silent, 0},   {4, ReadingState::Fresh, 3.0},  {5, ReadingState::Off, 0},
    };
    for (const Want& w : want) {
        SCOPED_TRACE(w.id);
        EXPECT_EQ(tick.at(w.id).state, w.state);
        EXPECT_EQ(tick.at(w.id).value, w.value);
    }
    EXPECT_GE(tick.at(1).ageMs, 900); // the late reading keeps its own time
    // Nothing new: the fresh ones are held while young, with the same value.
    ASSERT_TRUE(states.read(shared, active, tick));
    EXPECT_EQ(tick.at(0).state, ReadingState::Held);
    EXPECT_EQ(tick.at(0).value, 1.25);
    EXPECT_EQ(tick.at(4).state, ReadingState::Silent); // its last poll missed
    EXPECT_EQ(states.heldLimitMs(), 2 * 100 + 200);
}

// The wait for a controller that stopped answering makes the line's cycle
// slow, and the held limit grows with it: its old reading, once shown
// silent, must not come back as held (a stream would show it live again).
TEST(ReadingStates, AReadingShownSilentIsNeverHeldAgain)
{
    measure::SharedData shared;
    link::ActiveControllers active;
    list(active, {0, -1, -1, -1, -1, -1, -1, -1}, 1);
    live::ReadingStates states(std::chrono::milliseconds(200));
    shared.snapshot.slowCycleMs = 10;
    states.restart(shared);
    share(shared, 0, 1.5, 150);
    ++shared.snapshot.cycles;
    sinks::LiveTick tick;
    tick.ids = {0};
    ASSERT_TRUE(states.read(shared, active, tick));
    ASSERT_EQ(tick.at(0).state, ReadingState::Fresh);
    // Its next poll is still waited for: the reading grows too old to be held.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ++shared.snapshot.cycles;
    ASSERT_TRUE(states.read(shared, active, tick));
    EXPECT_EQ(tick.at(0).state, ReadingState::Silent);
    // The cycle that waited ends slow; the controller is not yet marked
    // (its second try is under way, or the mark missed the lock).
    shared.snapshot.slowCycleMs = 2500;
    ++shared.snapshot.cycles;
    for (int again = 0; again < 3; ++again) {
        ASSERT_TRUE(states.read(shared, active, tick));
        EXPECT_EQ(tick.at(0).state, ReadingState::Silent) << again;
    }
    // A new reading is fresh, and then held as before.
    share(shared, 0, 1.75, 10);
    ++shared.snapshot.cycles;
    ASSERT_TRUE(states.read(shared, active, tick));
    EXPECT_EQ(tick.at(0).state, ReadingState::Fresh);
    EXPECT_EQ(tick.at(0).value, 1.75);
    ASSERT_TRUE(states.read(shared, active, tick));
    EXPECT_EQ(tick.at(0).state, ReadingState::Held);
}

} // namespace
