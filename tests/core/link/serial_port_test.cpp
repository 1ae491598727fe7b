// The port on a real pseudo-terminal.
#include "link/line_settings.h"
#include "link/port_list.h"
#include "link/serial_port.h"
#include "sim/simulator.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <termios.h>

using namespace tavimo;
using namespace tavimo::link;

namespace {

// A text outside the lists falls back field by field: "12345", "X", "9", "3" give 9600, N, 8 and
// 1. 56000 is kept, so it is one of the listed baud rates.
TEST(LineSettings, UnlistedTextsTakeTheirFallback)
{
    EXPECT_EQ(resolveLineSettings("19200", "O", "8", "1").baud, 19200);
    // definitionText writes the resolved settings in the fixed form "baud=... parity=... data=...
    // stop=...".
    EXPECT_EQ(definitionText(resolveLineSettings("19200", "O", "8", "1")), "baud=19200 parity=O data=8 stop=1");
    EXPECT_EQ(definitionText(resolveLineSettings("12345", "X", "9", "3")), "baud=9600 parity=N data=8 stop=1");
    EXPECT_EQ(resolveLineSettings("56000", "E", "7", "2").baud, 56000);
    EXPECT_EQ(definitionText(resolveLineSettings("56000", "E", "7", "2")), "baud=56000 parity=E data=7 stop=2");
}

// Index 0 to 7 run from 500 ms to 20 s, index 8 is the short 100 ms setting, and any index outside
// 0..8, above or below, gives 30 s.
TEST(LineSettings, TimeoutTable)
{
    const int expected[] = {500, 1000, 2000, 3000, 4000, 5000, 10000, 20000, 100};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(timeoutMsForIndex(i), expected[i]) << i;
    EXPECT_EQ(timeoutMsForIndex(9), 30000);
    EXPECT_EQ(timeoutMsForIndex(-1), 30000);
}

// SetUp starts a simulator with no controller ids, so nothing answers on the pseudo-terminal. A
// test that needs answers calls start again with its ids, and the unique_ptr replaces the silent
// simulator.
class PortOnPty : public ::testing::Test {
protected:
    void SetUp() override { start({}); } // a silent line
    void start(std::vector<int> ids)
    {
        sim::SimulatorOptions o;
        o.ids = std::move(ids);
        sim_ = std::make_unique<sim::Simulator>(o);
        ASSERT_TRUE(sim_->start());
    }
    std::unique_ptr<sim::Simulator> sim_;
};

// Timeout index 8 gives the 100 ms of the table, so timeoutMs reads 100.
TEST_F(PortOnPty, OpensConfiguresAndPutsTheOldSettingsBack)
{
    SerialPort port;
    ASSERT_TRUE(port.openPort(sim_->portPath(), "38400", "E", 8, false, false, "2", "8"));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.timeoutMs(), 100);
    EXPECT_EQ(port.lineSettings().baud, 38400);
    EXPECT_EQ(port.lineSettings().parity, 'E');
    // Already open: true, nothing changes.
    EXPECT_TRUE(port.openPort(sim_->portPath(), "9600", "N", 2, false, false, "1", "8"));
    EXPECT_EQ(port.lineSettings().baud, 38400);
    EXPECT_EQ(port.timeoutMs(), 100);

    // applyTimeout(9) takes the table's out-of-range fallback of 30 s. Setting 8 again puts back
    // 100 ms, so the read below gives up quickly.
    EXPECT_TRUE(port.applyTimeout(9));
    EXPECT_EQ(port.timeoutMs(), 30000);
    EXPECT_TRUE(port.applyTimeout(8));

