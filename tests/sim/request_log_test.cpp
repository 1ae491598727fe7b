// The request log: the newest requests up to its capacity, oldest first, and
// the count of every request since the last clear.
#include "line_fixture.h"

#include "sim/request_log.h"

using namespace tavimo;
using simtest::LineTest;

namespace {

// Entry i has frame "F<i>" and time i ms, so both the frame and the time show which entry is held.
sim::LoggedRequest numbered(int i)
{
    return {"F" + std::to_string(i), sim::Clock::time_point(std::chrono::milliseconds(i))};
}

// Each case gives capacity, number added and the entry numbers expected, oldest first. For
// example, capacity 3 with 7 added keeps 4, 5, 6. Capacity 0 keeps nothing but still counts.
TEST(RequestLog, HoldsTheNewestUpToItsCapacityAndCountsEveryOne)
{
    struct Case {
        std::size_t capacity;
        int added;
        std::vector<int> held;
    };
    const Case cases[] = {
        {0, 5, {}},        {3, 0, {}},           {3, 2, {0, 1}}, {3, 3, {0, 1, 2}},
        {3, 7, {4, 5, 6}}, {3, 9, {6, 7, 8}},    {1, 4, {3}},    {4, 1000, {996, 997, 998, 999}},
    };
    for (const Case& c : cases) {
        sim::RequestLog log(c.capacity);
        for (int i = 0; i < c.added; ++i) log.add(numbered(i));
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), c.held.size()) << c.capacity << "/" << c.added;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            EXPECT_EQ(entries[k].frame, numbered(c.held[k]).frame) << c.capacity << "/" << c.added << " #" << k;
            EXPECT_EQ(entries[k].at, numbered(c.held[k]).at) << c.capacity << "/" << c.added << " #" << k;
        }
        // total() counts every add, including entries already pushed out.
        EXPECT_EQ(log.total(), static_cast<std::size_t>(c.added));
        EXPECT_LE(log.held(), c.capacity);

        // clear() resets the count as well as the entries, and the log keeps working after it.
        log.clear();
        EXPECT_EQ(log.total(), 0u);
        EXPECT_TRUE(log.entries().empty());
        log.add(numbered(42));
        ASSERT_EQ(log.entries().size(), c.capacity == 0 ? 0u : 1u);
        if (c.capacity > 0) {
            EXPECT_EQ(log.entries()[0].frame, "F42");
        }
        EXPECT_EQ(log.total(), 1u);
    }
}

using RequestLogOnTheLine = LineTest;

// Fifty MD reads cycle through controllers 0 to 3, with a log of capacity 8. The newest eight are
// requests 42 to 49; request 49 goes to controller 1 and reads "%EE#RMD10**\r".
TEST_F(RequestLogOnTheLine, ManyRequestsLeaveTheNewestInOrderAndCountAll)
{
    sim::SimulatorOptions o;
    o.requestLogCapacity = 8;
    startLine(o);
    constexpr int kRequests = 50;
    double v = 0;
    for (int i = 0; i < kRequests; ++i) ASSERT_TRUE(commands_->read(link::cmd::MD, i % 4, v, false)) << i;

    std::vector<std::string> newest;
    for (int i = kRequests - 8; i < kRequests; ++i)
        newest.push_back("%EE#RMD" + std::to_string(i % 4) + "0**\r");
    EXPECT_EQ(sim_->requestFrames(), newest);
    const auto log = sim_->requestLog();
    ASSERT_EQ(log.size(), 8u);
    // Times never decrease from one entry to the next, which is the oldest-first order.
    for (std::size_t k = 1; k < log.size(); ++k) EXPECT_LE(log[k - 1].at, log[k].at) << k;
    EXPECT_EQ(sim_->requestCount(), static_cast<std::size_t>(kRequests));

    // clearLog() resets the request count too, not only the held frames.
    sim_->clearLog();
    EXPECT_EQ(sim_->requestCount(), 0u);
    EXPECT_TRUE(sim_->requestFrames().empty());
    ASSERT_TRUE(commands_->read(link::cmd::MD, 2, v, false));
    EXPECT_EQ(sim_->requestFrames(), (std::vector<std::string>{"%EE#RMD20**\r"}));
}

} // namespace
