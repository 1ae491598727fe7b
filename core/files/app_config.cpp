/*
 * Locates, reads and writes the per-user INI file holding the environment, serial-port and
 * settings sections. readAppConfig builds fresh AppConfig and SettingsModel values from a parsed
 * IniDocument, applying defaults and range checks, and replaces the caller's objects only at the
 * end. Every save goes through updateAppConfig, which re-reads the current file, lets an edit
 * callback change its keys and writes the whole document back, so keys this code never writes
 * survive. saveLanguageChoice and saveAppConfig are the two edits.
 */
#include "files/app_config.h"

#include "files/atomic_file.h"
#include "files/file_bytes.h"
#include "files/ini_values.h"
#include "files/settings_sections.h"
#include "link/line_settings.h"
#include "catalog/language.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tavimo::files {

namespace fs = std::filesystem;
using settings::SettingsModel;

namespace {

constexpr const char* kEnvironment = "ENVIRONMENT";
constexpr const char* kPort = "RS232C";
constexpr const char* kSettingEnvironment = "SETTING_ENVIRONMENT";

// Keys CONTCHECK0, CONTCHECK1 and so on, one per controller.
std::string checkKey(int i) { return "CONTCHECK" + std::to_string(i); }

} // namespace

fs::path appConfigPathFrom(const char* xdgConfigHome, const char* home, const std::string& programName)
{
    fs::path base;
    // XDG_CONFIG_HOME counts only when set, non-empty and absolute; a relative value falls back to
    // HOME/.config.
    if (xdgConfigHome && *xdgConfigHome && fs::path(xdgConfigHome).is_absolute())
        base = xdgConfigHome;
    else if (home && *home)
        base = fs::path(home) / ".config";
    else
        return {}; // no home at all: no folder of this user's own to use
    // HOME=/home/u with program name "TAVIMO" gives /home/u/.config/Orvik/Tavimo/TAVIMO.INI.
    return base / "Orvik" / "Tavimo" / (programName + ".INI");
}

fs::path appConfigPath(const std::string& programName)
{
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the current user's password-database entry; if that
    // fails too, the path is empty.
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid()))
            home = pw->pw_dir;
    }
    return appConfigPathFrom(std::getenv("XDG_CONFIG_HOME"), home, programName);
}

