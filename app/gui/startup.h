// Pieces of the start-up sequence that need no window yet.
#pragma once

#include "catalog/language.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace tavimo::gui {

// The configuration file of the application, <config>/Orvik/Tavimo/Tavimo.INI,
// whatever name the program was started under (a link named tavimo shares
// it, and the single-instance lock beside it).
std::filesystem::path configPath();

// LANGUAGE of the configuration file; a missing file gives Japanese.
shell::Language configuredLanguage(const std::filesystem::path& configPath);

// The message a second instance shows, in `language` (--language) or else
// the configured language.
QString secondInstanceMessage(const std::filesystem::path& configPath,
                              std::optional<shell::Language> language = std::nullopt);

} // namespace tavimo::gui
