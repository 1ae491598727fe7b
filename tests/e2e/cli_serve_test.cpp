// serve: one line run unattended, as systemd runs it. The test binds the
// notify socket itself and plays the service manager: READY=1 once it
// runs, WATCHDOG=1 from the tick loop at least every WATCHDOG_USEC/2,
// STATUS= kept current, RELOADING=1 then READY=1 on SIGHUP, STOPPING=1
// and exit 0 on SIGTERM with the recording whole. A line absent at start is
// waited for; a reload applies what changed and keeps the rest running; a
// configuration with errors names each one with its line and changes
// nothing; under the journal every line carries its priority.
#include "../core/files/temp_folder.h"
#include "mqtt_broker.h"
#include "notify_socket.h"
#include "run_program.h"
#include "sim/faults.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::testkit::NotifySocket;
using tavimo::testkit::runProgram;
using tavimo::testkit::StartedProgram;
using tavimo::testkit::waitUntil;

// Binary mode keeps "\r\n" and "\n" as given. The temporary stream closes at the end of the
// statement, so the file is complete before any program reads it.
void write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Splits on '\n' and drops one trailing CR from each line, so CR LF recordings and LF texts
// compare alike. A last line without '\n' still counts, and an empty text gives no lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream s(text);
    std::string line;
    while (std::getline(s, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// The environment a service manager gives its service, for the programs
// started while it lives.
class ServiceEnvironment {
public:
    // A started program inherits the environment as it is when it starts, so each test keeps this
    // object only in a small scope around the start. The variables are gone for later runs. An
    // empty watchdogUsec leaves WATCHDOG_USEC unset, which turns the watchdog pings off.
    ServiceEnvironment(const std::string& notifySocket, const std::string& watchdogUsec)
    {
        ::setenv("NOTIFY_SOCKET", notifySocket.c_str(), 1);
        if (!watchdogUsec.empty()) ::setenv("WATCHDOG_USEC", watchdogUsec.c_str(), 1);
    }
    ~ServiceEnvironment()
    {
        ::unsetenv("NOTIFY_SOCKET");
        ::unsetenv("WATCHDOG_USEC");
    }
};

class CliServe : public ::testing::Test {
protected:
    // Points the program's per-user configuration at the test's folder, so runs here neither read
    // nor change the user's own.
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1); }
    TempFolder folder;
    // Standard output and error of each started program go to these files, which the tests read as
    // the program runs.
    const std::string out = (folder / "out.txt").string(), err = (folder / "err.txt").string();
    const std::string config = (folder / "line1.conf").string();
    const std::string rec = (folder / "rec.csv").string();
};

