/*
 * Holds the servers' config read from the application's config file and the last state the running
 * screen reported for each server kind. store writes through updateAppConfig first and only on
 * success replaces the in-memory copy and emits changed, so listeners only see settings that
 * reached the file. report just overwrites one kind's slot without a signal; the dialog picks it
 * up by polling. addServersMenu adds the menu item that opens a modal dialog on the switch.
 */
#include "ui/servers_switch.h"

#include "files/app_config.h"
#include "ui/qt_text.h"
#include "ui/servers_dialog.h"

#include <QMenu>

namespace tavimo::ui {

ServersSwitch::ServersSwitch(std::filesystem::path configPath, QObject* parent)
    : QObject(parent), configPath_(std::move(configPath))
{
    setObjectName("ServersSwitch");
    // The config is read once here; later changes reach it only through store.
    config_ = plant::readServersConfig(files::readAppConfigDocument(configPath_));
}

bool ServersSwitch::store(const plant::ServersConfig& next)
{
    const auto error =
        files::updateAppConfig(configPath_, [&next](files::IniDocument& doc) { plant::writeServersConfig(doc, next); });
    // On a failed write config_ stays as it was and changed is not emitted.
    if (error != files::FileError::None) return false;
    config_ = next;
    Q_EMIT changed();
    return true;
}

void ServersSwitch::report(plant::ServerKind kind, const ServerState& state)
{
    // No signal is sent; readers poll state().
    states_[static_cast<std::size_t>(kind)] = state;
}

void addServersMenu(QMenu* menu, ServersSwitch& servers, QWidget* dialogParent)
{
    QAction* item = menu->addAction(msgText(shell::Msg::ServersItem));
    item->setObjectName("ServersItem");
    // The switch is the connection's context, so the item stops working once the switch is
    // destroyed. Each trigger builds a fresh dialog on the stack from the current config; exec
    // blocks until it closes and it is destroyed on return.
    QObject::connect(item, &QAction::triggered, &servers, [&servers, dialogParent] {
        ServersDialog dialog(servers, dialogParent);
        dialog.exec();
    });
}

} // namespace tavimo::ui
