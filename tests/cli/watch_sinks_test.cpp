// watch's sinks with --subgroup, online on a simulated line: the process
// control judges against the user's limits when given, else against the
// judgement limits read for --stats, and its analysis lists the controllers
// in the tick's order with what an engine fed the same values finds.
#include "cli/cli_context.h"
#include "cli/online_session.h"
#include "cli/terminal_operator.h"
#include "cli/watch_sinks.h"

#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace tavimo;

struct Case {
    const char* name;
    std::optional<spc::SpecLimits> user;
    spc::SpecLimits expected0, expected3; // what ID0 and ID3 are judged against
};

TEST(WatchSinks, ProcessControlJudgesAgainstTheUsersOrTheJudgementLimits)
{
    // Only IDs 0 and 3 answer on this line, so the tick's two controllers are the simulator's
    // whole line.
    sim::Simulator line(sim::SimulatorOptions{{0, 3}});
    ASSERT_TRUE(line.start());
    // The two controllers get different judgement limits, so judging one controller against the
    // other's limits would fail the spec checks below.
    line.withController(0, [](sim::ControllerState& c) {
        c.memory().upperLimit = 0.5;
        c.memory().lowerLimit = 0.2;
    });
    line.withController(3, [](sim::ControllerState& c) {
        c.memory().upperLimit = 0.9;
        c.memory().lowerLimit = 0.6;
    });
    // Each case pairs the user's limits, if any, with what ID0 and ID3 must report. In the first
    // case, {0.2, 0.5, nullopt} is ID0's lower and upper judgement limits with no target. In the
    // second case, both IDs report the user's 0.1 to 0.7 with target 0.4.
    const Case cases[] = {
        {"judgement limits", std::nullopt, {0.2, 0.5, std::nullopt}, {0.6, 0.9, std::nullopt}},
        {"the user's", spc::SpecLimits{0.1, 0.7, 0.4}, {0.1, 0.7, 0.4}, {0.1, 0.7, 0.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context, session and set of sinks for each case, so nothing read or judged in
        // one case carries into the next.
        cli::CliContext ctx;
        ctx.options.port = line.portPath();
        cli::TerminalOperator op;
        cli::OnlineSession session(ctx, op);
        ASSERT_TRUE(session.goOnline());

        cli::SinkArgs args;
        args.stats = true;
        // Subgroups of 2 and a baseline of 3 subgroups. The twelve values below make 6 subgroups,
        // as checked at the end.
        args.spc.subgroup = 2;
        args.spc.baseline = 3;
        // Without user limits no lsl, usl or target is set, which leaves the sinks to use the
        // judgement limits read for --stats.
        if (c.user) {
            args.spc.lsl = c.user->lower;
            args.spc.usl = c.user->upper;
            args.spc.target = c.user->target;
        }
        cli::WatchSinks sinks;
        tavimo::sinks::LiveSinks outputs;
        ASSERT_TRUE(sinks.prepare(args, outputs, ctx.link().counters()));
        // The sinks are handed the session after goOnline and before the first tick.
        sinks.online(session);

        // The same values through the sinks and straight into two engines.
        spc::SpcOptions o;
        // The engines must be configured as the sinks configure themselves from args, or the exact
        // comparisons below would not hold.
        o.subgroupSize = 2;
        o.baseline = 3;
        o.rules = spc::RuleSet::westernElectric();
        o.spec = c.expected0;
        spc::SpcEngine engine0(o);
        o.spec = c.expected3;
        spc::SpcEngine engine3(o);
        // Indices 8 and 9 (0.45, 0.47) form the fifth subgroup, higher than the rest. ID3 gets
        // each value plus 0.4, for example 0.29 becomes 0.69, which keeps it within ID3's own 0.6
        // to 0.9.
        const double values[] = {0.31, 0.35, 0.29, 0.33, 0.36, 0.30, 0.34, 0.32, 0.45, 0.47, 0.33, 0.31};
        for (std::size_t i = 0; i < std::size(values); ++i) {
            sinks::LiveTick t;
            // ID3 is listed first, so the analysis must put ID3 at index 0 and ID0 at index 1.
            t.ids = {3, 0};
            t.number = i + 1;
            // Ticks are 200 ms apart from the epoch, so the twelfth tick (i = 11) lands at 2200
            // ms, the expected `last`.
            t.time = std::chrono::system_clock::time_point{} + std::chrono::milliseconds(200 * i);
            t.readings[0] = tavimo::sinks::freshReading(values[i], sinks::Judgement::Go, false);
            t.readings[3] = tavimo::sinks::freshReading(values[i] + 0.4, sinks::Judgement::Go, false);
            outputs.tick(t);
            sinks.ticked(t);
            engine0.add(values[i], t.time);
            engine3.add(values[i] + 0.4, t.time);
        }
        const spc::SpcAnalysis a = sinks.spcAnalysis();
        ASSERT_EQ(a.controllers.size(), 2u);
        EXPECT_EQ(a.first, std::chrono::system_clock::time_point{});
        EXPECT_EQ(a.last, std::chrono::system_clock::time_point{} + std::chrono::milliseconds(200 * 11));
        // Each tuple holds the position in the analysis, the ID, the reference engine and the spec
        // expected there.
        for (const auto& [at, id, engine, spec] :
             {std::tuple{0, 3, &engine3, c.expected3}, std::tuple{1, 0, &engine0, c.expected0}}) {
            SCOPED_TRACE(id);
            const spc::ControllerAnalysis& got = a.controllers[static_cast<std::size_t>(at)];
            EXPECT_EQ(got.id, id);
            ASSERT_TRUE(got.options.spec);
            EXPECT_EQ(got.options.spec->lower, spec.lower);
            EXPECT_EQ(got.options.spec->upper, spec.upper);
            EXPECT_EQ(got.options.spec->target, spec.target);
            EXPECT_EQ(got.subgroups, 6u);
            const spc::CapabilityReport want = engine->capability();
            // Both reports must exist before their fields are dereferenced. Exact equality is
            // expected because the same values go through the same calculations.
            ASSERT_TRUE(want.within && want.overall);
            ASSERT_TRUE(got.capability.within && got.capability.overall);
            EXPECT_EQ(got.capability.within->spread, want.within->spread);
            EXPECT_EQ(got.capability.within->centred, want.within->centred);
            EXPECT_EQ(got.capability.overall->spread, want.overall->spread);
            EXPECT_EQ(got.capability.cpm, want.cpm);
            ASSERT_TRUE(got.limits && engine->limits());
            EXPECT_EQ(got.limits->location.upper, engine->limits()->location.upper);
        }
        std::ostringstream err;
        // Output is finished and the session taken offline before the next case opens its own.
        sinks.finish(ctx.output(), err);
        session.goOffline();
    }
}

} // namespace