TEST_F(CliServe, TellsTheServiceManagerEveryStepAndStopsWithTheRecordingWhole)
{
    tavimo::sim::SimulatorOptions o;
    o.ids = {0, 2};
    tavimo::sim::Simulator sim(o);
    ASSERT_TRUE(sim.start());
    // Written with CR LF line ends. The other tests use LF, so both forms are read.
    write(config, "[RS232C]\r\nPORT_NAME=" + sim.portPath() + "\r\nSPEED=1\r\n[LIVE_DATA]\r\nRECORD_FILE=" + rec + "\r\n");
    NotifySocket manager((folder / "notify").string());
    ASSERT_TRUE(manager.bound());
    std::optional<StartedProgram> cli;
    {
        // 2000000 microseconds is 2 s. The scope ends right after the start, so only this program
        // sees the variables.
        const ServiceEnvironment env(manager.path(), "2000000"); // systemd kills after 2 s without WATCHDOG=1
        cli.emplace(TAVIMO_CLI, std::vector<std::string>{"serve", "--config", config}, out, err);
    }
    ASSERT_GE(manager.waitFor("READY=1"), 0) << readAll(err);
    // The status names the controllers it found, here 0 and 2, in the same form the log uses.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& m : manager.messages())
            if (contains(m.text, "STATUS=online on " + sim.portPath() + ": controllers 0,2")) return true;
        return false;
    })) << readAll(err);
    // Some seconds of watchdog pings: never as far apart as the watchdog's limit.
    ASSERT_TRUE(waitUntil([&] { return lines(readAll(rec)).size() > 15; })) << readAll(err);

    // Counting the messages first means the waits below search only what came after the signal.
    const std::size_t beforeReload = manager.messages().size();
    cli->signal(SIGHUP);
    const long reloading = manager.waitFor("RELOADING=1", beforeReload);
    ASSERT_GE(reloading, 0) << readAll(err);
    // MONOTONIC_USEC must be sent with RELOADING=1 or after it, and READY=1 must follow strictly
    // after it.
    EXPECT_GE(manager.find("MONOTONIC_USEC=", static_cast<std::size_t>(reloading)), reloading);
    ASSERT_GE(manager.waitFor("READY=1", static_cast<std::size_t>(reloading) + 1), reloading + 1) << readAll(err);
    EXPECT_TRUE(waitUntil([&] { return contains(readAll(err), "reload: configuration read again"); })) << readAll(err);

    const std::size_t beforeStop = manager.messages().size();
    cli->signal(SIGTERM);
    // Exit 0: it ended by itself, within the 1.5 s the tool gives a stop
    // before it ends with 143.
    ASSERT_EQ(cli->wait(30), 0) << readAll(err);
    EXPECT_GE(manager.find("STOPPING=1", beforeStop), 0);

    const auto all = manager.messages();
    std::vector<std::chrono::steady_clock::time_point> pings;
    for (const auto& m : all)
        if (m.text == "WATCHDOG=1") pings.push_back(m.at);
    ASSERT_GT(pings.size(), 3u);
    // Each gap between consecutive pings must stay under the full 2 s limit.
    for (std::size_t i = 1; i < pings.size(); ++i)
        EXPECT_LT(pings[i] - pings[i - 1], std::chrono::seconds(2)) << "ping " << i;

    // Whole: a header, then one line per tick with both controllers, each
    // ending in CR LF; the summary counts them.
    const std::string text = readAll(rec);
    ASSERT_FALSE(text.empty());
    // The file ends in CR LF, so its last line was written whole before the exit.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const auto recorded = lines(text);
    for (std::size_t i = 1; i < recorded.size(); ++i)
        EXPECT_EQ(std::count(recorded[i].begin(), recorded[i].end(), ','), 4) << recorded[i];
    // The header is not a tick, so the summary's count is one less than the number of lines in the
    // file.
    EXPECT_TRUE(contains(readAll(err), std::to_string(recorded.size() - 1) + " lines recorded")) << readAll(err);
}

