/*
 * Tests Session, which opens the configuration file, builds the app config and settings model from
 * it, sets the catalog language, lists serial ports and starts a worker. finish(true) stops the
 * worker, closes the port and saves the file, creating its folders, while finish(false) only stops
 * the worker. Each test points the port search at an empty folder, so the only port is
 * options.firstPort when one is set. TearDown puts the process-wide catalog back to Japanese
 * because a test switches it to English.
 */
#include "window/session.h"

#include "files/ini_document.h"
#include "../batch/scripted_operator.h"
#include "catalog/catalog.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tavimo::window {
namespace {

class SessionTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    SessionOptions options;

    void SetUp() override
    {
        char tmpl[] = "/tmp/tavimo-session-XXXXXX";
        folder = ::mkdtemp(tmpl);
        options.configPath = folder / "Orvik" / "Tavimo" / "Tavimo.INI";
        std::filesystem::create_directories(folder / "sys");
        // An empty folder as the tty root keeps real devices out of the port list.
        options.sysTtyRoot = (folder / "sys").string(); // no real serial ports
    }
    void TearDown() override
    {
        shell::Catalog::instance().setLanguage(shell::Language::Japanese);
        std::filesystem::remove_all(folder);
    }
    std::string configText() const
    {
        std::ifstream in(options.configPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SessionTest, MissingConfigurationGivesTheDefaultsAndIsCreatedAtClose)
{
    Session s(options);
    EXPECT_EQ(s.open(), files::FileError::CannotOpen);
    EXPECT_EQ(s.config, files::AppConfig{});
    files::AppConfig emptyConfig;
    settings::SettingsModel emptyModel;
    // The expected model is what reading an empty document gives, so a missing file must match the
    // defaults of every key.
    files::readAppConfig(files::IniDocument{}, emptyConfig, emptyModel); // every missing-key default
    EXPECT_EQ(s.model, emptyModel);
    EXPECT_EQ(shell::Catalog::instance().language(), shell::Language::Japanese);
    EXPECT_TRUE(s.ports.empty());
    EXPECT_TRUE(s.workerRunning());
    EXPECT_EQ(s.finish(true), files::FileError::None);
    EXPECT_FALSE(s.workerRunning());
    EXPECT_TRUE(std::filesystem::exists(options.configPath)); // both folders made
}

TEST_F(SessionTest, LanguageAndLineComeFromTheConfiguration)
{
    std::filesystem::create_directories(options.configPath.parent_path());
    // LANGUAGE=1 selects English, SPEED=4 gives "115200" and PARITY=0 gives "N".
    std::ofstream(options.configPath) << "[ENVIRONMENT]\r\nLANGUAGE=1\r\n[RS232C]\r\nCOM=0\r\nSPEED=4\r\nPARITY=0\r\n";
    options.firstPort = "/dev/pts/999";
    Session s(options);
    EXPECT_EQ(s.open(), files::FileError::None);
    EXPECT_EQ(shell::Catalog::instance().language(), shell::Language::English);
    ASSERT_EQ(s.ports.size(), 1u);
    const link::OnlineLine line = s.onlineLine();
    EXPECT_EQ(line.port, "/dev/pts/999");
    EXPECT_EQ(line.speed, "115200");
    EXPECT_EQ(line.parity, "N");
    // An index past the list gives an empty port name, which makes going online fail.
    s.config.port.COM = 5; // no such port: going online fails to open
    EXPECT_EQ(s.onlineLine().port, "");
}

// The demo line leads the port list for one run only: choosing it never
// replaces the user's port in the file; a real port chosen in such a run
// is saved at its index in a list without the demo line.
TEST_F(SessionTest, TheFirstPortOfARunIsNeverSavedAsThePortChoice)
{
    struct Case {
        const char* firstPort;
        int stored;
        int chosen;
        int saved;
    };
    // With a first port, choosing index 0 keeps the stored COM, while index 2 is saved as 1, its
    // place in a list without that port; without one, the choice is saved as is.
    const Case cases[] = {
        {"/dev/pts/999", 3, 0, 3},
        {"/dev/pts/999", 0, 0, 0},
        {"/dev/pts/999", 3, 2, 1},
        {"", 3, 2, 2},
        {"", 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.firstPort) + " stored " + std::to_string(c.stored) + " chosen " +
                     std::to_string(c.chosen));
        std::filesystem::create_directories(options.configPath.parent_path());
        // Binary mode keeps the CRLF endings exactly as written.
        std::ofstream(options.configPath, std::ios::binary) << "[RS232C]\r\nCOM=" << c.stored << "\r\n";
        options.firstPort = c.firstPort;
        Session s(options);
        s.open();
        s.config.port.COM = c.chosen;
        ASSERT_EQ(s.finish(true), files::FileError::None);
        files::AppConfig config;
        settings::SettingsModel model;
        ASSERT_EQ(files::loadAppConfig(options.configPath, config, model), files::FileError::None);
        EXPECT_EQ(config.port.COM, c.saved);
    }
}

TEST_F(SessionTest, ClosingWhileOnlineStopsTheWorkerClosesThePortAndSaves)
{
    sim::SimulatorOptions so;
    so.ids = {0, 3};
    sim::Simulator sim(so);
    ASSERT_TRUE(sim.start());
    options.firstPort = sim.portPath();

    Session s(options);
    s.open();
    batchtest::ScriptedOperator op;
    link::OnlineView view;
    // goOnline returns 0 on success; both simulated controllers become active.
    ASSERT_EQ(link::goOnline(s.onlineParts(op, view), s.onlineLine()), 0);
    EXPECT_TRUE(s.active.online());
    EXPECT_EQ(s.active.activeCount(), 2);
    EXPECT_TRUE(s.port.isOpen());

    s.model.controllers[3].memories[0].HI_TH_LEVEL = 0.55;
    s.config.environment.CONTROLER_PAGE = 3;
    // The test goes offline before finishing, then finish stops the worker and closes the port.
    s.markOffline();
    EXPECT_EQ(s.finish(true), files::FileError::None);
    EXPECT_FALSE(s.workerRunning());
    EXPECT_FALSE(s.port.isOpen());
    EXPECT_FALSE(s.active.online());

    // A second session reading the saved file shows the edits of the first.
    Session again(options);
    EXPECT_EQ(again.open(), files::FileError::None);
    EXPECT_DOUBLE_EQ(again.model.controllers[3].memories[0].HI_TH_LEVEL, 0.55);
    EXPECT_EQ(again.config.environment.CONTROLER_PAGE, 3);
    sim.stop();
}

// BCC=2 means "no check code" and TIMEOUT=8 is the 100 ms row of the table:
// the requests on the line carry no check code, the line keeps row 8 after
// going online, and the close writes TIMEOUT=8 back.
TEST_F(SessionTest, CheckCodeModeTwoAndTimeoutRowEightAreUsedAsTheFileSays)
{
    sim::SimulatorOptions so;
    so.ids = {1};
    so.checkCodeMode = 2;
    sim::Simulator sim(so);
    ASSERT_TRUE(sim.start());
    options.firstPort = sim.portPath();
    std::filesystem::create_directories(options.configPath.parent_path());
    std::ofstream(options.configPath) << "[RS232C]\r\nBCC=2\r\nTIMEOUT=8\r\n";

    Session s(options);
    ASSERT_EQ(s.open(), files::FileError::None);
    batchtest::ScriptedOperator op;
    link::OnlineView view;
    ASSERT_EQ(link::goOnline(s.onlineParts(op, view), s.onlineLine()), 0);
    EXPECT_EQ(s.active.activeCount(), 1);
    EXPECT_EQ(s.port.timeoutIndex(), 8);
    const auto frames = sim.requestFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(std::find(frames.begin(), frames.end(), "%EE#RPC10\r"), frames.end());
    // With check code mode 2, no request frame may hold a '*'.
    for (const std::string& f : frames) EXPECT_EQ(f.find('*'), std::string::npos) << f;

    s.markOffline();
    EXPECT_EQ(s.finish(true), files::FileError::None);
    const std::string saved = configText();
    // The saved file keeps BCC before TIMEOUT, each on its own CRLF line.
    EXPECT_NE(saved.find("[RS232C]\r\nBCC=2\r\nTIMEOUT=8\r\n"), std::string::npos) << saved;
    sim.stop();
}

TEST_F(SessionTest, FatalEndStopsTheWorkerButSavesNothing)
{
    Session s(options);
    s.open();
    s.model.controllers[0].SENSOR_TYPE = 4;
    EXPECT_EQ(s.finish(false), files::FileError::None);
    EXPECT_FALSE(s.workerRunning());
    // Without saving, not even the configuration folders are created.
    EXPECT_FALSE(std::filesystem::exists(options.configPath));
}

TEST_F(SessionTest, OperationsFailCleanlyWithoutAWorker)
{
    Session s(options);
    s.open();
    s.stopWorker();
    batchtest::ScriptedOperator op;
    settings::OperationContext ctx = s.operationContext(op);
    // With the worker stopped, pausing through the context reports false.
    EXPECT_FALSE(ctx.worker.pauseWorker());
}

} // namespace
} // namespace tavimo::window
