/*
 * Ends buffering on the listed controllers when a session that was opened online is closed. With
 * the worker paused, each controller whose buffer mode reads as enabled has a running buffer
 * stopped through BR, unless the operator chooses to leave it running. Its mode is then written as
 * 0, keeping its trigger type. One controller failing does not stop the loop. The final code is
 * reported once, after the progress, busy and pause scopes have closed.
 */
#include "buffering/closing.h"

#include "buffering/buffering_failures.h"
#include "link/command_table.h"
#include "link/worker_control.h"
#include "catalog/catalog.h"
#include "catalog/message_lists.h"

namespace tavimo::buffering {

namespace {

std::string closeQuestion(int id)
{
    const auto& c = shell::Catalog::instance();
    const auto label = shell::idLabel(id);
    return (label ? c.text(*label) : std::string()) + "\n" + c.text(shell::Msg::ConfirmCloseWhileBuffering);
}

// Releases one controller; false when one of its exchanges failed.
bool releaseController(const BufferingLine& line, int id)
{
    auto& cmd = line.commands();
    int enable = 0, type = 0;
    if (!cmd.readBufferMode(id, enable, type, false)) return false;
    if (enable != 1) return true;
    int running = 0;
    if (!cmd.read(link::cmd::BR, id, running, false)) return false;
    if (running == 1) {
        if (line.op().askYesNoDefaultNo(closeQuestion(id))) return true; // left running, buffering on
        if (!cmd.write(link::cmd::BR, id, 0, false)) return false;
    }
    return writeBufferModeSettled(line, id, 0, type);
}

} // namespace

int endBufferingOnClose(const BufferingLine& line, bool openedOnline, const std::vector<int>& ids)
{
    if (!openedOnline) return kCodeOk;
    int code = kCodeOk;
    {
        shell::ProgressScope progress(line.op(), 7);
        shell::BusyScope busy(line.op());
        link::WorkerPause pause(line.ctx.worker);
        if (!pause.paused()) {
            code = kCodeWorkerNotPaused;
        } else {
            int step = 0;
            for (int id : ids) {
                // A failure only marks the code, so later controllers are still released; a failed
                // resume below replaces this code.
                if (!releaseController(line, id)) code = kCodeSettingTransfer;
                progress.set(++step);
            }
            progress.set(7);
            if (!pause.resume()) code = kCodeWorkerNotResumed;
        }
    }
    reportBufferingFailure(line.op(), Procedure::Closing, code);
    return code;
}

} // namespace tavimo::buffering