TEST_F(CliServe, WaitsForALineAbsentAtStartAndAReloadChangesOnlyWhatChanged)
{
    tavimo::sim::SimulatorOptions o;
    o.ids = {1};
    tavimo::sim::Simulator sim(o);
    ASSERT_TRUE(sim.start());
    // The path does not exist yet. Creating the symlink later is what makes the line appear.
    const std::string line = (folder / "line").string(); // there once the test links it to the simulator
    const std::string base = "[RS232C]\nPORT_NAME=" + line + "\n[LIVE_DATA]\nRECORD_FILE=" + rec + "\n";
    write(config, base);
    NotifySocket manager((folder / "notify").string());
    std::optional<StartedProgram> cli;
    {
        const ServiceEnvironment env(manager.path(), "");
        cli.emplace(TAVIMO_CLI, std::vector<std::string>{"serve", "--config", config}, out, err);
    }
    ASSERT_GE(manager.waitFor("READY=1"), 0) << readAll(err);
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& m : manager.messages())
            if (contains(m.text, "STATUS=waiting for the line " + line + " since ")) return true;
        return false;
    })) << readAll(err);
    EXPECT_FALSE(std::filesystem::exists(rec)) << "nothing recorded before the line is there";

    // Making the line appear while serve is waiting, without any signal, must bring it online by
    // itself.
    std::filesystem::create_symlink(sim.portPath(), line);
    ASSERT_TRUE(waitUntil([&] { return contains(readAll(err), "online on " + line + ": controllers 1"); }))
        << readAll(err);
    ASSERT_TRUE(waitUntil([&] { return lines(readAll(rec)).size() > 5; })) << readAll(err);

    // A Modbus server added by a reload runs; the recording runs on.
    const int port = tavimo::testkit::freeLoopbackPort();
    write(config, base + "[SERVERS]\nMODBUS=1\nMODBUS_ADDRESS=127.0.0.1:" + std::to_string(port) + "\n");
    cli->signal(SIGHUP);
    ASSERT_TRUE(waitUntil([&] { return accepts(port); })) << readAll(err);
    // The recording's size at the reload. The check below needs it to grow past this point.
    const std::size_t linesAtReload = lines(readAll(rec)).size();

    // A reload with errors names them and changes nothing.
    write(config, base + "[SERVERS]\nMODBUS=1\nMODBUS_ADDRESS=127.0.0.1:99999\n");
    cli->signal(SIGHUP);
    ASSERT_TRUE(waitUntil([&] { return contains(readAll(err), "the running one stays"); })) << readAll(err);
    EXPECT_TRUE(contains(readAll(err), config + ":7: [SERVERS] MODBUS_ADDRESS: ")) << readAll(err);
    // The Modbus server from the previous reload still accepts, so the rejected configuration did
    // not stop it.
    EXPECT_TRUE(accepts(port));
    ASSERT_TRUE(waitUntil([&] { return lines(readAll(rec)).size() > linesAtReload + 5; })) << readAll(err);

    cli->signal(SIGTERM);
    ASSERT_EQ(cli->wait(30), 0) << readAll(err);
    // Every tick recorded in one file, through both reloads.
    const auto recorded = lines(readAll(rec));
    const std::string said = readAll(err);
    EXPECT_TRUE(contains(said, std::to_string(recorded.size() - 1) + " lines recorded")) << said;
    // The tick count and the recorded-lines count must both equal the file's lines minus the
    // header, even after two reloads.
    EXPECT_TRUE(contains(said, ": " + std::to_string(recorded.size() - 1) + " ticks")) << said;
    EXPECT_EQ(std::count_if(recorded.begin(), recorded.end(), [](const std::string& l) { return l.rfind("time,", 0) == 0; }),
              1) << "one header: the file was never begun again";
}

TEST_F(CliServe, OtherLineSettingsInAReloadOpenTheOtherLineAndItsControllersBecomeTheColumns)
{
    tavimo::sim::SimulatorOptions o;
    o.ids = {0, 1};
    tavimo::sim::Simulator first(o);
    // The same options with only the ids changed, so the second line carries only controller 3.
    o.ids = {3};
    tavimo::sim::Simulator second(o);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    write(config, "[RS232C]\nPORT_NAME=" + first.portPath() + "\n");
    NotifySocket manager((folder / "notify").string());
    std::optional<StartedProgram> cli;
    {
        const ServiceEnvironment env(manager.path(), "");
        cli.emplace(TAVIMO_CLI, std::vector<std::string>{"serve", "--config", config}, out, err);
    }
    ASSERT_TRUE(waitUntil([&] { return contains(readAll(err), "online on " + first.portPath() + ": controllers 0,1"); }))
        << readAll(err);
    // SPEED=2 is expected to give 38400 baud in the reload message.
    write(config, "[RS232C]\nPORT_NAME=" + second.portPath() + "\nSPEED=2\n");
    cli->signal(SIGHUP);
    ASSERT_TRUE(waitUntil([&] { return contains(readAll(err), "the columns are now controllers 3"); })) << readAll(err);
    EXPECT_TRUE(contains(readAll(err), "reload: the line is opened anew: line " + second.portPath() + " at 38400 baud"))
        << readAll(err);
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& m : manager.messages())
            if (contains(m.text, "STATUS=online on " + second.portPath() + ": controllers 3;")) return true;
        return false;
    })) << readAll(err);
    cli->signal(SIGTERM);
    ASSERT_EQ(cli->wait(30), 0) << readAll(err);
}

