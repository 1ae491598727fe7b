#include "link/going_online.h"

#include "link/controller_scan.h"
#include "catalog/catalog.h"
#include "catalog/failure_codes.h"

#include <atomic>

namespace tavimo::link {

namespace {

using shell::FailureContext;

int failOnline(OnlineParts& p, int code)
{
    SerialPort& port = p.commands.link().port();
    const std::string why = port.lastError();
    port.closePort();
    p.active.setOnline(false);
    // The port's reason after the message, in the same box.
    const shell::FailureReport report = shell::failureReport(FailureContext::GoingOnline, code);
    if (code == shell::kCodePortNotOpened && report.message && !why.empty() && p.view.tellsPortFailureReason())
        p.op.showMessage(shell::Catalog::instance().text(*report.message) + "\n" + why);
    else
        shell::reportFailure(p.op, FailureContext::GoingOnline, code);
    return code;
}

// The scan with its progress dialog (one step per ID) and wait cursor, run
// through the view so that a window stays responsive; the message for "none
// found" is shown here, after the dialog has closed. False when the program
// ends during the scan (it was broken off).
bool scanWithProgress(OnlineParts& p, const OnlineLine& line, ScanResult& result)
{
    bool goOn = true;
    {
        shell::ProgressScope progress(p.op, kMaxControllers);
        shell::BusyScope busy(p.op);
        std::atomic<int> step{0};
        goOn = p.view.runBlocking(
            [&](const OnlineView::Notify& notify) {
                result = scanControllers(p.commands, line.versionIndex, line.timeoutIndex, true, [&](int s) {
                    step = s;
                    notify();
                });
                if (result.ok()) {
                    step = kMaxControllers;
                    notify();
                }
            },
            [&] { progress.set(step.load()); });
    }
    if (!goOn) return false;
    // A fatal link status met during the scan has shown its own message and
    // asked for termination already.
    if (!result.ok() && !p.commands.link().terminating())
        p.op.showMessage(shell::Catalog::instance().text(shell::Msg::NoControllerConnected));
    return true;
}

} // namespace

int goOnline(OnlineParts p, const OnlineLine& line)
{
    if (p.active.online()) return shell::kCodeOk;
    SerialPort& port = p.commands.link().port();
    if (!port.isOpen()) {
        bool opened = false;
        const bool goOn = p.view.runBlocking([&] {
            opened = port.openPort(line.port, line.speed, line.parity, line.timeoutIndex, false, false, line.stop, "8");
        });
        if (!goOn) {
            port.closePort();
            p.active.setOnline(false);
            return shell::kCodePortNotOpened;
        }
        if (!opened) return failOnline(p, shell::kCodePortNotOpened);
    }
    // A line lost before the user went offline is here again.
    p.commands.link().setLineAway(false);

    ScanResult scan;
    if (!scanWithProgress(p, line, scan)) {
        port.closePort();
        p.active.setOnline(false);
        return shell::kCodePortNotOpened;
    }
    applyScan(p.active, scan);
    if (!scan.ok()) return failOnline(p, shell::kCodeScanFailed);
    // The line's counters start when polling does: the scan's absent IDs are
    // no failures.
    p.commands.link().counters().reset();

    p.active.setOnline(true);
    p.view.showOnline(true);
    p.view.switchScreen(true);
    p.view.showControllers(p.active);
    p.view.applyEnablingRules();
    if (!p.worker.resumeWorker()) return failOnline(p, shell::kCodeWorkerNotResumed);
    return shell::kCodeOk;
}

int goOffline(OnlineParts p)
{
    if (!p.active.online()) return shell::kCodeOk;
    if (!p.worker.pauseWorker()) {
        shell::reportFailure(p.op, FailureContext::GoingOffline, shell::kCodeWorkerNotPaused);
        return shell::kCodeWorkerNotPaused;
    }
    p.active.setOnline(false);
    p.view.showOnline(false);
    p.view.showControllers(p.active);
    p.view.applyEnablingRules();
    p.view.switchScreen(false);
    p.commands.link().port().closePort();
    p.commands.link().setLineAway(false);
    return shell::kCodeOk;
}

} // namespace tavimo::link
