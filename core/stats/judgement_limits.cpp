/*
 * Pauses the polling worker, reads the limits of each active controller into LiveStats, then
 * resumes and returns whether resuming succeeded; IDs that are not active keep whatever limits
 * they had.
 */
#include "stats/judgement_limits.h"

#include "link/worker_control.h"

namespace tavimo::sinks {

bool readJudgementLimits(settings::OperationContext& ctx, LiveStats& stats)
{
    link::WorkerPause pause(ctx.worker);
    if (!pause.paused()) return false;
    for (int i = 0; i < ctx.active.activeCount(); ++i) {
        const int id = ctx.active.activeId(i);
        link::JudgementLimits l;
        if (ctx.commands.readLimits(id, l, false)) stats.setLimits(id, Limits{l.upper, l.lower});
        else stats.setLimits(id, std::nullopt);
    }
    return pause.resume();
}

} // namespace tavimo::sinks
