// The plant-floor servers of the measured-value screen: each server that the
// "Servers" setting has on runs as one of the screen's live sinks while the
// screen is open (the web server with the screen's statistics and the line's
// counters). A change of the setting is taken at the next tick, and only
// the servers whose own setting changed are restarted. A server that cannot
// start is told once and reported to the setting (shown in its dialog); the
// screen goes on. Servers switched off or left with the screen are finished
// on a thread of their own: the screen never waits for a client.
#pragma once

#include "link/link_counters.h"
#include "servers/servers_config.h"
#include "stats/controller_stats.h"
#include "tick/live_sinks.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

namespace tavimo::plant {
class HttpServer;
class ModbusServer;
} // namespace tavimo::plant

namespace tavimo::ui {

class ServersSwitch;

class LiveServers : public QObject {
    Q_OBJECT
public:
    // `tell` shows a message to the user (a server that cannot start).
    LiveServers(sinks::LiveSinks& sinks, const sinks::LiveStats* stats, const link::LinkCounters* counters,
                ServersSwitch* servers, std::function<void(const QString&)> tell);
    ~LiveServers() override;

    // Before each tick goes to the sinks: a changed setting applied, and the
    // servers' state reported.
    void tick();

    plant::ModbusServer* modbus() const { return modbus_; }
    plant::HttpServer* web() const { return web_; }

private:
    void apply();
    void start(plant::ServerKind kind, const plant::ServerSetting& setting);
    void stop(plant::ServerKind kind);
    void report();

    sinks::LiveSinks& sinks_;
    const sinks::LiveStats* stats_;
    const link::LinkCounters* counters_;
    QPointer<ServersSwitch> servers_;
    std::function<void(const QString&)> tell_;
    bool pending_ = true; // the setting is to be applied at the next tick
    // What was last applied per server (also when it failed: not retried
    // until its setting changes), and why it failed.
    std::array<plant::ServerSetting, plant::kServerKinds> applied_{};
    std::array<std::string, plant::kServerKinds> errors_{};
    plant::ModbusServer* modbus_ = nullptr;
    plant::HttpServer* web_ = nullptr;
};

} // namespace tavimo::ui
