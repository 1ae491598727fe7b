#include "link/line_recovery.h"

#include "link/controller_scan.h"
#include "shell/failure_codes.h"

namespace tavimo::link {

bool dropLine(OnlineParts p)
{
    const bool paused = p.worker.pauseWorker();
    p.commands.link().port().closePort();
    return paused;
}

int reopenLine(OnlineParts p, const OnlineLine& line)
{
    Link& link = p.commands.link();
    SerialPort& port = link.port();
    if (!port.isOpen() &&
        !port.openPort(line.port, line.speed, line.parity, line.timeoutIndex, false, false, line.stop, "8"))
        return shell::kCodePortNotOpened;
    // A fatal status met while the line went away belongs to that outage.
    link.clearTerminating();
    // The scan's absent IDs are no failures of the line: its transactions
    // are not counted (the worker is paused, nothing else counts meanwhile).
    LinkCounters& counters = link.counters();
    const std::uint64_t transactions = counters.transactions.load(), failed = counters.failed.load();
    const int lastFailure = counters.lastFailure.load();
    const ScanResult scan = scanControllers(p.commands, line.versionIndex, line.timeoutIndex, false);
    counters.transactions = transactions;
    counters.failed = failed;
    counters.lastFailure = lastFailure;
    if (!scan.ok()) {
        port.closePort();
        return shell::kCodeScanFailed;
    }
    applyScan(p.active, scan);
    p.active.setOnline(true);
    p.view.showControllers(p.active);
    p.view.applyEnablingRules();
    if (!p.worker.resumeWorker()) {
        port.closePort();
        return shell::kCodeWorkerNotResumed;
    }
    return shell::kCodeOk;
}

} // namespace tavimo::link
