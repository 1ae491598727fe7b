#include "online/line_recovery.h"

#include "link/controller_scan.h"
#include "catalog/failure_codes.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tavimo::online {

namespace {

void clearValues(measure::SharedData& shared)
{
    std::lock_guard lock(shared.measureLock);
    shared.snapshot.clear();
}

// The scan's IDs with the ones active before it, ascending; those that were
// active and did not answer are silent from now on.
void mergeScan(LineParts& p, const link::ScanResult& scan)
{
    std::vector<int> ids;
    for (const auto& c : scan.found) ids.push_back(c.id);
    const long long retryAt = measure::steadyMs() + measure::kSilentRetryMs;
    // Offline the list covers every ID: a line opened for the first time
    // (a service that waited for it) has no controllers from before.
    const int before = p.active.online() ? p.active.activeCount() : 0;
    for (int i = 0; i < before; ++i) {
        const int id = p.active.activeId(i);
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        ids.push_back(id);
        p.shared.line.silentRetryMs[static_cast<std::size_t>(id)] = retryAt;
    }
    for (const auto& c : scan.found) p.shared.line.silentRetryMs[static_cast<std::size_t>(c.id)] = 0;
    std::sort(ids.begin(), ids.end());
    std::array<int, link::kMaxControllers> list{};
    list.fill(-1);
    int n = 0;
    for (int id : ids)
        if (n < link::kMaxControllers) list[static_cast<std::size_t>(n++)] = id;
    p.active.setScanned(list, n);
}

} // namespace

bool dropLine(LineParts p)
{
    const bool paused = p.worker.pauseWorker();
    // Set before the port closes, so that a user operation that meets the
    // lost line fails as on a silent line.
    p.commands.link().setLineAway(true);
    p.commands.link().port().closePort();
    p.shared.line.stale = true;
    clearValues(p.shared);
    return paused;
}

int reopenLine(LineParts p, const link::OnlineLine& line)
{
    link::Link& link = p.commands.link();
    link::SerialPort& port = link.port();
    if (!port.isOpen() &&
        !port.openPort(line.port, line.speed, line.parity, line.timeoutIndex, false, false, line.stop, "8"))
        return shell::kCodePortNotOpened;
    link.setLineAway(false);
    // A fatal status met while the line went away belongs to that outage.
    link.clearTerminating();
    // The scan's absent IDs are no failures of the line: its transactions
    // are not counted (the worker is paused, nothing else counts meanwhile).
    link::LinkCounters& counters = link.counters();
    const std::uint64_t transactions = counters.transactions.load(), failed = counters.failed.load(),
                        succeeded = counters.succeeded.load();
    const int lastFailure = counters.lastFailure.load();
    const link::ScanResult scan = link::scanControllers(p.commands, line.versionIndex, line.timeoutIndex, false);
    counters.transactions = transactions;
    counters.failed = failed;
    counters.succeeded = succeeded;
    counters.lastFailure = lastFailure;
    if (!scan.ok()) {
        link.setLineAway(true);
        port.closePort();
        return shell::kCodeScanFailed;
    }
    mergeScan(p, scan);
    p.active.setOnline(true);
    clearValues(p.shared);
    p.shared.line.stale = false;
    p.shared.line.portGone = false;
    p.shared.line.lastAnswerMs = measure::steadyMs();
    if (!p.worker.resumeWorker()) {
        link.setLineAway(true);
        port.closePort();
        return shell::kCodeWorkerNotResumed;
    }
    return shell::kCodeOk;
}

} // namespace tavimo::online
