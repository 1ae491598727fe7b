// The window's "Servers" setting: per plant-floor server whether it is on and
// where it listens, kept in the configuration's [SERVERS] section and offered
// in the View menu ("Servers..."). The measured-value screen runs the servers
// that are on and reports here how each one is doing, which the dialog shows
// while it is open.
#pragma once

#include "servers/servers_config.h"
#include "catalog/catalog.h"

#include <QObject>

#include <array>

#include <filesystem>
#include <string>

class QMenu;
class QWidget;

namespace tavimo::ui {

// How a server is doing now, as the screen that runs it reports.
struct ServerState {
    bool running = false;
    std::string where;  // ADDR:PORT listened on, while running
    std::size_t clients = 0;
    std::string error;  // why it does not run (the port in use)
};

// One row of the dialog per server.
struct ServerRow {
    plant::ServerKind kind;
    shell::Msg name;
};
inline constexpr ServerRow kServerRows[] = {
    {plant::ServerKind::Modbus, shell::Msg::ServerModbus},
    {plant::ServerKind::Web, shell::Msg::ServerWeb},
};

class ServersSwitch : public QObject {
    Q_OBJECT
public:
    ServersSwitch(std::filesystem::path configPath, QObject* parent);

    const plant::ServersConfig& config() const { return config_; }
    // Stores and announces; false (nothing changed) when it cannot be stored.
    bool store(const plant::ServersConfig& next);

    // What the screen running the servers reports (off: a default state).
    void report(plant::ServerKind kind, const ServerState& state);
    const ServerState& state(plant::ServerKind kind) const { return states_[static_cast<std::size_t>(kind)]; }

Q_SIGNALS:
    void changed();

private:
    std::filesystem::path configPath_;
    plant::ServersConfig config_;
    std::array<ServerState, plant::kServerKinds> states_{};
};

// The state of a server in the dialog's words.
QString serverStateText(const plant::ServerSetting& setting, const ServerState& state);

// Adds "Servers..." to `menu`.
void addServersMenu(QMenu* menu, ServersSwitch& servers, QWidget* dialogParent);

} // namespace tavimo::ui
