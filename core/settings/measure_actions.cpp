/*
 * Runs one measured-value screen action on each checked active controller. runMeasureAction
 * confirms a switch to voltage display, requires the line online, pauses the worker, and walks the
 * active list, where sendAction turns the action into one command per controller. The teaching
 * calls fill a value that is then dropped.
 */
#include "settings/measure_actions.h"

#include "settings/batch_loop.h"
#include "settings/batch_progress.h"
#include "catalog/catalog.h"
#include "catalog/failure_codes.h"

namespace tavimo::settings {

namespace {

bool sendAction(link::CommandSet& c, MeasureAction action, int id)
{
    // Receives the taught value from teachUpper or teachLower and is not read afterwards.
    double taught = 0;
    switch (action) {
    case MeasureAction::Distance: return c.write(link::cmd::UT, id, 0, true);
    case MeasureAction::Voltage: return c.write(link::cmd::UT, id, 1, true);
    case MeasureAction::HiTeach: return c.teachUpper(id, taught, true);
    case MeasureAction::LoTeach: return c.teachLower(id, taught, true);
    case MeasureAction::ZeroSet: return c.write(link::cmd::ZS, id, 0, true);
    case MeasureAction::ZeroCancel: return c.write(link::cmd::ZS, id, 1, true);
    }
    return false;
}

} // namespace

int runMeasureAction(OperationContext& ctx, MeasureAction action)
{
    using shell::Msg;
    const auto& catalog = shell::Catalog::instance();
    // Answering No returns kCodeOk before any busy state, progress or pause.
    if (action == MeasureAction::Voltage && !ctx.op.askYesNoDefaultNo(catalog.text(Msg::ConfirmDisplayScaleChange)))
        return shell::kCodeOk;
    if (!ctx.active.online()) return shell::kCodeOk;
    const int n = ctx.active.activeCount();
    shell::BusyScope busy(ctx.op);
    // Each controller advances 4, and finish completes the rest. With n = 3 the total is 16, and
    // the loop covers 12 of it.
    BatchProgress progress(ctx.op, 4 * n + 4);
    link::WorkerPause pause(ctx.worker);
    if (!pause.paused()) return reportOperationFailure(ctx, shell::kCodeWorkerNotPaused);
    // The check boxes as the main window last published them.
    const measure::ControllerChecks checks = readChecks(ctx.shared).value_or(measure::ControllerChecks{});
    for (int i = 0; i < n; ++i) {
        progress.advance(4);
        const int id = ctx.active.activeId(i);
        // Progress advances even for unchecked controllers, while the send pause follows only the
        // checked ones.
        if (!checks.isChecked(id)) continue;
        if (!sendAction(ctx.commands, action, id)) {
            // While the link is terminating, the call returns at once without reporting a failure
            // or calling resume.
            if (ctx.commands.link().terminating()) return shell::kCodeInternal;
            ctx.op.showMessage(shell::controllerMessage(id, Msg::ErrorSkipController));
        }
        ctx.sendPause();
    }
    progress.finish();
    // The worker is resumed only after every controller has been handled.
    if (!pause.resume()) return reportOperationFailure(ctx, shell::kCodeWorkerNotResumed);
    return shell::kCodeOk;
}

} // namespace tavimo::settings
