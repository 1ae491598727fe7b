// The "Publish" setting of the window: the broker and topic prefix and the
// on/off toggle, kept in the configuration's live-data section, offered in
// the View menu (a checkable item and a settings dialog). The measured-value
// screen follows its changes.
#pragma once

#include "publish/live_sink_config.h"

#include <QObject>

#include <filesystem>

class QMenu;
class QWidget;

namespace tavimo::ui {

class PublishSwitch : public QObject {
    Q_OBJECT
public:
    PublishSwitch(std::filesystem::path configPath, QObject* parent);

    const sinks::LiveSinkConfig& config() const { return config_; }
    // Stores and announces; false (nothing changed) when it cannot be stored.
    bool setOn(bool on);
    bool setTarget(const std::string& broker, const std::string& prefix);
    // The recording file of the measured-value screen, in the same section.
    bool setRecordFile(const std::string& path);

Q_SIGNALS:
    void changed();

private:
    bool store(const sinks::LiveSinkConfig& next);

    std::filesystem::path configPath_;
    sinks::LiveSinkConfig config_;
};

// Adds "Publish" (checkable) and "Publish settings..." to `menu`.
void addPublishMenu(QMenu* menu, PublishSwitch& publish, QWidget* dialogParent);

} // namespace tavimo::ui
