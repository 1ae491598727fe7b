/*
 * Start-up helpers that read the application configuration before any window exists.
 */
#include "startup.h"

#include "files/app_config.h"
#include "catalog/catalog.h"
#include "ui/qt_text.h"

#include <cstring>

namespace tavimo::gui {

std::filesystem::path configPath()
{
    return files::appConfigPath(std::string(shell::kMessageCaption));
}

// The load's result is not checked: the language comes from whatever the config holds after the
// attempt.
shell::Language configuredLanguage(const std::filesystem::path& configPath)
{
    files::AppConfig config;
    settings::SettingsModel model;
    files::loadAppConfig(configPath, config, model);
    return shell::languageFromInteger(config.environment.LANGUAGE);
}

QString secondInstanceMessage(const std::filesystem::path& configPath, std::optional<shell::Language> language)
{
    // Without --language, the message uses the configured language.
    return ui::qs(shell::Catalog::instance().text(shell::Msg::ApplicationActive,
                                                  language.value_or(configuredLanguage(configPath))));
}

} // namespace tavimo::gui