// The judgement limits are read as the line goes online; a controller that
// does not answer then costs the ticks nothing, and a stop cuts the reading
// short: exit 0, no tick recorded twice.
TEST_F(CliServe, ASilentControllerAtOnlineHoldsUpNeitherTheTicksNorTheStop)
{
    tavimo::sim::SimulatorOptions o;
    o.ids = {4, 5, 6, 7};
    tavimo::sim::Simulator sim(o);
    // Added before start, so controller 4 is silent to MD requests from the moment the line goes
    // online.
    sim.addFault(*tavimo::sim::parseFault("silence:id=4:cmd=MD:count=8"));
    ASSERT_TRUE(sim.start());
    // SUBGROUP=5 turns process control on, so the limits are read as the line goes online.
    write(config, "[RS232C]\nPORT_NAME=" + sim.portPath() + "\n[LIVE_DATA]\nRECORD_FILE=" + rec + "\n[SPC]\nSUBGROUP=5\n");
    StartedProgram cli(TAVIMO_CLI, {"serve", "--config", config}, out, err);
    ASSERT_TRUE(waitUntil([&] { return contains(readAll(err), " online on "); })) << readAll(err);
    ASSERT_TRUE(waitUntil([&] { return lines(readAll(rec)).size() > 3; }, 10)) << "no ticks: " << readAll(err);
    cli.signal(SIGTERM);
    ASSERT_EQ(cli.wait(30), 0) << readAll(err); // 143: the tool had to force the end
    const auto recorded = lines(readAll(rec));
    for (std::size_t i = 2; i < recorded.size(); ++i)
        EXPECT_LT(recorded[i - 1].substr(0, 23), recorded[i].substr(0, 23)) << "times not increasing at line " << i;
}