void readAppConfig(const IniDocument& doc, AppConfig& config, SettingsModel& model)
{
    // Everything is read into locals and moved into config and model only at the end, so the
    // caller's objects change as a whole.
    AppConfig c;
    EnvironmentConfig& e = c.environment;
    // A default-constructed EnvironmentConfig supplies the fallback for each key.
    const EnvironmentConfig d;
    const char* env = kEnvironment;
    // Goes through languageFromValue, so any non-zero integer is stored as 1 and everything else,
    // including garbage, as 0.
    e.LANGUAGE = shell::languageFromValue(doc.value(env, "LANGUAGE")) == shell::Language::English ? 1 : 0;
    e.MAIN_OPENFOLDER = readText(doc, env, "MAIN_OPENFOLDER", "");
    e.MAIN_SAVEFOLDER = readText(doc, env, "MAIN_SAVEFOLDER", "");
    e.TEXT_SAVEFOLDER = readText(doc, env, "TEXT_SAVEFOLDER", "");
    e.MAIN_TOP = readInteger(doc, env, "MAIN_TOP", d.MAIN_TOP);
    e.MAIN_LEFT = readInteger(doc, env, "MAIN_LEFT", d.MAIN_LEFT);
    e.MESUREDISP_TOP = readInteger(doc, env, "MESUREDISP_TOP", d.MESUREDISP_TOP);
    e.MESUREDISP_LEFT = readInteger(doc, env, "MESUREDISP_LEFT", d.MESUREDISP_LEFT);
    e.CONTROLER_PAGE = readIndex(doc, env, "CONTROLER_PAGE", settings::kControllerCount, d.CONTROLER_PAGE);
    e.TAB_PAGE = readIndex(doc, env, "TAB_PAGE", kTabPageCount, d.TAB_PAGE);
    for (int i = 0; i < settings::kControllerCount; ++i)
        e.CONTCHECK[static_cast<std::size_t>(i)] = readBool(doc, env, checkKey(i), true);
    e.CSV_SEPARATOR = readIndex(doc, env, "CSV_SEPARATOR", kCsvSeparatorCount, d.CSV_SEPARATOR);
    e.DECIMAL_SEPARATOR = readIndex(doc, env, "DECIMAL_SEPARATOR", kDecimalSeparatorCount, d.DECIMAL_SEPARATOR);
    e.DEBUG_FLAG = readBool(doc, env, "DEBUG", d.DEBUG_FLAG);
    e.PRODUCT = readBool(doc, env, "PRODUCT", d.PRODUCT);
    // A negative divider would make the worker divide by zero.
    e.INTERVAL = readClamped(doc, env, "INTERVAL", 0, kPollDividerMax, d.INTERVAL);
    e.PRIORITY = readInteger(doc, env, "PRIORITY", d.PRIORITY);
    // An out-of-range priority is replaced by kDefaultPriority, not clamped to the nearest bound.
    if (e.PRIORITY < kPriorityMin || e.PRIORITY > kPriorityMax)
        e.PRIORITY = kDefaultPriority;
    e.SEND_INTERVAL = readClamped(doc, env, "SEND_INTERVAL", 0, kSendIntervalMaxMs, d.SEND_INTERVAL);

    PortConfig& p = c.port;
    const PortConfig dp;
    p.COM = readInteger(doc, kPort, "COM", dp.COM);
    if (p.COM < 0)
        p.COM = dp.COM; // the upper bound is the number of ports found, checked by the user of the list
    p.SPEED = readIndex(doc, kPort, "SPEED", int(link::kSpeedChoices.size()), dp.SPEED);
    p.PARITY = readIndex(doc, kPort, "PARITY", int(link::kParityChoices.size()), dp.PARITY);
    p.STOP_BIT = readIndex(doc, kPort, "STOP_BIT", int(link::kStopChoices.size()), dp.STOP_BIT);
    // Every TIMEOUT is a row of the timeout table (7, 8 and beyond included:
    // the port's own fallback row) and every BCC a check-code mode (other
    // than 0 and 1: no check code), so both are kept as written.
    p.TIMEOUT = readInteger(doc, kPort, "TIMEOUT", dp.TIMEOUT);
    p.BCC = readInteger(doc, kPort, "BCC", dp.BCC);
    p.PORT_NAME = readText(doc, kPort, "PORT_NAME", "");

    SettingsModel m;
    readSettingsSections(doc, m);
    // A missing or unusable VERSION_INDEX falls back to choice 0.
    m.VERSION_INDEX = readIndex(doc, kSettingEnvironment, "VERSION_INDEX", kVersionChoiceCount, 0);

    config = std::move(c);
    model = std::move(m);
}

IniDocument readAppConfigDocument(const fs::path& path, FileError* error)
{
    std::string bytes;
    const FileError e = readFileBytes(path, kMaxIniFileBytes, bytes);
    if (error)
        *error = e;
    // Any read failure yields an empty document, so every key then takes its default.
    return e == FileError::None ? IniDocument::parse(bytes) : IniDocument();
}

FileError loadAppConfig(const fs::path& path, AppConfig& config, SettingsModel& model)
{
    FileError e = FileError::None;
    const IniDocument doc = readAppConfigDocument(path, &e);
    // The configuration is read even when the file failed, so the caller gets the defaults
    // together with the error code.
    readAppConfig(doc, config, model);
    return e;
}

