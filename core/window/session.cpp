/*
 * Holds the run's configuration, port list, link objects and polling worker, and carries them
 * through the window's open, online, offline and close steps. open loads the configuration,
 * rebuilds the port list, turns the remembered port name into an index and creates the worker
 * once. finish and stopWorker tear these down in reverse, and finish saves a copy of the
 * configuration whose port choice leaves out the first port. Two worker handles stand between
 * command sequences and the worker: the plain one forwards pause and resume, and the user one also
 * claims the line from the online runtime meanwhile.
 */
#include "window/session.h"

#include <algorithm>

#include "link/line_settings.h"
#include "link/port_list.h"
#include "catalog/catalog.h"
#include "catalog/language.h"

namespace tavimo::window {

namespace {

// Returns the entry at index as a string, or fallback when the index is negative or past the end;
// e.g. COM 3 on a two-entry port list gives the fallback.
template <class List>
std::string pick(const List& list, int index, std::string_view fallback)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return std::string(fallback);
    return std::string(list[static_cast<std::size_t>(index)]);
}

} // namespace

Session::Session(SessionOptions options) : options_(std::move(options)) {}

Session::~Session() { stopWorker(); }

int Session::goOnline(shell::Operator& op, link::OnlineView& view)
{
    const int code = link::goOnline(onlineParts(op, view), onlineLine());
    // The runtime starts only when the sequence returned 0 and left the list online; a failed
    // attempt leaves it stopped.
    if (code == 0 && active.online()) runtime_.start(true, onlineLine());
    return code;
}

int Session::goOffline(shell::Operator& op, link::OnlineView& view)
{
    // A reopening under way ends at once (the runtime's stop breaks its waits).
    runtime_.stop();
    return link::goOffline(onlineParts(op, view));
}

files::FileError Session::open()
{
    // The load result is kept and returned only after the rest of setup has run, so a failed load
    // still ends with ports, language and worker in place.
    const files::FileError loaded = files::loadAppConfig(options_.configPath, config, model);
    shell::Catalog::instance().setLanguage(
        options_.language.value_or(shell::languageFromInteger(config.environment.LANGUAGE)));
    // Both lists are cleared and refilled together so that ports and portLabels stay
    // index-aligned.
    ports.clear();
    portLabels.clear();
    for (auto& e : link::listPortEntries(options_.firstPort, options_.byIdRoot, options_.sysTtyRoot, options_.devRoot)) {
        ports.push_back(std::move(e.path));
        portLabels.push_back(std::move(e.label));
    }
    // A port remembered by name is found (or put) in the list; COM then
    // indexes it, counted without the first port of this run.
    if (!config.port.PORT_NAME.empty()) {
        const int skip = options_.firstPort.empty() ? 0 : 1;
        // The search starts after the first port, so a remembered name equal to the demo line's
        // path is looked up in the user's part of the list.
        auto at = std::find(ports.begin() + skip, ports.end(), config.port.PORT_NAME);
        if (at == ports.end()) {
            ports.push_back(config.port.PORT_NAME);
            portLabels.emplace_back();
            at = ports.end() - 1;
        }
        config.port.COM = static_cast<int>(at - ports.begin()) - skip;
    }
    // The port choice as loaded is kept so that finish can save it again when the choice at close
    // is the first port.
    storedCom_ = config.port.COM;
    storedPortName_ = config.port.PORT_NAME;
    link.setCheckCodeMode(config.port.BCC);
    active.setOnline(false);
    shared.screenMode = 0;
    shared.checks.checked = config.environment.CONTCHECK;
    // The worker is made only on the first open; a later open keeps it with the interval and
    // priority it was first given.
    if (!worker_)
        worker_ = std::make_unique<measure::PollingWorker>(commands, active, shared, config.environment.INTERVAL,
                                                         config.environment.PRIORITY);
    return loaded;
}

