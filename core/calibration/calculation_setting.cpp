/*
 * Supports the calculation setting. The dialog copies the model's four rows, marks as usable only
 * the first connected/2 of them, and keeps the controller IDs in those rows distinct while online.
 * The entry check pauses the worker and reads AP, HM and TG from every connected controller. The
 * send clears each connected controller's calculation, stores the dialog into the model, then
 * writes one command per active row whose mode is not none.
 */
#include "calibration/calculation_setting.h"

#include "settings/batch_loop.h"
#include "settings/batch_progress.h"
#include "catalog/catalog.h"

#include <algorithm>

namespace tavimo::calibration {

namespace {

// Controller IDs run from 0 to kControllerCount - 1; anything else is never used as an index into
// the taken table.
bool validId(int id)
{
    return id >= 0 && id < settings::kControllerCount;
}

} // namespace

// Two controllers per row, e.g. 5 connected give 2 rows, 9 give 4, and a negative count gives 0.
int activeRowCount(int connected)
{
    return std::clamp(connected / 2, 0, kCalculationRows);
}

// Offline no row is active, and the send needs at least one active row, so at least two connected
// controllers.
CalculationDialog::CalculationDialog(const settings::SettingsModel& model, bool online, int connected)
    : online_(online), activeRows_(online ? activeRowCount(connected) : 0), sendEnabled_(online && activeRows_ >= 1)
{
    for (int i = 0; i < kCalculationRows; ++i) {
        // Values a hand-edited file holds outside their lists stay as they
        // are: the dialog shows their numbers and the command layer refuses
        // to send them.
        const auto& entry = model.calculations[static_cast<std::size_t>(i)];
        CalculationRow& r = rows_[static_cast<std::size_t>(i)];
        r.mode = entry.MODE;
        r.idA = entry.ID_A;
        r.idB = entry.ID_B;
        // Rows past the active count stay disabled, which also disables their lists in followMode.
        r.enabled = i < activeRows_;
        followMode(i);
    }
    // Offline or with no active rows this moves nothing.
    resolveDuplicateIds();
}

void CalculationDialog::followMode(int i)
{
    CalculationRow& r = rows_[static_cast<std::size_t>(i)];
    // Lists are usable only on an enabled row whose mode is not none.
    r.listsEnabled = r.enabled && r.mode != 0;
}

void CalculationDialog::setMode(int i, int mode)
{
    // Out-of-range rows and modes are ignored without changing anything.
    if (i < 0 || i >= kCalculationRows || mode < 0 || mode >= kCalculationModes) return;
    rows_[static_cast<std::size_t>(i)].mode = mode;
    followMode(i);
    resolveDuplicateIds();
}

bool CalculationDialog::setIdA(int i, int id)
{
    // A refused ID changes nothing and returns false; otherwise the return says whether duplicates
    // were moved.
    if (i < 0 || i >= kCalculationRows || !validId(id)) return false;
    rows_[static_cast<std::size_t>(i)].idA = id;
    return resolveDuplicateIds();
}

bool CalculationDialog::setIdB(int i, int id)
{
    if (i < 0 || i >= kCalculationRows || !validId(id)) return false;
    rows_[static_cast<std::size_t>(i)].idB = id;
    return resolveDuplicateIds();
}

int& CalculationDialog::slot(int index)
{
    // Slot 2r is row r's A and slot 2r+1 its B, e.g. slot 5 is row 2's B.
    CalculationRow& r = rows_[static_cast<std::size_t>(index / 2)];
    return index % 2 == 0 ? r.idA : r.idB;
}

bool CalculationDialog::resolveDuplicateIds()
{
    // Only the active rows' slots take part; inactive rows keep whatever IDs they hold.
    if (!online_ || activeRows_ == 0) return false;
    const int slots = 2 * activeRows_;
    std::array<bool, settings::kControllerCount> taken{};
    std::array<bool, 2 * kCalculationRows> duplicate{};
    bool any = false;
    // The first slot holding an ID keeps it, and every later slot with the same ID is marked.
    for (int s = 0; s < slots; ++s) {
        int id = slot(s);
        if (!validId(id)) continue; // not a controller: takes no ID, moves nowhere
        if (taken[static_cast<std::size_t>(id)]) {
            duplicate[static_cast<std::size_t>(s)] = true;
            any = true;
        } else {
            taken[static_cast<std::size_t>(id)] = true;
        }
    }
    // Each ID given out is taken from then on, so two duplicates of one pass
    // never end up with the same ID (and no row with A = B).
    int k = settings::kControllerCount - 1;
    // The free IDs are given out from the highest down, e.g. for IDs 0..7 with slots A0=0, B0=1,
    // A1=0, B1=1, slot A1 gets 7 and slot B1 gets 6.
    for (int s = 0; s < slots; ++s) {
        if (!duplicate[static_cast<std::size_t>(s)]) continue;
        while (k >= 0 && taken[static_cast<std::size_t>(k)]) --k;
        if (k < 0) break; // eight slots at most: never reached
        slot(s) = k;
        taken[static_cast<std::size_t>(k)] = true;
    }
    return any;
}

// All four rows are copied, inactive ones included, with ENABLED taken from whether the row is
// active.
void CalculationDialog::storeInto(settings::SettingsModel& model) const
{
    for (int i = 0; i < kCalculationRows; ++i) {
        const CalculationRow& r = rows_[static_cast<std::size_t>(i)];
        auto& e = model.calculations[static_cast<std::size_t>(i)];
        e.ENABLED = r.enabled;
        e.MODE = r.mode;
        e.ID_A = r.idA;
        e.ID_B = r.idB;
    }
}

EntryCheck checkCalculationEntry(settings::OperationContext& ctx)
{
    EntryCheck result;
    if (!ctx.active.online()) {
        ctx.op.showMessage(shell::Catalog::instance().text(shell::Msg::DoItOnline));
        return result;
    }
    const int n = ctx.active.activeCount();
    shell::BusyScope busy(ctx.op);
    // Each controller advances the progress by 4 although it sends three reads. The loop stops at
    // the first controller that fails or answers non-zero. With no connected controllers nothing
    // is read and entry is allowed.
    settings::BatchProgress progress(ctx.op, 4 * n + 4);
    link::WorkerPause pause(ctx.worker);
    if (!pause.paused()) {
        result.code = settings::reportOperationFailure(ctx, shell::kCodeWorkerNotPaused);
        return result;
    }
    bool allowed = true;
    for (int i = 0; i < n && allowed; ++i) {
        const int id = ctx.active.activeId(i);
        // These start at -1, so a failed read can never pass as an answer of 0.
        int ap = -1, hm = -1, tg = -1;
        bool okAp = ctx.commands.read(link::cmd::AP, id, ap, true);
        bool okHm = ctx.commands.read(link::cmd::HM, id, hm, true);
        bool okTg = ctx.commands.read(link::cmd::TG, id, tg, true);
        allowed = okAp && okHm && okTg && ap == 0 && hm == 0 && tg == 0;
        progress.advance(4);
    }
    // When the link is terminating, kCodeInternal is returned unreported, before any resume is
    // tried.
    if (ctx.commands.link().terminating()) {
        result.code = shell::kCodeInternal;
        return result;
    }
    progress.finish();
    if (!pause.resume()) {
        result.code = settings::reportOperationFailure(ctx, shell::kCodeWorkerNotResumed);
        return result;
    }
    result.allowed = allowed;
    // The message appears only after a successful resume, and only when some controller blocked
    // entry.
    if (!allowed) ctx.op.showMessage(shell::Catalog::instance().text(shell::Msg::CalculationNotAllowed));
    return result;
}

int sendCalculationSettings(settings::OperationContext& ctx, const CalculationDialog& dialog,
                            settings::SettingsModel& model)
{
    if (!ctx.active.online()) return shell::kCodeOk;
    shell::BusyScope busy(ctx.op);
    link::WorkerPause pause(ctx.worker);
    if (!pause.paused()) return settings::reportOperationFailure(ctx, shell::kCodeWorkerNotPaused);
    const int n = ctx.active.activeCount();
    const int rows = dialog.activeRows();
    int failure = shell::kCodeOk;
    {
        // The progress counts one step per connected controller cleared and one per active row
        // written.
        settings::BatchProgress progress(ctx.op, n + rows);
        for (int i = 0; i < n && failure == shell::kCodeOk; ++i) {
            progress.advance();
            const int id = ctx.active.activeId(i);
            int mode = 0, partner = 0;
            // Each controller is read first and written only when its mode is not 0. The first
            // failed exchange stops the clearing.
            if (!ctx.commands.readCalculation(id, mode, partner, true)) failure = shell::kCodeSettingTransfer;
            else if (mode != 0 && !ctx.commands.writeCalculation(id, 0, 0, true))
                failure = shell::kCodeSettingTransfer;
        }
        if (failure == shell::kCodeOk) {
            // The model is changed only after every controller has been cleared. A later write
            // failure leaves the model updated and the earlier rows already written.
            dialog.storeInto(model);
            for (int r = 0; r < rows && failure == shell::kCodeOk; ++r) {
                progress.advance();
                const auto& e = model.calculations[static_cast<std::size_t>(r)];
                // Disabled rows and rows with mode none are skipped but still advance the
                // progress.
                if (!e.ENABLED || e.MODE == 0) continue;
                if (!ctx.commands.writeCalculation(e.ID_A, e.MODE, e.ID_B, true)) failure = shell::kCodeSettingTransfer;
            }
        }
        if (failure == shell::kCodeOk) progress.finish();
    }
    // Termination comes first, then a failed resume, and only then the transfer failure, so at
    // most one code is reported.
    if (ctx.commands.link().terminating()) return shell::kCodeInternal;
    if (!pause.resume()) return settings::reportOperationFailure(ctx, shell::kCodeWorkerNotResumed);
    if (failure != shell::kCodeOk) return settings::reportOperationFailure(ctx, failure);
    return shell::kCodeOk;
}

} // namespace tavimo::calibration