TEST_F(CliServe, CheckSaysWhatWouldRunOrNamesEveryValueThatDoesNotRead)
{
    // Covers every section the check summary reports. The comment line at the top must not shift
    // the meaning of anything.
    write(config, "; line 1 of the plant\n"
                  "[RS232C]\nPORT_NAME=/dev/ttyUSB0\nSPEED=2\nPARITY=0\n"
                  "[ENVIRONMENT]\nLANGUAGE=1\nMAIN_TOP=12\n"
                  "[LIVE_DATA]\nRECORD_FILE=/var/lib/tavimo/line1/line1.csv\nRECORD_ROTATE=daily\n"
                  "PUBLISH=1\nPUBLISH_BROKER=mqtt://plant-broker:1884\nPUBLISH_PREFIX=plant/line1\n"
                  "[SERVERS]\nMODBUS=0\nWEB=1\nWEB_ADDRESS=0.0.0.0:9101\nWEB_HOSTS=line1.plant.example\n"
                  "[SPC]\nSUBGROUP=5\nRULES=nelson\nBASELINE=20\nID1_LSL=-0.5\nID1_USL=0.5\n");
    auto r = runProgram(TAVIMO_CLI, {"serve", "--config", config, "--check"});
    ASSERT_EQ(r.status, 0) << r.err;
    // One summary line per part that would run, in this order.
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{
                  "line /dev/ttyUSB0 at 38400 baud, parity N, 1 stop bit, answer timeout row 2, check-code mode 0",
                  "recording to /var/lib/tavimo/line1/line1.csv, a new file every day, UTF-8, separated by ',', "
                  "decimal '.', English header",
                  "publishing to mqtt://plant-broker:1884/plant/line1",
                  "statistics of every value",
                  "web server on http://0.0.0.0:9101/, also as line1.plant.example",
                  "process control: subgroups of 5, limits from 20 subgroups, rules 1,2,3,4,5,6,7,8; ID1 -0.5 to 0.5",
              }));

    // The command line over the file: its port and a Modbus server.
    r = runProgram(TAVIMO_CLI, {"--port", "/dev/ttyS3", "serve", "--config", config, "--modbus", "5020", "--check"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto over = lines(r.out);
    ASSERT_FALSE(over.empty());
    EXPECT_EQ(over[0].rfind("line /dev/ttyS3 at 38400 baud", 0), 0u) << over[0];
    EXPECT_NE(std::find(over.begin(), over.end(), "Modbus TCP server on 127.0.0.1:5020"), over.end()) << r.out;

    write(config, "[RS232C]\nPORT_NAME=/dev/ttyUSB0\nSPEED=9\n"
                  "[LIVE_DATA]\nRECORD_FILE=x.csv\nRECORD_ROTATE=weekly\nPUBLISH=yes\n"
                  "[SERVERS]\nWEB=1\nWEB_ADDRESS=127.0.0.1:99999\nWEB_HOSTS=good.example,bad_name\n"
                  "[SPC]\nSUBGROUP=0\nRULES=strict\nID2_LSL=1\nID2_USL=0\n");
    r = runProgram(TAVIMO_CLI, {"serve", "--config", config, "--check"});
    // Errors in the configuration give exit 2 and nothing on standard output.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const auto errors = lines(r.err);
    const std::vector<std::string> expected{
        config + ":3: [RS232C] SPEED: 9 is out of range; allowed 0 to 4",
        config + ":6: [LIVE_DATA] RECORD_ROTATE: \"weekly\" is none of hourly, daily or a size in megabytes from 0.1 on",
        config + ":7: [LIVE_DATA] PUBLISH: \"yes\" is neither 0 nor 1",
    };
    // At least the three checked in order plus the five named below. The first three must match
    // exactly and come in this order; the other five are matched only by their start.
    ASSERT_GE(errors.size(), expected.size() + 5) << r.err;
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(errors[i], expected[i]);
    for (const char* named : {":10: [SERVERS] WEB_ADDRESS: ", ":11: [SERVERS] WEB_HOSTS: not a host name: bad_name",
                              ":13: [SPC] SUBGROUP: 0 is out of range; allowed 1 to 25",
                              ":14: [SPC] RULES: \"strict\" is none of we, nelson or none", ":15: [SPC] ID2_LSL: "})
        EXPECT_TRUE(contains(r.err, config + named)) << named << "\n" << r.err;
    EXPECT_TRUE(contains(r.err, "error(s): serve does not run on this configuration")) << r.err;

    // A file that cannot be read is the same exit 2 as a configuration with errors.
    r = runProgram(TAVIMO_CLI, {"serve", "--config", (folder / "missing.conf").string(), "--check"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, (folder / "missing.conf").string() + ": cannot be read")) << r.err;
}

TEST_F(CliServe, UnderTheJournalEveryLineCarriesItsPriorityAndNoTimeOfItsOwn)
{
    // The journal's stream is the service's standard error: here the file
    // the test gives it, named by its device and inode.
    write(err, "");
    struct stat st {};
    ASSERT_EQ(::stat(err.c_str(), &st), 0);
    const std::string stream = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    ::setenv("JOURNAL_STREAM", stream.c_str(), 1);
    StartedProgram cli(TAVIMO_CLI, {"--port", (folder / "absent").string(), "serve"}, out, err);
    ::unsetenv("JOURNAL_STREAM");
    ASSERT_TRUE(waitUntil([&] { return contains(readAll(err), "waiting for the line"); })) << readAll(err);
    cli.signal(SIGTERM);
    ASSERT_EQ(cli.wait(30), 0) << readAll(err);
    const auto said = lines(readAll(err));
    ASSERT_FALSE(said.empty());
    for (const std::string& l : said) {
        // Every line starts with a syslog priority in angle brackets, between 3 and 6, and has no
        // time prefix of its own.
        EXPECT_TRUE(l.size() > 3 && l[0] == '<' && l[1] >= '3' && l[1] <= '6' && l[2] == '>') << l;
        EXPECT_FALSE(contains(l, "tavimo-cli: 20")) << l;
    }
    EXPECT_NE(std::find(said.begin(), said.end(), "<6>waiting for the line " + (folder / "absent").string()), said.end())
        << readAll(err);

    // Elsewhere: the tool's name and the local time.
    StartedProgram plain(TAVIMO_CLI, {"--port", (folder / "absent").string(), "serve"}, out, err);
    ASSERT_TRUE(waitUntil([&] { return contains(readAll(err), "waiting for the line"); })) << readAll(err);
    plain.signal(SIGTERM);
    ASSERT_EQ(plain.wait(30), 0) << readAll(err);
    for (const std::string& l : lines(readAll(err))) EXPECT_EQ(l.rfind("tavimo-cli: 20", 0), 0u) << l;
}

} // namespace