    char byte = 0;
    // Nothing answers on the silent line, so one byte waits out the 100 ms and the read reports
    // kPortTimeout.
    EXPECT_EQ(port.readPort(&byte, 1), kPortTimeout);
    EXPECT_EQ(port.writePort("%EE#RMD00**\r", 12), kPortOk);
    // A negative length is taken with kPortOk, not an error.
    EXPECT_EQ(port.writePort("x", -5), kPortOk);
    port.closePort();
    EXPECT_FALSE(port.isOpen());
    // After closePort a read gives kPortError rather than a timeout.
    EXPECT_EQ(port.readPort(&byte, 1), kPortError);
    port.closePort(); // closing twice is harmless
}

// A missing path fails with the system's error text as lastError. /dev/null exists but is no
// terminal, and openPort refuses it too. Neither case counts as deviceGone, which is shown below
// for a device that disappears while open.
TEST_F(PortOnPty, ANonexistentOrNonTerminalDeviceDoesNotOpen)
{
    SerialPort port;
    EXPECT_FALSE(port.openPort("/dev/tavimo-no-such-port", "19200", "O", 2, false, false, "1", "8"));
    EXPECT_EQ(port.lastError(), "No such file or directory");
    EXPECT_FALSE(port.openPort("/dev/null", "19200", "O", 2, false, false, "1", "8"));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.deviceGone());
}

TEST_F(PortOnPty, PurgeDropsWhatWaitsAndAnUnpluggedLineIsReportedGone)
{
    // Replaces the silent simulator with one whose controller 0 answers.
    start({0});
    SerialPort port;
    ASSERT_TRUE(port.openPort(sim_->portPath(), "19200", "O", 8, false, false, "1", "8"));
    EXPECT_TRUE(port.appliesLineSettings());
    // An answer the line delivered and nobody read is gone after a purge.
    ASSERT_EQ(port.writePort("%EE#RMD00**\r", 12), kPortOk);
    char buf[32];
    // Reading one byte shows the answer has begun. waitUntilQuiet then lets the rest arrive, so
    // the purge has bytes to drop and the 200 ms read after it finds none. lastError stays empty:
    // a read that runs out of time with no bytes is no error.
    ASSERT_EQ(port.readAvailable(buf, 1, 1000), 1);
    ASSERT_TRUE(sim_->waitUntilQuiet(std::chrono::seconds(2)));
    port.purgePort();
    EXPECT_EQ(port.readAvailable(buf, sizeof buf, 200), 0);
    EXPECT_EQ(port.lastError(), "");

    // Unplugging the simulator's line makes the next read fail with kPortError, sets deviceGone
    // and gives the message "the device is gone".
    sim_->unplug();
    EXPECT_EQ(port.readPort(buf, 1), kPortError);
    EXPECT_TRUE(port.deviceGone());
    EXPECT_EQ(port.lastError(), "the device is gone");
    port.closePort();
}

// listSerialPorts reads a sysfs-like tree at root. An entry counts only with a device folder, and
// a type file of 0 leaves it out (ttyS3); tty1 and ttySX are left out as well. The given port
// comes first, then the rest by name with numbers compared as numbers, so ttyS2 comes before
// ttyS10.
TEST(PortList, SerialDevicesInNaturalOrderWithTheGivenPortFirst)
{
    namespace fs = std::filesystem;
    // The process id in the folder name keeps parallel runs of this test apart.
    fs::path root = fs::temp_directory_path() / ("tavimo-ports-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto add = [&](const char* name, bool device, const char* type = nullptr) {
        fs::create_directories(root / name);
        if (device) fs::create_directories(root / name / "device");
        if (type) std::ofstream(root / name / "type") << type << "\n";
    };
    add("ttyS10", true, "4");
    add("ttyS2", true, "4");
    add("ttyS3", true, "0"); // probed, no UART
    add("ttyS4", false);     // no hardware
    add("ttyUSB0", true);
    add("ttyACM1", true);
    add("tty1", true);
    add("ttySX", true);
    auto ports = listSerialPorts("/dev/pts/7", root.string(), "/dev");
    EXPECT_EQ(ports, (std::vector<std::string>{"/dev/pts/7", "/dev/ttyACM1", "/dev/ttyS2", "/dev/ttyS10",
                                               "/dev/ttyUSB0"}));
    // A given port that is already found moves first and is not added twice: 4 entries, not 5.
    EXPECT_EQ(listSerialPorts("/dev/ttyS2", root.string(), "/dev").size(), 4u);
    // An empty given port adds nothing, and a missing root gives an empty list.
    EXPECT_TRUE(listSerialPorts("", (root / "none").string(), "/dev").empty());
    fs::remove_all(root);
}

