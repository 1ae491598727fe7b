/*
 * Remembers the settings file path and a snapshot of the settings that modified compares with, and
 * builds the title string around the "[*]" change-mark placeholder.
 */
#include "window/settings_document.h"

namespace tavimo::window {

void SettingsDocument::start(const settings::SettingsModel& shown)
{
    path_.clear();
    clean_ = shown;
}

void SettingsDocument::attach(std::string path, const settings::SettingsModel& shown)
{
    path_ = std::move(path);
    clean_ = shown;
}

std::string documentTitle(std::string_view path, std::string_view application)
{
    if (path.empty()) return std::string(application) + "[*]";
    return std::string(path) + "[*] - " + std::string(application);
}

} // namespace tavimo::window
