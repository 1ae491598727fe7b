// Periods read from text (the bounds and the bad forms) and the sampler's
// choice of ticks: the first n at or after each period's start, a forward
// jump opening the period it lands in, and a clock set back opening none.
#include "spc/period_sampler.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using tavimo::spc::parsePeriod;
using tavimo::spc::Period;
using tavimo::spc::PeriodSampler;
using Step = PeriodSampler::Step;

TEST(PeriodText, GoodFormsAndTheBoundsReadAndEverythingElseIsRefusedWithAReason)
{
    struct Case {
        const char* text;
        std::optional<Period> want;
        const char* error; // a part of it
    } cases[] = {
        {"1s", 1s, ""},
        {"30s", 30s, ""},
        {"1m", 1min, ""},
        {"10m", 10min, ""},
        {"1h", 1h, ""},
        {"24h", 24h, ""},
        {"1440m", 24h, ""},
        {"86400s", 24h, ""},
        {"0s", std::nullopt, "from 1s to 24h, not 0s"},
        {"25h", std::nullopt, "from 1s to 24h, not 25h"},
        {"86401s", std::nullopt, "from 1s to 24h"},
        {"99999999999999999999999h", std::nullopt, "from 1s to 24h"},
        {"", std::nullopt, "a whole number and s, m or h"},
        {"10", std::nullopt, "a whole number and s, m or h"},
        {"m", std::nullopt, "a whole number"},
        {"10min", std::nullopt, "not \"10min\""},
        {"1.5h", std::nullopt, "a whole number"},
        {"-5m", std::nullopt, "a whole number"},
        {" 5m", std::nullopt, "a whole number"},
        {"5d", std::nullopt, "a whole number"},
        {"500ms", std::nullopt, "a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto p = parsePeriod(c.text, error);
        EXPECT_EQ(p, c.want);
        if (!c.want) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(PeriodSampler, TakesTheFirstNTicksOfEachPeriodAndNeverReopensOneWhenTheClockGoesBack)
{
    const PeriodSampler::Time t0{std::chrono::hours(500000)};
    PeriodSampler s(10s, 2);
    struct Tick {
        std::optional<std::chrono::milliseconds> at; // none: a tick without a time
        Step want;
    } ticks[] = {
        {0ms, Step::TakeFirst},     // the first tick opens the first period, 0..10 s
        {1000ms, Step::Take},
        {2000ms, Step::Skip},
        {std::nullopt, Step::Skip}, // no place left
        {9999ms, Step::Skip},
        {10000ms, Step::TakeFirst}, // exactly on the start
        {9000ms, Step::Take},       // back: in the open period, which has a place left
        {11000ms, Step::Skip},
        {1000ms, Step::Skip},       // far back: still the open period, and it is full
        {35000ms, Step::TakeFirst}, // forward past two periods: 30..40 s opens
        {std::nullopt, Step::Take}, // a tick without a time takes the place left
        {39999ms, Step::Skip},
        {25000ms, Step::Skip},      // back into a period already over: opens nothing
        {40000ms, Step::TakeFirst},
        {40001ms, Step::Take},
    };
    for (std::size_t i = 0; i < std::size(ticks); ++i) {
        SCOPED_TRACE(i);
        const Tick& k = ticks[i];
        EXPECT_EQ(k.at ? s.tick(t0 + *k.at) : s.untimed(), k.want);
    }
}

TEST(PeriodSampler, ATickWithoutATimeBeforeAnyOpensNothing)
{
    PeriodSampler s(1s, 1);
    EXPECT_EQ(s.untimed(), Step::Skip);
    EXPECT_EQ(s.tick(PeriodSampler::Time{}), Step::TakeFirst);
    EXPECT_EQ(s.untimed(), Step::Skip);
}

} // namespace