// A USB adapter with a by-id link is listed under that link, labelled from the device's
// manufacturer, product and serial files. These come first in by-id name order (A1B2C3 before
// Z9Y8X7). ttyACM0 has no link, so it is listed by its /dev path with the product alone as its
// label, and ttyS0 has an empty label.
TEST(PortList, UsbAdaptersByTheirStableNameAndLabelThenTheOtherPorts)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tavimo-byid-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path sys = root / "sys/class/tty", byId = root / "dev/serial/by-id", devices = root / "sys/devices";
    // A USB device folder with its strings, its interface and the tty below it.
    auto adapter = [&](const std::string& tty, const std::string& usb, const char* maker, const char* product,
                       const char* serial) {
        const fs::path device = devices / usb;
        const fs::path port = device / (usb + ":1.0") / tty;
        fs::create_directories(port);
        std::ofstream(device / "idVendor") << "0403\n";
        if (maker) std::ofstream(device / "manufacturer") << maker << "\n";
        if (product) std::ofstream(device / "product") << product << "\n";
        if (serial) std::ofstream(device / "serial") << serial << "\n";
        fs::create_directories(sys / tty);
        fs::create_directory_symlink(port, sys / tty / "device");
    };
    adapter("ttyUSB0", "1-1", "FTDI", "FT232R USB UART", "A1B2C3");
    adapter("ttyUSB1", "1-2", "FTDI", "FT232R USB UART", "Z9Y8X7");
    adapter("ttyACM0", "1-3", nullptr, "CDC serial", nullptr);
    fs::create_directories(sys / "ttyS0" / "device");
    fs::create_directories(byId);
    // The links are relative, as in /dev/serial/by-id, and are made in reverse order so the sorted
    // listing is really tested.
    fs::create_symlink("../../ttyUSB1", byId / "usb-FTDI_FT232R_USB_UART_Z9Y8X7-if00-port0");
    fs::create_symlink("../../ttyUSB0", byId / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    const std::string a = (byId / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0").string();
    const std::string z = (byId / "usb-FTDI_FT232R_USB_UART_Z9Y8X7-if00-port0").string();

    auto entries = listPortEntries("", byId.string(), sys.string(), "/dev");
    EXPECT_EQ(entries, (std::vector<PortEntry>{{a, "FTDI FT232R USB UART, serial A1B2C3"},
                                               {z, "FTDI FT232R USB UART, serial Z9Y8X7"},
                                               {"/dev/ttyACM0", "CDC serial"},
                                               {"/dev/ttyS0", ""}}));
    // A typed port first; a by-id port given keeps its label and is not repeated.
    entries = listPortEntries("tcp://10.0.0.5:4001", byId.string(), sys.string(), "/dev");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], (PortEntry{"tcp://10.0.0.5:4001", ""}));
    // A by-id path given moves to the front with its label, and the list stays at 4 entries.
    entries = listPortEntries(z, byId.string(), sys.string(), "/dev");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (PortEntry{z, "FTDI FT232R USB UART, serial Z9Y8X7"}));
    EXPECT_EQ(entries[1].path, a);
    // No by-id folder (no USB adapter plugged): the serial ports alone.
    EXPECT_EQ(listPortEntries("", (root / "none").string(), sys.string(), "/dev").size(), 4u);
    fs::remove_all(root);
}

} // namespace
