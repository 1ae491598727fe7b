/*
 * Keeps the Modbus and web servers in step with the ServersSwitch setting, each as a sink among
 * the screen's LiveSinks. The switch's changed signal only sets pending_; tick applies it, then
 * reports each kind's state (running, address, clients, error) back to the switch. apply restarts
 * only the kinds whose setting differs from applied_. A failed start still stays in applied_ with
 * its reason in errors_, so it is not retried until its setting changes, and it is told through
 * tell_.
 */
#include "ui/measure/live_servers.h"

#include "link/host_port.h"
#include "live/output_kinds.h"
#include "servers/http_server.h"
#include "servers/modbus_server.h"
#include "catalog/catalog.h"
#include "ui/qt_text.h"
#include "ui/servers_switch.h"

namespace tavimo::ui {

namespace {

// The slot of a kind in applied_ and errors_.
std::size_t index(plant::ServerKind k) { return static_cast<std::size_t>(k); }

shell::Msg serverName(plant::ServerKind k)
{
    for (const ServerRow& r : kServerRows)
        if (r.kind == k) return r.name;
    // A kind missing from kServerRows falls back to the first row's name.
    return kServerRows[0].name;
}

} // namespace

LiveServers::LiveServers(sinks::LiveSinks& sinks, const sinks::LiveStats* stats, const link::LinkCounters* counters,
                         ServersSwitch* servers, std::function<void(const QString&)> tell)
    : sinks_(sinks), stats_(stats), counters_(counters), servers_(servers), tell_(std::move(tell))
{
    // Only marked here: the restart waits for the next tick.
    if (servers_) connect(servers_, &ServersSwitch::changed, this, [this] { pending_ = true; });
}

LiveServers::~LiveServers()
{
    // Every kind is stopped, then reported once more so the switch shows them stopped.
    for (const ServerRow& r : kServerRows) stop(r.kind);
    report();
}

void LiveServers::tick()
{
    if (pending_) apply();
    report();
}

void LiveServers::apply()
{
    pending_ = false;
    if (!servers_) return;
    for (const ServerRow& r : kServerRows) {
        plant::ServerSetting wanted = servers_->config()[r.kind];
        // An off setting is compared as the default one, so editing an off server's other fields
        // restarts nothing.
        if (!wanted.on) wanted = {};
        if (wanted == applied_[index(r.kind)]) continue;
        stop(r.kind);
        applied_[index(r.kind)] = wanted;
        if (wanted.on) start(r.kind, wanted);
    }
}

void LiveServers::start(plant::ServerKind kind, const plant::ServerSetting& setting)
{
    std::string error;
    // Its messages in the window's language.
    const auto address = plant::parseListenAddress(setting.address, error, shell::Catalog::instance().language());
    live::OutputPlan plan;
    live::OutputContext context;
    context.stats = stats_;
    context.counters = counters_;
    if (address && kind == plant::ServerKind::Modbus) {
        plan.modbus = address;
        if (auto made = live::modbusOutput().make(plan, context, error))
            modbus_ = static_cast<plant::ModbusServer*>(sinks_.add(std::move(made)));
    } else if (address && kind == plant::ServerKind::Web) {
        plan.http = address;
        plan.httpHosts = servers_->config().webHosts;
        if (auto made = live::httpOutput().make(plan, context, error))
            web_ = static_cast<plant::HttpServer*>(sinks_.add(std::move(made)));
    }
    const bool running = kind == plant::ServerKind::Modbus ? modbus_ != nullptr : web_ != nullptr;
    if (running) return;
    errors_[index(kind)] = error;
    report(); // the dialog shows it while the box is open
    tell_(msgText(shell::Msg::ServerFailed).arg(msgText(serverName(kind)), qs(error)));
}

void LiveServers::stop(plant::ServerKind kind)
{
    errors_[index(kind)].clear();
    if (kind == plant::ServerKind::Modbus) sinks_.retire(modbus_);
    else sinks_.retire(web_);
}

void LiveServers::report()
{
    if (!servers_) return;
    for (const ServerRow& r : kServerRows) {
        ServerState s;
        // With no listen address the host is empty.
        const std::string host = applied_[index(r.kind)].listen() ? applied_[index(r.kind)].listen()->host : "";
        if (r.kind == plant::ServerKind::Modbus && modbus_) {
            s.running = true;
            s.where = link::hostPortText(host, modbus_->port());
            s.clients = static_cast<std::size_t>(modbus_->clients());
        } else if (r.kind == plant::ServerKind::Web && web_) {
            s.running = true;
            s.where = link::hostPortText(host, web_->port());
            s.clients = web_->clients();
        }
        s.error = errors_[index(r.kind)];
        servers_->report(r.kind, s);
    }
}

} // namespace tavimo::ui