void Session::stopWorker()
{
    // The program ends: a transaction or a reopening that a silent or
    // trickling peer holds ends now instead of at its timeouts.
    port.interrupt();
    runtime_.stop();
    // Going offline before terminate stops the worker's polling before it is asked to end.
    active.setOnline(false);
    if (worker_) {
        worker_->terminate();
        // After reset, workerRunning reports false and wakeWorker and WorkerHandle do nothing.
        worker_.reset();
    }
    // The interrupt is cleared last so that later port calls, such as closePort in finish, are not
    // cut short.
    port.clearInterrupt();
}

void Session::wakeWorker()
{
    if (worker_) worker_->wake();
}

files::FileError Session::finish(bool save, std::string* detail)
{
    // Repeating markOffline lets finish work even when the window did not call it first.
    markOffline();
    stopWorker();
    if (port.isOpen()) port.closePort();
    if (!save) return files::FileError::None;
    // The copy is changed for saving, so the running config keeps its in-list indices.
    files::AppConfig stored = config;
    // The first port of this run only (the demo line) is not the user's
    // choice: the choice read keeps its place, another port its index
    // without the first.
    if (!options_.firstPort.empty()) {
        // With a first port, COM 0 (the first port) saves the COM read at open, and COM 3 saves 2.
        stored.port.COM = config.port.COM <= 0 ? storedCom_ : config.port.COM - 1;
        if (stored.port.PORT_NAME == options_.firstPort) stored.port.PORT_NAME = storedPortName_;
    }
    return files::saveAppConfig(options_.configPath, stored, model, detail);
}

void Session::choosePort(const std::string& name)
{
    // Unlike open, this searches the whole list, and COM is the plain index with the first port
    // counted.
    auto at = std::find(ports.begin(), ports.end(), name);
    if (at == ports.end()) {
        ports.push_back(name);
        portLabels.emplace_back();
        at = ports.end() - 1;
    }
    config.port.COM = static_cast<int>(at - ports.begin());
    config.port.PORT_NAME = name;
}

link::OnlineLine Session::onlineLine() const
{
    link::OnlineLine line;
    // An out-of-range COM gives an empty port path, while speed, parity and stop fall back to
    // their default choices.
    line.port = pick(ports, config.port.COM, "");
    line.speed = pick(link::kSpeedChoices, config.port.SPEED, link::kSpeedChoices[link::kDefaultSpeedIndex]);
    line.parity = pick(link::kParityChoices, config.port.PARITY, link::kParityChoices[link::kDefaultParityIndex]);
    line.stop = pick(link::kStopChoices, config.port.STOP_BIT, link::kStopChoices[link::kDefaultStopIndex]);
    line.timeoutIndex = config.port.TIMEOUT;
    line.versionIndex = model.VERSION_INDEX;
    return line;
}

settings::OperationContext Session::operationContext(shell::Operator& op)
{
    // The context carries the user handle, so operations that pause the worker also claim the line
    // from the runtime.
    settings::OperationContext ctx{commands, active, userWorker_, shared, op};
    ctx.configuredTimeoutIndex = config.port.TIMEOUT;
    ctx.sendIntervalMs = config.environment.SEND_INTERVAL;
    return ctx;
}

link::OnlineParts Session::onlineParts(shell::Operator& op, link::OnlineView& view)
{
    return {commands, active, userWorker_, op, view};
}

bool Session::WorkerHandle::pauseWorker() { return session.worker_ && session.worker_->pauseWorker(); }
bool Session::WorkerHandle::resumeWorker() { return session.worker_ && session.worker_->resumeWorker(); }

bool Session::UserWorkerHandle::pauseWorker()
{
    (void)session.runtime_.claim();
    return session.workerHandle_.pauseWorker();
}

bool Session::UserWorkerHandle::resumeWorker()
{
    // On a lost line the worker is not resumed, yet the call reports success; release follows in
    // every case, so each claim is given back.
    const bool ok = session.runtime_.lost() || session.workerHandle_.resumeWorker();
    session.runtime_.release();
    return ok;
}

} // namespace tavimo::window
