// The wait of a polling read: learned from the answers, bounded both ways.
#include "measure/poll_timeout.h"

#include <gtest/gtest.h>

using tavimo::measure::PollTimeout;

TEST(PollTimeout, FollowsTheSlowestRecentAnswerWithinTheFloorAndTheCommandTimeout)
{
    PollTimeout t;
    EXPECT_EQ(t.waitMs(2000), 2000); // nothing measured yet: the commands' own
    t.answered(10, 2000);
    EXPECT_EQ(t.waitMs(2000), 100); // 2 x 10 + 50 is below the floor
    t.answered(120, 2000);
    EXPECT_EQ(t.waitMs(2000), 290);
    EXPECT_EQ(t.waitMs(200), 200); // never above the commands' timeout
    // A time that includes a timed-out attempt is no sample.
    t.answered(290, 290);
    EXPECT_EQ(t.waitMs(2000), 290);
    // The slowest answer ages out after the newest 32.
    for (int i = 0; i < 32; ++i) t.answered(20, 2000);
    EXPECT_EQ(t.waitMs(2000), 100);
}

TEST(PollTimeout, ALineWhereNoneAnswersWaitsLongerUntilAnAnswerComes)
{
    PollTimeout t;
    t.answered(20, 2000);
    t.missed();
    EXPECT_EQ(t.waitMs(2000), 100); // one silent controller among answering ones
    t.missed();
    EXPECT_EQ(t.waitMs(2000), 200);
    for (int i = 0; i < 10; ++i) t.missed();
    EXPECT_EQ(t.waitMs(2000), 2000);
    t.answered(20, 2000);
    EXPECT_EQ(t.waitMs(2000), 100);
    t.missed();
    t.missed();
    t.reset();
    EXPECT_EQ(t.waitMs(2000), 2000);
}
