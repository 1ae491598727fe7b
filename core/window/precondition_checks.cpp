/*
 * Before logging starts, reads every connected controller with the worker paused to check that
 * logging is allowed. checkAll runs one test per active controller under a progress bar and stops
 * at the first one that fails. A failure to pause or resume is returned as a code.
 * checkLoggingPreconditions runs the calculation-mode pass and then the trigger pass, and shows a
 * message for the first pass that fails.
 */
#include "window/precondition_checks.h"

#include "link/command_table.h"
#include "settings/batch_progress.h"
#include "catalog/catalog.h"
#include "catalog/failure_codes.h"

#include <functional>

namespace tavimo::window {

namespace {

// The bar totals kStep per controller plus one more; with 3 controllers that is 16 units.
constexpr int kStep = 4;

using ControllerTest = std::function<bool(int id)>;

// One pass over the connected controllers; passed when `test` holds for all.
PreconditionResult checkAll(settings::OperationContext& ctx, const ControllerTest& test)
{
    PreconditionResult result;
    const int n = ctx.active.activeCount();
    settings::BatchProgress progress(ctx.op, n * kStep + kStep);
    shell::BusyScope busy(ctx.op);
    link::WorkerPause pause(ctx.worker);
    if (!pause.paused()) {
        result.code = shell::kCodeWorkerNotPaused;
        shell::reportFailure(ctx.op, shell::FailureContext::Operation, result.code);
        return result;
    }
    bool passed = true;
    for (int i = 0; i < n && passed; ++i) {
        progress.advance(kStep);
        passed = test(ctx.active.activeId(i));
    }
    progress.finish();
    if (!pause.resume()) {
        result.code = shell::kCodeWorkerNotResumed;
        shell::reportFailure(ctx.op, shell::FailureContext::Operation, result.code);
        return result;
    }
    result.passed = passed;
    return result;
}

const std::string& text(shell::Msg m) { return shell::Catalog::instance().text(m); }

} // namespace

PreconditionResult checkLoggingPreconditions(settings::OperationContext& ctx)
{
    // Offline, the check passes at once without any reads.
    if (!ctx.active.online()) return {true, 0};
    PreconditionResult r = checkAll(ctx, [&](int id) {
        int mode = -1, partner = 0;
        return ctx.commands.readCalculation(id, mode, partner, true) && mode == 0;
    });
    // A pause or resume failure ends the check before the trigger pass.
    if (r.code != 0) return r;
    if (!r.passed) {
        ctx.op.showMessage(text(shell::Msg::LoggingCalculationRunning));
        return r;
    }
    r = checkAll(ctx, [&](int id) {
        int trigger = -1;
        return ctx.commands.read(link::cmd::TG, id, trigger, true) && (trigger == 1 || trigger == 2);
    });
    if (r.code == 0 && !r.passed) ctx.op.showMessage(text(shell::Msg::LoggingTriggerNotAllowed));
    return r;
}

} // namespace tavimo::window
