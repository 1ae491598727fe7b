// Pieces of the start-up sequence that need no window yet.
#pragma once

#include "shell/language.h"

#include <QString>

#include <filesystem>

namespace tavimo::gui {

// The configuration file of the application, <config>/Orvik/Tavimo/Tavimo.INI,
// whatever name the program was started under (a link named tavimo shares
// it, and the single-instance lock beside it).
std::filesystem::path configPath();

// LANGUAGE of the configuration file; a missing file gives Japanese.
shell::Language configuredLanguage(const std::filesystem::path& configPath);

// The message a second instance shows, in the configured language.
QString secondInstanceMessage(const std::filesystem::path& configPath);

} // namespace tavimo::gui
