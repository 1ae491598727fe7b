// The lost-line rule on its own: what the counters and the port say, over time.
#include "online/lost_line_rule.h"

#include <gtest/gtest.h>

using namespace tavimo;
using namespace std::chrono_literals;

namespace {

// One check of the rule: the time after t0 at which it runs, and the counter increments made just
// before it.
struct Step {
    int atMs;
    int succeeded; // added since the step before
    int failed;
    // When set, the port reports itself gone at this step, with "broken pipe" as its error text.
    bool gone = false;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    bool lost;             // after the last step
    // The reason the rule must give. It is only compared when the case expects a lost line.
    const char* why = "";
};

TEST(LostLineRule, LostOnlyWhenNothingSucceedsForThreeSecondsAfterAFailureOrThePortIsGone)
{
    // In "a success clears the doubt", the failure at 0 is forgiven by the success at 2500. The
    // three seconds then start again at the failure at 3500, so at 6000 only 2500 ms have passed
    // and the line is not lost.
    const Case cases[] = {
        {"answers keep coming", {{0, 5, 0}, {1000, 5, 0}, {4000, 5, 0}}, false},
        {"nothing tried for long", {{0, 0, 0}, {10000, 0, 0}}, false},
        {"one controller fails, the others answer",
         {{0, 3, 1}, {1000, 3, 1}, {2000, 3, 1}, {3000, 3, 1}, {4000, 3, 1}}, false},
        {"failures alone for 2.9 s", {{0, 0, 1}, {2900, 0, 1}}, false},
        {"failures alone for 3 s", {{0, 0, 1}, {1000, 0, 1}, {3000, 0, 0}}, true,
         "no controller has answered for 3 s"},
        {"one failure, then nothing tried", {{0, 0, 1}, {3000, 0, 0}}, true, "no controller has answered for 3 s"},
        {"a success clears the doubt", {{0, 0, 1}, {2500, 1, 0}, {3500, 0, 1}, {6000, 0, 0}}, false},
        {"the port is gone", {{0, 5, 0}, {100, 0, 0, true}}, true, "the port reported an error: broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link::LinkCounters counters;
        online::LostLineRule rule;
        // The rule is reset against the counters before the first check, so only the increments
        // made by the steps count.
        rule.reset(counters);
        const auto t0 = online::LostLineRule::Clock::now();
        std::optional<std::string> why;
        for (const Step& s : c.steps) {
            counters.succeeded += static_cast<std::uint64_t>(s.succeeded);
            counters.failed += static_cast<std::uint64_t>(s.failed);
            // Transactions is kept as the sum of the two outcomes, as a real counter set would
            // show it.
            counters.transactions += static_cast<std::uint64_t>(s.succeeded + s.failed);
            // Each check gets its own time point, so the test never sleeps. Only the result of the
            // last step is asserted.
            why = rule.check(counters, s.gone, s.gone ? "broken pipe" : "", t0 + std::chrono::milliseconds(s.atMs));
        }
        EXPECT_EQ(why.has_value(), c.lost);
        if (why) EXPECT_EQ(*why, c.why);
    }
}

} // namespace
