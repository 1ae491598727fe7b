/*
 * Decides whether calibration may start for one controller. Offline nothing is checked and the
 * default result is returned. Online, the worker is paused just long enough to read the
 * controller's calculation mode and is then resumed; a failed pause or resume is reported and
 * returned as a code. Calibration is allowed only when the read worked and the mode is 0.
 */
#include "settings/calibration_launch.h"

#include "settings/batch_loop.h"
#include "catalog/catalog.h"

namespace tavimo::settings {

CalibrationPrecondition checkCalibrationPrecondition(OperationContext& ctx, int id)
{
    CalibrationPrecondition result;
    if (!ctx.active.online()) return result;
    bool read = false;
    int mode = 0, partner = 0;
    {
        link::WorkerPause pause(ctx.worker);
        if (!pause.paused()) {
            result.code = reportOperationFailure(ctx, shell::kCodeWorkerNotPaused);
            return result;
        }
        read = ctx.commands.readCalculation(id, mode, partner, true);
        if (!pause.resume()) {
            result.code = reportOperationFailure(ctx, shell::kCodeWorkerNotResumed);
            return result;
        }
    }
    // A failed read refuses just like a running calculation and shows the same message.
    result.allowed = read && mode == 0;
    if (!result.allowed) ctx.op.showMessage(shell::Catalog::instance().text(shell::Msg::CalibrationCalculationRunning));
    return result;
}

} // namespace tavimo::settings
