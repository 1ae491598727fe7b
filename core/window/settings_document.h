// The settings file the main window works on, as desktop editors keep their
// document: the file last opened or saved (none at start) and the settings
// as they stood then, so that the title bar can name the file and mark
// changes not saved in it.
#pragma once

#include "settings/settings_model.h"

#include <string>
#include <string_view>

namespace tavimo::window {

class SettingsDocument {
public:
    // Start-up: no file; the settings restored from the configuration are
    // the unchanged state.
    void start(const settings::SettingsModel& shown);
    // A settings file opened or saved: its path and what it holds now.
    void attach(std::string path, const settings::SettingsModel& shown);

    const std::string& path() const { return path_; }
    // The settings as the window shows them differ from that state.
    bool modified(const settings::SettingsModel& shown) const { return !(shown == clean_); }

private:
    std::string path_;
    settings::SettingsModel clean_;
};

// The window title: "Tavimo" without a file, "PATH - Tavimo" with one; "[*]"
// stands where the unsaved-changes mark goes ("*" after the file, or after
// the application name without one).
std::string documentTitle(std::string_view path, std::string_view application);

} // namespace tavimo::window
