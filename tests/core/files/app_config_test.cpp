/*
 * Tests how the per-user INI configuration is loaded and saved. loadAppConfig fills an AppConfig
 * and a SettingsModel from one file, resets both to defaults even when the file cannot be opened
 * or read, and clamps or defaults values that are out of range. saveAppConfig writes both back in
 * place. It keeps comments, unknown keys, other screens' sections and the file's section-name
 * case, and it leaves LANGUAGE, SEND_INTERVAL and BCC as the file has them. Each save copies the
 * previous file to a .BAK beside it. saveLanguageChoice and updateAppConfig edit single keys.
 * appConfigPathFrom chooses where the file lives.
 */
#include "files/app_config.h"

#include "files/ini_values.h"
#include "files/settings_sections.h"
#include "settings/head_initialization.h"
#include "model_defaults.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace tavimo::files {
namespace {

using namespace tavimo::settings;
using testing::missingKeyModel;
using testing::readAll;
using testing::TempFolder;
using testing::writeAll;

// Each test gets its own TempFolder, and path sits two folders below it, so a save must create
// those folders itself.
class AppConfigFile : public ::testing::Test {
protected:
    TempFolder dir;
    std::filesystem::path path = dir / "Orvik" / "Tavimo" / "Tavimo.INI";

    // Writes text as the whole file, loads it into fresh objects and returns only the config; the
    // loaded model is dropped.
    AppConfig load(const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        writeAll(path, text);
        AppConfig config;
        SettingsModel model;
        loadAppConfig(path, config, model);
        return config;
    }
};

// Config and model are set to non-default values first: even when the file cannot be opened,
// loading must reset both, so nothing from before survives a first start.
TEST_F(AppConfigFile, FirstStartWithoutAFileGivesEveryDefault)
{
    AppConfig config;
    config.environment.LANGUAGE = 1;
    config.port.SPEED = 4;
    SettingsModel model;
    changeHeadType(model, 2, 5);
    model.VERSION_INDEX = 0;
    EXPECT_EQ(loadAppConfig(path, config, model), FileError::CannotOpen);

    const EnvironmentConfig& e = config.environment;
    EXPECT_EQ(e.LANGUAGE, 0); // Japanese
    EXPECT_EQ(config.port, (PortConfig{0, 1, 2, 0, 2, 0}));
    for (bool checked : e.CONTCHECK)
        EXPECT_TRUE(checked);
    EXPECT_EQ(e.PRIORITY, 2);
    EXPECT_EQ(e.INTERVAL, 40);
    EXPECT_EQ(e.SEND_INTERVAL, 100);
    EXPECT_FALSE(e.DEBUG_FLAG);
    EXPECT_TRUE(e.PRODUCT);
    // Beyond the fields listed above, the whole config must equal a value-initialized AppConfig.
    EXPECT_EQ(config, AppConfig{});
    // The changeHeadType changes are gone, and the model is what loading gives when no key is
    // present.
    EXPECT_EQ(model, missingKeyModel());
}

// Out-of-range values either clamp to the nearest bound (SEND_INTERVAL -5 gives 0, 20000 gives
// 10000) or take the default (TAB_PAGE 5 gives 0, PRIORITY 7 gives 2). Unparsable text takes the
// default (SEND_INTERVAL abc gives 100). LANGUAGE turns any nonzero value into 1. Section and key
// names match whatever their case.
TEST_F(AppConfigFile, ValuesOutsideTheirRangeAreClampedOrTakeTheDefault)
{
    const struct {
        const char* text;
        int (*get)(const AppConfig&);
        int expected;
    } cases[] = {
        {"[ENVIRONMENT]\nTAB_PAGE=5", [](const AppConfig& c) { return c.environment.TAB_PAGE; }, 0},
        {"[ENVIRONMENT]\nTAB_PAGE=9", [](const AppConfig& c) { return c.environment.TAB_PAGE; }, 0},
        {"[ENVIRONMENT]\nTAB_PAGE=3", [](const AppConfig& c) { return c.environment.TAB_PAGE; }, 3},
        {"[ENVIRONMENT]\nPRIORITY=7", [](const AppConfig& c) { return c.environment.PRIORITY; }, 2},
        {"[ENVIRONMENT]\nPRIORITY=0", [](const AppConfig& c) { return c.environment.PRIORITY; }, 2},
        {"[ENVIRONMENT]\nPRIORITY=5", [](const AppConfig& c) { return c.environment.PRIORITY; }, 5},
        {"[ENVIRONMENT]\nSEND_INTERVAL=-5", [](const AppConfig& c) { return c.environment.SEND_INTERVAL; }, 0},
        {"[ENVIRONMENT]\nSEND_INTERVAL=20000", [](const AppConfig& c) { return c.environment.SEND_INTERVAL; }, 10000},
        {"[ENVIRONMENT]\nSEND_INTERVAL=250", [](const AppConfig& c) { return c.environment.SEND_INTERVAL; }, 250},
        {"[ENVIRONMENT]\nSEND_INTERVAL=abc", [](const AppConfig& c) { return c.environment.SEND_INTERVAL; }, 100},
        {"[ENVIRONMENT]\nINTERVAL=-1", [](const AppConfig& c) { return c.environment.INTERVAL; }, 0},
        {"[ENVIRONMENT]\nCONTROLER_PAGE=8", [](const AppConfig& c) { return c.environment.CONTROLER_PAGE; }, 0},
        {"[ENVIRONMENT]\nCONTROLER_PAGE=7", [](const AppConfig& c) { return c.environment.CONTROLER_PAGE; }, 7},
        {"[ENVIRONMENT]\nCSV_SEPARATOR=3", [](const AppConfig& c) { return c.environment.CSV_SEPARATOR; }, 0},
        {"[ENVIRONMENT]\nDECIMAL_SEPARATOR=1", [](const AppConfig& c) { return c.environment.DECIMAL_SEPARATOR; }, 1},
        {"[ENVIRONMENT]\nCONTCHECK3=0", [](const AppConfig& c) { return int(c.environment.CONTCHECK[3]); }, 0},
        {"[ENVIRONMENT]\nLANGUAGE=2", [](const AppConfig& c) { return c.environment.LANGUAGE; }, 1},
        {"[ENVIRONMENT]\nLANGUAGE=-1", [](const AppConfig& c) { return c.environment.LANGUAGE; }, 1},
        {"[ENVIRONMENT]\nLANGUAGE=abc", [](const AppConfig& c) { return c.environment.LANGUAGE; }, 0},
        {"[RS232C]\nSPEED=5", [](const AppConfig& c) { return c.port.SPEED; }, 1},
        {"[RS232C]\nPARITY=-1", [](const AppConfig& c) { return c.port.PARITY; }, 2},
        {"[RS232C]\nSTOP_BIT=2", [](const AppConfig& c) { return c.port.STOP_BIT; }, 0},
        // Every TIMEOUT is a row of the timeout table and every BCC a mode.
        {"[RS232C]\nTIMEOUT=7", [](const AppConfig& c) { return c.port.TIMEOUT; }, 7},
        {"[RS232C]\nTIMEOUT=8", [](const AppConfig& c) { return c.port.TIMEOUT; }, 8},
        {"[RS232C]\nTIMEOUT=9", [](const AppConfig& c) { return c.port.TIMEOUT; }, 9},
        {"[RS232C]\nTIMEOUT=6", [](const AppConfig& c) { return c.port.TIMEOUT; }, 6},
        {"[RS232C]\nTIMEOUT=x", [](const AppConfig& c) { return c.port.TIMEOUT; }, 2},
        {"[RS232C]\nBCC=1", [](const AppConfig& c) { return c.port.BCC; }, 1},
        {"[RS232C]\nBCC=2", [](const AppConfig& c) { return c.port.BCC; }, 2},
        {"[RS232C]\nBCC=-1", [](const AppConfig& c) { return c.port.BCC; }, -1},
        {"[RS232C]\nCOM=-3", [](const AppConfig& c) { return c.port.COM; }, 0},
        {"[RS232C]\nCOM=4", [](const AppConfig& c) { return c.port.COM; }, 4},
        {"[environment]\nLanguage=1", [](const AppConfig& c) { return c.environment.LANGUAGE; }, 1},
    };
    // Each load rewrites the whole file, so one case cannot leak into the next.
    for (const auto& c : cases)
        EXPECT_EQ(c.get(load(c.text)), c.expected) << c.text;

    // Keys of settings sections go to the model, not the config: VERSION_INDEX=1 comes back as 0,
    // while MEMORY_NO=9 is taken as written.
    std::filesystem::create_directories(path.parent_path());
    writeAll(path, "[SETTING_ENVIRONMENT]\nVERSION_INDEX=1\n[CONTROLLER1]\nMEMORY_NO=9\n");
    AppConfig config;
    SettingsModel model;
    EXPECT_EQ(loadAppConfig(path, config, model), FileError::None);
    EXPECT_EQ(model.VERSION_INDEX, 0);
    EXPECT_EQ(model.controllers[1].MEMORY_NO, 9); // the settings model keeps what the file says
}

// A configuration as the program writes it, with values edited by hand:
// loading and saving again writes it back byte for byte.
TEST_F(AppConfigFile, HandEditedLineAndSettingsValuesSurviveASaveByteForByte)
{
    // Starts from the file the program writes for defaults and edits it through IniDocument, so
    // the layout stays the program's own. CONTROLLER1-2 addresses memory 2 of controller 1, as the
    // checks below show.
    ASSERT_EQ(saveAppConfig(path, AppConfig{}, SettingsModel{}), FileError::None);
    IniDocument doc = readAppConfigDocument(path);
    doc.setValue("RS232C", "TIMEOUT", "9");
    doc.setValue("RS232C", "BCC", "2");
    doc.setValue("CONTROLLER1-2", "HOLD_MODE", "7");
    doc.setValue("CONTROLLER3", "MEMORY_NO", "5");
    doc.setValue("CONTROLLER6", "SENSOR_TYPE", "7");
    doc.setValue("CALCULATE0", "MODE", "3");
    // This text is exactly what the load and save below must reproduce.
    const std::string edited = doc.serialize();
    writeAll(path, edited);

    AppConfig config;
    SettingsModel model;
    ASSERT_EQ(loadAppConfig(path, config, model), FileError::None);
    EXPECT_EQ(config.port.TIMEOUT, 9);
    EXPECT_EQ(config.port.BCC, 2);
    EXPECT_EQ(model.controllers[1].memories[2].HOLD_MODE, 7);
    EXPECT_EQ(model.controllers[3].MEMORY_NO, 5);
    EXPECT_EQ(model.controllers[6].SENSOR_TYPE, 7);
    EXPECT_EQ(model.calculations[0].MODE, 3);
    ASSERT_EQ(saveAppConfig(path, config, model), FileError::None);
    // Loading and saving with no changes must give back the edited file byte for byte: nothing
    // reordered, reformatted or dropped.
    EXPECT_EQ(readAll(path), edited);
}

// Sets nearly every field to a non-default value, including a non-ASCII folder, a folder with a
// blank, a negative window position and a long device path, and saves into folders that don't
// exist yet.
TEST_F(AppConfigFile, SaveThenLoadRestoresTheStateAndCreatesTheFolders)
{
    AppConfig config;
    EnvironmentConfig& e = config.environment;
    e.MAIN_OPENFOLDER = "/home/user/設定";
    e.MAIN_SAVEFOLDER = "/tmp/a b";
    e.TEXT_SAVEFOLDER = "/tmp/text";
    e.MAIN_TOP = -20;
    e.MAIN_LEFT = 1900;
    e.MESUREDISP_TOP = 5;
    e.MESUREDISP_LEFT = 6;
    e.CONTROLER_PAGE = 6;
    e.TAB_PAGE = 2;
    e.CONTCHECK = {true, false, true, false, false, true, true, false};
    e.CSV_SEPARATOR = 2;
    e.DECIMAL_SEPARATOR = 1;
    e.DEBUG_FLAG = true;
    e.PRODUCT = false;
    e.PRIORITY = 4;
    config.port = {3, 4, 0, 1, 6, 0, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"};
    SettingsModel model;
    changeHeadType(model, 4, 6);
    model.controllers[4].MEMORY_NO = 2;
    model.controllers[4].memories[2].V_SCALE_SLOPE = 1;
    // 0.1 + 0.2 is not exactly 0.3 as a double, so equality after loading shows the value is
    // written with enough digits to give back the same double.
    model.controllers[0].memories[1].INT_TRIG_THR = 0.1 + 0.2;
    model.calculations[1] = {false, 2, 3, 0};

    ASSERT_EQ(saveAppConfig(path, config, model), FileError::None);
    AppConfig loadedConfig;
    SettingsModel loadedModel;
    ASSERT_EQ(loadAppConfig(path, loadedConfig, loadedModel), FileError::None);
    EXPECT_EQ(loadedConfig, config);
    EXPECT_EQ(loadedModel, model);
}

// A hand-written file with a comment, a mixed-case section name, a key the program doesn't own and
// a section belonging to another screen.
TEST_F(AppConfigFile, KeysWrittenByHandOrByOtherScreensSurviveASave)
{
    const std::string handWritten = "; my notes\r\n"
                                    "[Environment]\r\n"
                                    "LANGUAGE=1\r\n"
                                    "SEND_INTERVAL=250\r\n"
                                    "INTERVAL=10\r\n"
                                    "PRIORITY=7\r\n"
                                    "MEASUREWAVE_TOP=33\r\n"
                                    "UNKNOWN_KEY=kept\r\n"
                                    "\r\n"
                                    "[MEASUREWAVE]\r\n"
                                    "THRESHOLD=0.5\r\n"
                                    "INTERVAL=250\r\n"
                                    "\r\n"
                                    "[RS232C]\r\n"
                                    "BCC=1\r\n";
    std::filesystem::create_directories(path.parent_path());
    writeAll(path, handWritten);

    AppConfig config;
    SettingsModel model;
    ASSERT_EQ(loadAppConfig(path, config, model), FileError::None);
    // PRIORITY=7 is out of range and loads as the default 2, which the save then writes back.
    EXPECT_EQ(config.environment.PRIORITY, 2);
    config.environment.LANGUAGE = 0; // never written, whatever the program holds
    config.environment.SEND_INTERVAL = 100;
    config.port.BCC = 0;
    // The second save works on the first save's output, which must still keep the hand-written
    // parts. The backup then holds that first output, which must still begin with the comment
    // line.
    ASSERT_EQ(saveAppConfig(path, config, model), FileError::None);
    ASSERT_EQ(saveAppConfig(path, config, model), FileError::None);

    const std::string text = readAll(path);
    // Each block must appear whole and in order. LANGUAGE, SEND_INTERVAL and BCC keep the file's
    // values although the config held others, and PRIORITY becomes 2.
    for (const char* line : {"; my notes\r\n[Environment]\r\nLANGUAGE=1\r\nSEND_INTERVAL=250\r\nINTERVAL=10\r\nPRIORITY=2\r\n"
                             "MEASUREWAVE_TOP=33\r\nUNKNOWN_KEY=kept\r\n",
                             "[MEASUREWAVE]\r\nTHRESHOLD=0.5\r\nINTERVAL=250\r\n", "[RS232C]\r\nBCC=1\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The mixed-case [Environment] section is updated; no second, upper-case section is appended.
    EXPECT_EQ(text.find("[ENVIRONMENT]"), std::string::npos); // updated in place, not added again
    EXPECT_EQ(readAll(dir / "Orvik" / "Tavimo" / "Tavimo.BAK").substr(0, 12), "; my notes\r\n");

    // Reloading gives the file's values back for the three keys the save left alone.
    ASSERT_EQ(loadAppConfig(path, config, model), FileError::None);
    EXPECT_EQ(config.environment.LANGUAGE, 1);
    EXPECT_EQ(config.environment.SEND_INTERVAL, 250);
    EXPECT_EQ(config.port.BCC, 1);
}

// saveLanguageChoice changes only the LANGUAGE value, keeps every other byte in place and copies
// the previous file to the backup.
TEST_F(AppConfigFile, TheLanguageChoiceWritesOnlyLanguageAndTheNextSaveKeepsIt)
{
    const std::string before = "; my notes\r\n[ENVIRONMENT]\r\nMAIN_TOP=7\r\nLANGUAGE=0\r\nSEND_INTERVAL=250\r\n";
    std::filesystem::create_directories(path.parent_path());
    writeAll(path, before);
    ASSERT_EQ(saveLanguageChoice(path, shell::Language::English), FileError::None);
    EXPECT_EQ(readAll(path), "; my notes\r\n[ENVIRONMENT]\r\nMAIN_TOP=7\r\nLANGUAGE=1\r\nSEND_INTERVAL=250\r\n");
    EXPECT_EQ(readAll(dir / "Orvik" / "Tavimo" / "Tavimo.BAK"), before);

    // The main window's close writes its keys from what it read at start
    // (LANGUAGE=0 then): the choice survives.
    AppConfig startedWith;
    SettingsModel model;
    startedWith.environment.LANGUAGE = 0;
    // saveAppConfig does not write LANGUAGE, so the stale 0 held since start cannot undo the
    // choice.
    ASSERT_EQ(saveAppConfig(path, startedWith, model), FileError::None);
    EXPECT_EQ(load(readAll(path)).environment.LANGUAGE, 1);

    ASSERT_EQ(saveLanguageChoice(path, shell::Language::Japanese), FileError::None);
    EXPECT_EQ(load(readAll(path)).environment.LANGUAGE, 0);
}

// With no file at all, only the section and the key are written, with CRLF line ends.
TEST_F(AppConfigFile, TheLanguageChoiceOnAFirstStartCreatesTheFile)
{
    ASSERT_EQ(saveLanguageChoice(path, shell::Language::English), FileError::None);
    EXPECT_EQ(readAll(path), "[ENVIRONMENT]\r\nLANGUAGE=1\r\n");
}

// A key of another screen, written through updateAppConfig, must survive a later full save.
TEST_F(AppConfigFile, OtherScreensUpdateTheirOwnKeys)
{
    ASSERT_EQ(saveAppConfig(path, AppConfig{}, SettingsModel{}), FileError::None);
    ASSERT_EQ(updateAppConfig(path, [](IniDocument& doc) { writeDecimal(doc, "DATABUFF", "VERTICAL_MAX", 1.5); }),
              FileError::None);
    ASSERT_EQ(saveAppConfig(path, AppConfig{}, SettingsModel{}), FileError::None);
    EXPECT_EQ(readAppConfigDocument(path).value("DATABUFF", "VERTICAL_MAX"), "1.5");
}

// A file of 5u << 20 = 5,242,880 bytes loads as CannotRead and resets the config, though TAB_PAGE
// was set. Saving still succeeds and moves the unread file to the backup whole, so its content is
// not lost.
TEST_F(AppConfigFile, AnUnreadableFileGivesDefaultsAndIsKeptAsBackupOnSave)
{
    std::filesystem::create_directories(path.parent_path());
    writeAll(path, std::string(5u << 20, 'x'));
    AppConfig config;
    config.environment.TAB_PAGE = 3;
    SettingsModel model;
    EXPECT_EQ(loadAppConfig(path, config, model), FileError::CannotRead);
    EXPECT_EQ(config, AppConfig{});
    ASSERT_EQ(saveAppConfig(path, config, model), FileError::None);
    EXPECT_EQ(std::filesystem::file_size(dir / "Orvik" / "Tavimo" / "Tavimo.BAK"), 5u << 20);
}

// The file goes under the configuration folder when the first argument is absolute, otherwise
// under home/.config, and then under two fixed subfolders. A third argument replaces the file
// stem.
TEST(AppConfigPath, PerUserFolderWithTheProgramName)
{
    EXPECT_EQ(appConfigPathFrom("/x/conf", "/home/u"), std::filesystem::path("/x/conf/Orvik/Tavimo/Tavimo.INI"));
    EXPECT_EQ(appConfigPathFrom(nullptr, "/home/u"), std::filesystem::path("/home/u/.config/Orvik/Tavimo/Tavimo.INI"));
    EXPECT_EQ(appConfigPathFrom("relative", "/home/u", "tavimo-cli"),
              std::filesystem::path("/home/u/.config/Orvik/Tavimo/tavimo-cli.INI"));
    EXPECT_EQ(appConfigPath().filename(), "Tavimo.INI");
    // No home folder at all: nowhere private, so no path (the temporary
    // folder is shared with every user).
    EXPECT_EQ(appConfigPathFrom(nullptr, nullptr), std::filesystem::path());
    // An empty home counts as no home when the configuration folder is relative.
    EXPECT_EQ(appConfigPathFrom("relative", ""), std::filesystem::path());
}

} // namespace
} // namespace tavimo::files
