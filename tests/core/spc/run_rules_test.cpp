// Each run rule fires at exactly the point that completes its pattern, not
// one point earlier, and a near miss does not fire it. Centre 0, sigma 1:
// the values are their own distances in sigma.
#include "spc/run_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using tavimo::spc::RuleSet;
using tavimo::spc::RunRules;

// The first index at which `rule` fires, or -1.
int firstFiring(int rule, const std::vector<double>& points)
{
    // Only the rule under test is on, so judge, which returns the numbers of the rules the point
    // breaks, reports that rule alone.
    RunRules rules(RuleSet::none().with(rule), 0, 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto broken = rules.judge(points[i]);
        // Returns at the first firing, so later points in the case are never fed.
        if (std::find(broken.begin(), broken.end(), rule) != broken.end()) return static_cast<int>(i);
    }
    return -1;
}

// head is taken by value and gets times copies appended: repeat({-0.1}, 0.1, 8) gives nine points,
// the run of eight above centre starting at index 1 and completing at 8.
std::vector<double> repeat(std::vector<double> head, double value, int times)
{
    head.insert(head.end(), static_cast<std::size_t>(times), value);
    return head;
}

std::vector<double> alternating(int count, double low, double high)
{
    std::vector<double> v;
    // Even indices get low and odd ones high, so alternating(14, ...) ends at index 13, where rule
    // 6 is expected.
    for (int i = 0; i < count; ++i) v.push_back(i % 2 ? high : low);
    return v;
}

TEST(RunRules, EachRuleFiresWhereItsPatternCompletes)
{
    struct Case {
        const char* what;
        int rule;
        std::vector<double> points;
        // The position in points of the first firing.
        int index; // -1: never
    } cases[] = {
        {"1: beyond 3 sigma", 1, {0.5, -3.01}, 1},
        {"1: on the limit is inside", 1, {0.5, 3.0, -3.0}, -1},
        {"2: two of three beyond 2", 2, {2.1, 0.0, 2.1}, 2},
        {"2: on opposite sides", 2, {2.1, 0.0, -2.1}, -1},
        {"2: two beyond 2 four apart", 2, {2.1, 0, 0, 2.1}, -1},
        {"3: four of five beyond 1", 3, {-1.5, -1.5, 0.0, -1.5, -1.5}, 4},
        {"3: three of five", 3, {-1.5, -1.5, 0.0, 0.0, -1.5}, -1},
        {"4: eight on one side", 4, repeat({-0.1}, 0.1, 8), 8},
        {"4: seven on one side", 4, repeat({-0.1}, 0.1, 7), -1},
        {"4: a point on the centre breaks the run", 4, {0.1, 0.1, 0.1, 0.1, 0, 0.1, 0.1, 0.1, 0.1}, -1},
        {"5: six rising", 5, {0.5, -0.5, -0.4, -0.3, -0.2, -0.1, 0.0}, 6},
        {"5: six falling", 5, {0.0, -0.1, -0.2, -0.3, -0.4, -0.5}, 5},
        {"5: a tie breaks the trend", 5, {-0.5, -0.4, -0.3, -0.3, -0.2, -0.1, 0.0}, -1},
        {"6: fourteen alternating", 6, alternating(14, -0.2, 0.2), 13},
        {"6: thirteen alternating", 6, alternating(13, -0.2, 0.2), -1},
        {"7: fifteen within 1", 7, repeat({1.5}, 0.5, 15), 15},
        {"7: fourteen within 1", 7, repeat({1.5}, 0.5, 14), -1},
        {"8: eight beyond 1 on either side", 8, {0, 1.5, -1.5, 1.5, -1.5, 1.5, -1.5, 1.5, -1.5}, 8},
        {"8: seven beyond 1", 8, {0, 1.5, -1.5, 1.5, -1.5, 1.5, -1.5, 1.5, 0.9}, -1},
    };
    // In "six rising" the drop from 0.5 starts no rise, so the six rising points are indices 1 to
    // 6 and the rule fires at 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firstFiring(c.rule, c.points), c.index);
    }
}

TEST(RunRules, OnlyTheRulesSwitchedOnFire)
{
    // All rules but 1 are on; one point at 5 sigma completes no other pattern, so nothing fires.
    RunRules off(RuleSet::all().with(1, false), 0, 1);
    EXPECT_TRUE(off.judge(5).empty());
    RunRules we(RuleSet::westernElectric(), 0, 1);
    std::vector<int> last;
    // Only the result for the fourteenth point is kept, the point where rule 6 would complete.
    for (double x : alternating(14, -0.2, 0.2)) last = we.judge(x);
    EXPECT_TRUE(last.empty()); // rule 6 is Nelson's, not switched on
    RunRules all(RuleSet::all(), 10, 2);
    EXPECT_EQ(all.judge(16.5), (std::vector<int>{1})); // (16.5 - 10) / 2 = 3.25 sigma
}

} // namespace

namespace {

// The names the tools and the configuration use, each to its rules.
TEST(RuleSetNames, EachNameItsRules)
{
    using tavimo::spc::ruleSetNamed;
    // "we" holds exactly rules 1 to 4, "nelson" all eight, "none" none.
    for (int r = 1; r <= 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(ruleSetNamed("we")->has(r), r <= 4);
        EXPECT_TRUE(ruleSetNamed("nelson")->has(r));
        EXPECT_FALSE(ruleSetNamed("none")->has(r));
    }
    // Lookup is exact and case-sensitive: "all" and "WE" name no set.
    EXPECT_FALSE(ruleSetNamed("all"));
    EXPECT_FALSE(ruleSetNamed("WE"));
    // Every listed name and the default name must resolve.
    for (const auto& name : tavimo::spc::ruleSetNames()) EXPECT_TRUE(ruleSetNamed(name)) << name;
    EXPECT_TRUE(ruleSetNamed(tavimo::spc::kDefaultRuleSetName));
}

} // namespace
