// A study taken live: the plan's faults, readings refused while a part is
// awaited or in another unit, each reference given exactly its number of
// readings, and the study of them the same as the study of the same
// readings summed apart.
#include "gauge/gauge_taking.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavimo::gauge {
namespace {

// A fixed time point off the clock's epoch; every reading is stamped with it or with it plus whole
// seconds, so the stored time of the last reading can be compared with ==.
const auto kTime = std::chrono::system_clock::time_point{} + std::chrono::seconds(1700000000);

// Each case changes one field of an otherwise valid plan, so the fault named must be that field's;
// the plans give kind, id, readings per reference, references, tolerance and process variation, in
// that order.
TEST(GaugeTaking, PlansWithAFaultAreNamed)
{
    // A NaN reference must be refused as a References fault.
    const double nan = std::nan("");
    const struct Case {
        const char* what;
        GaugePlan plan;
        PlanFault fault;
    } cases[] = {
        {"type 1", {GaugeKind::Type1, 0, 25, {1.0}, 0.1, {}}, PlanFault::None},
        {"too few readings", {GaugeKind::Type1, 0, 19, {1.0}, 0.1, {}}, PlanFault::Readings},
        {"too many readings", {GaugeKind::Type1, 0, kMostPerReference + 1, {1.0}, 0.1, {}}, PlanFault::Readings},
        {"no tolerance", {GaugeKind::Type1, 0, 25, {1.0}, 0, {}}, PlanFault::Tolerance},
        {"a reference that is no number", {GaugeKind::Type1, 0, 25, {nan}, 0.1, {}}, PlanFault::References},
        {"linearity", {GaugeKind::Linearity, 0, 20, {0, 0.4, 0.8}, 0, 0.5}, PlanFault::None},
        {"one reference", {GaugeKind::Linearity, 0, 20, {0.4}, 0, {}}, PlanFault::References},
        {"the same reference twice", {GaugeKind::Linearity, 0, 20, {0.4, 0.8, 0.4}, 0, {}}, PlanFault::References},
        {"a negative PV", {GaugeKind::Linearity, 0, 20, {0.4, 0.8}, 0, -1.0}, PlanFault::ProcessVariation},
    };
    for (const Case& c : cases) EXPECT_EQ(planFault(c.plan), c.fault) << c.what;
}

TEST(GaugeTaking, EachReferenceGetsItsReadingsAfterItsPartIsInPlace)
{
    // Linearity plan with id 2, 20 readings for each of two references, 0.8 and then 0.2, and
    // process variation 0.5; the references are taken in the listed order, not sorted.
    GaugeTaking t({GaugeKind::Linearity, 2, 20, {0.8, 0.2}, 0, 0.5});
    ASSERT_TRUE(t.waiting());
    // While the taking waits for a part to be put in place, a reading is Ignored and not counted.
    EXPECT_EQ(t.add(0.9, false, kTime), GaugeTaking::Took::Ignored);
    // The same readings summed apart for each reference, so the live study can be compared with
    // linearityStudy run over them.
    std::vector<ReferenceReadings> apart{{0.8, {}, {}}, {0.2, {}, {}}};
    for (std::size_t r = 0; r < 2; ++r) {
        ASSERT_TRUE(t.waiting());
        ASSERT_EQ(t.reference(), r);
        // proceed() ends the wait, and the next 20 readings go to reference r.
        t.proceed();
        for (int i = 0; i < 20; ++i) {
            // Spreads the readings a little around each reference, e.g. r 1, i 3: 21 % 5 is 1, so
            // 0.2 + 0.001 + 0.002 = 0.203.
            const double v = apart[r].ref + 0.001 * ((i * 7) % 5) + 0.002 * static_cast<double>(r);
            EXPECT_EQ(t.add(v, false, kTime), GaugeTaking::Took::Taken);
            apart[r].add(v);
            // The study's readings so far carry the flag false, so a reading flagged true is
            // refused as OtherUnit; n below still comes to 40, so it was not counted.
            if (i == 3) EXPECT_EQ(t.add(v, true, kTime), GaugeTaking::Took::OtherUnit);
        }
    }
    // The last reference's twentieth reading ends the taking without another proceed().
    ASSERT_TRUE(t.done());
    EXPECT_EQ(t.add(1.0, false, kTime), GaugeTaking::Took::Ignored);
    const LinearityStudy s = t.linearity();
    const LinearityResult want = linearityStudy(apart, 0.5);
    EXPECT_EQ(s.id, 2);
    EXPECT_FALSE(s.volt);
    EXPECT_EQ(s.result.n, 40u);
    // Exact equality: the live study must sum the readings exactly as the apart sums do.
    EXPECT_EQ(s.result.slope.value, want.slope.value);
    EXPECT_EQ(s.result.intercept.value, want.intercept.value);
    EXPECT_EQ(s.result.linearity, want.linearity);
    ASSERT_EQ(s.sources.size(), 2u);
    // The references keep the plan's order in the result.
    EXPECT_EQ(s.result.references[1].ref, 0.2);
}

TEST(GaugeTaking, AType1StudyTakesItsReadingsAtOnce)
{
    // A single reference needs no part change, so no wait comes before the first reading.
    GaugeTaking t({GaugeKind::Type1, 0, 20, {5.0}, 0.1, {}});
    ASSERT_FALSE(t.waiting());
    spc::Welford apart;
    for (int i = 0; i < 20; ++i) {
        const double v = 5.0 + 0.0005 * (i % 4);
        EXPECT_EQ(t.add(v, true, kTime + std::chrono::seconds(i)), GaugeTaking::Took::Taken);
        apart.add(v);
    }
    ASSERT_TRUE(t.done());
    const Type1Study s = t.type1();
    EXPECT_TRUE(s.volt);
    EXPECT_EQ(s.result.n, 20u);
    EXPECT_EQ(s.result.mean, apart.mean);
    // cg is checked against type1Study over the readings summed apart, with the same reference and
    // tolerance.
    EXPECT_EQ(s.result.cg, type1Study(apart, 5.0, 0.1).cg);
    EXPECT_EQ(s.readings.size(), 20u);
    EXPECT_EQ(s.last, kTime + std::chrono::seconds(19));
}

} // namespace
} // namespace tavimo::gauge