void writeAppConfig(IniDocument& doc, const AppConfig& config, const SettingsModel& model)
{
    const EnvironmentConfig& e = config.environment;
    const char* env = kEnvironment;
    writeText(doc, env, "MAIN_OPENFOLDER", e.MAIN_OPENFOLDER);
    writeText(doc, env, "MAIN_SAVEFOLDER", e.MAIN_SAVEFOLDER);
    writeText(doc, env, "TEXT_SAVEFOLDER", e.TEXT_SAVEFOLDER);
    writeInteger(doc, env, "MAIN_TOP", e.MAIN_TOP);
    writeInteger(doc, env, "MAIN_LEFT", e.MAIN_LEFT);
    writeInteger(doc, env, "MESUREDISP_TOP", e.MESUREDISP_TOP);
    writeInteger(doc, env, "MESUREDISP_LEFT", e.MESUREDISP_LEFT);
    writeInteger(doc, env, "CONTROLER_PAGE", e.CONTROLER_PAGE);
    writeInteger(doc, env, "TAB_PAGE", e.TAB_PAGE);
    writeBool(doc, env, "DEBUG", e.DEBUG_FLAG);
    writeBool(doc, env, "PRODUCT", e.PRODUCT);
    writeInteger(doc, env, "PRIORITY", e.PRIORITY);
    for (int i = 0; i < settings::kControllerCount; ++i)
        writeBool(doc, env, checkKey(i), e.CONTCHECK[static_cast<std::size_t>(i)]);
    writeInteger(doc, env, "CSV_SEPARATOR", e.CSV_SEPARATOR);
    writeInteger(doc, env, "DECIMAL_SEPARATOR", e.DECIMAL_SEPARATOR);

    writeCalculationSections(doc, model);
    writeInteger(doc, kSettingEnvironment, "VERSION_INDEX", model.VERSION_INDEX);
    writeControllerSections(doc, model);

    const PortConfig& p = config.port;
    writeInteger(doc, kPort, "COM", p.COM);
    writeInteger(doc, kPort, "SPEED", p.SPEED);
    writeInteger(doc, kPort, "PARITY", p.PARITY);
    writeInteger(doc, kPort, "STOP_BIT", p.STOP_BIT);
    writeInteger(doc, kPort, "TIMEOUT", p.TIMEOUT);
    // Written only when set; since the old file is re-read before this runs, an empty name leaves
    // any PORT_NAME already there untouched.
    if (!p.PORT_NAME.empty()) writeText(doc, kPort, "PORT_NAME", p.PORT_NAME);
    // LANGUAGE (see saveLanguageChoice), INTERVAL, SEND_INTERVAL and BCC are
    // not written here.
}

FileError updateAppConfig(const fs::path& path, const std::function<void(IniDocument&)>& edit, std::string* detail)
{
    std::error_code ec;
    if (!path.parent_path().empty())
        fs::create_directories(path.parent_path(), ec); // a failure shows in the save below
    // An unreadable old file is not lost: it becomes the .BAK.
    IniDocument doc = readAppConfigDocument(path);
    // The edit sees every key of the old file, so keys it leaves alone are written back unchanged.
    edit(doc);
    return saveFile(path, doc.serialize(), true, detail);
}

FileError saveLanguageChoice(const fs::path& path, shell::Language language, std::string* detail)
{
    return updateAppConfig(
        path,
        [language](IniDocument& doc) {
            // Only LANGUAGE changes, so switching language leaves the rest of the file as it was.
            writeInteger(doc, kEnvironment, "LANGUAGE", language == shell::Language::English ? 1 : 0);
        },
        detail);
}

FileError saveAppConfig(const fs::path& path, const AppConfig& config, const SettingsModel& model,
                        std::string* detail)
{
    // Captures by reference; the lambda runs before updateAppConfig returns, while config and
    // model are still alive.
    return updateAppConfig(
        path, [&](IniDocument& doc) { writeAppConfig(doc, config, model); }, detail);
}

} // namespace tavimo::files
