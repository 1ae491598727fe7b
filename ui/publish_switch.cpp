/*
 * Holds the live-data publishing settings read from the configuration file and changes them only
 * by writing that file first. Each setter copies the current settings, alters one part and hands
 * the copy to store, which replaces the in-memory settings and emits changed only after the write
 * succeeds. addPublishMenu wires a checkable menu item and a settings dialog to one PublishSwitch
 * and keeps the check mark in step through changed.
 */
#include "ui/publish_switch.h"

#include "files/app_config.h"
#include "ui/qt_text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

namespace tavimo::ui {

PublishSwitch::PublishSwitch(std::filesystem::path configPath, QObject* parent)
    : QObject(parent), configPath_(std::move(configPath))
{
    setObjectName("PublishSwitch");
    config_ = sinks::readLiveSinkConfig(files::readAppConfigDocument(configPath_));
}

bool PublishSwitch::store(const sinks::LiveSinkConfig& next)
{
    const auto error =
        files::updateAppConfig(configPath_, [&next](files::IniDocument& doc) { sinks::writeLiveSinkConfig(doc, next); });
    // On a write error config_ stays as it was and no signal goes out, so config() keeps matching
    // what the file last stored.
    if (error != files::FileError::None) return false;
    config_ = next;
    Q_EMIT changed();
    return true;
}

bool PublishSwitch::setOn(bool on)
{
    auto next = config_;
    next.publish = on;
    return store(next);
}

bool PublishSwitch::setTarget(const std::string& broker, const std::string& prefix)
{
    auto next = config_;
    next.broker = broker;
    next.prefix = prefix;
    // target() on the altered copy decides whether the broker and prefix are usable; when it is
    // false nothing is written.
    if (!next.target()) return false;
    return store(next);
}

bool PublishSwitch::setRecordFile(const std::string& path)
{
    auto next = config_;
    next.recordFile = path;
    return store(next);
}

void addPublishMenu(QMenu* menu, PublishSwitch& publish, QWidget* dialogParent)
{
    menu->addSeparator();
    QAction* toggle = menu->addAction(msgText(shell::Msg::Publish));
    toggle->setObjectName("PublishItem");
    toggle->setCheckable(true);
    toggle->setChecked(publish.config().publish);
    // The comparison skips writing when the check is set to the value already stored (as the
    // changed handler does); when storing fails, the check snaps back to the stored value.
    QObject::connect(toggle, &QAction::toggled, &publish, [&publish, toggle](bool on) {
        if (on != publish.config().publish && !publish.setOn(on)) toggle->setChecked(publish.config().publish);
    });
    QAction* settings = menu->addAction(msgText(shell::Msg::PublishSettings));
    settings->setObjectName("PublishSettingsItem");
    QObject::connect(settings, &QAction::triggered, &publish, [&publish, dialogParent] {
        // The dialog lives on the stack for one exec, and its fields start from the current
        // settings each time.
        QDialog dialog(dialogParent);
        dialog.setObjectName("PublishDialog");
        dialog.setWindowTitle(msgText(shell::Msg::Publish));
        auto* form = new QFormLayout(&dialog);
        auto* broker = new QLineEdit(qs(publish.config().broker), &dialog);
        broker->setObjectName("BrokerEdit");
        auto* prefix = new QLineEdit(qs(publish.config().prefix), &dialog);
        prefix->setObjectName("PrefixEdit");
        form->addRow(msgText(shell::Msg::Broker), broker);
        form->addRow(msgText(shell::Msg::Prefix), prefix);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        form->addRow(buttons);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
            // Only a successful setTarget closes the dialog; otherwise a warning appears and the
            // entered text stays for correction.
            if (publish.setTarget(utf8(broker->text().trimmed()), utf8(prefix->text().trimmed()))) return dialog.accept();
            QMessageBox::warning(&dialog, msgText(shell::Msg::Publish), msgText(shell::Msg::BadBroker));
        });
        dialog.exec();
    });
    // Any stored change, including one from setRecordFile or setTarget, re-syncs the check mark.
    QObject::connect(&publish, &PublishSwitch::changed, toggle,
                     [&publish, toggle] { toggle->setChecked(publish.config().publish); });
}

} // namespace tavimo::ui
