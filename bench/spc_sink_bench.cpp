// The work live process control adds to each display tick: 8 controllers
// through the statistics alone, and through the statistics and the SPC sink
// (subgroups of 5, every run rule), on a noisy signal with a violation now
// and then. Per tick; watch makes 5 ticks a second.
#include "stats/controller_stats.h"
#include "stats/spc_sink.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace tavimo;

std::vector<sinks::LiveTick> ticks()
{
    std::vector<sinks::LiveTick> out(4096);
    unsigned seed = 1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& t = out[i];
        t.ids = {0, 1, 2, 3, 4, 5, 6, 7};
        t.time = std::chrono::system_clock::time_point{} + std::chrono::milliseconds(200 * i);
        for (int id : t.ids) {
            seed = seed * 1103515245u + 12345u;
            const double noise = static_cast<double>((seed >> 16) % 1000) / 1000.0 - 0.5;
            const double jump = i % 500 == 499 ? 1.0 : 0.0;
            t.readings[static_cast<std::size_t>(id)] = tavimo::sinks::freshReading(0.4 + 0.01 * noise + jump, sinks::Judgement::Go, false);
        }
    }
    return out;
}

void statsAlone(benchmark::State& state)
{
    const auto all = ticks();
    sinks::LiveStats stats;
    std::size_t i = 0;
    for (auto _ : state) stats.tick(all[i++ % all.size()]);
}

void statsAndSpc(benchmark::State& state)
{
    const auto all = ticks();
    sinks::LiveStats stats;
    spc::SpcOptions o;
    o.subgroupSize = 5;
    sinks::SpcSink spc(o);
    for (int id = 0; id < 8; ++id) spc.setJudgementLimits(id, sinks::Limits{0.45, 0.35});
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& t = all[i++ % all.size()];
        stats.tick(t);
        spc.tick(t);
        benchmark::DoNotOptimize(spc.takeEvents());
    }
}

BENCHMARK(statsAlone);
BENCHMARK(statsAndSpc);

} // namespace

BENCHMARK_MAIN();
