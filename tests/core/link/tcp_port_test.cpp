// The line over TCP to a serial device server on loopback: the same frames,
// the same transaction, and the failures only a network has.
#include "loopback_port.h"
#include "sim_line.h"

#include "link/tcp_port.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tavimo;
using namespace tavimo::link;
using testkit::SimLine;

namespace {

// Fixture that runs the same four simulated controllers, but the port is opened on the TcpBridge's
// loopback address instead of the pty; checkCodeMode keeps its SimulatorOptions default.
class OverTcp : public SimLine {
protected:
    void SetUp() override
    {
        sim::SimulatorOptions o;
        o.ids = {0, 1, 2, 3};
        // The true argument makes startLine open bridge_->address() rather than the simulator's
        // port path.
        startLine(o, true);
    }
};

TEST_F(OverTcp, ReadsAndWritesWhatTheControllerHolds)
{
    // Over the network the port is expected not to apply baud, parity or stop bits itself.
    EXPECT_FALSE(port_->appliesLineSettings());
    sim_->withController(1, [](sim::ControllerState& c) { c.memories[c.currentMemory].holdMode = 4; });
    // Controller 1 is read with data "0", which gives the frame "%EE#RHM10**\r": the ID digit 1,
    // then the data 0.
    auto r = link_->sendCommand(Direction::Read, "HM", 1, "0", true);
    EXPECT_EQ(r.status, LinkStatus::Ok);
    EXPECT_EQ(r.data, "4");

    ASSERT_TRUE(commands_->write(cmd::HM, 2, 3, true));
    int held = -1;
    sim_->withController(2, [&](sim::ControllerState& c) { held = c.memories[c.currentMemory].holdMode; });
    EXPECT_EQ(held, 3);
    // Exactly these two frames, in order, prove that neither call sent any other frame over TCP.
    EXPECT_EQ(frames(), (std::vector<std::string>{"%EE#RHM10**\r", "%EE#WHM23**\r"}));
}

// The alarm fires once, on the first MD request; the link clears it with WCA0 and sends RMD0
// again, just as it does on a pty.
TEST_F(OverTcp, AnAlarmIsClearedAndTheCommandRepeatedAsOnASerialLine)
{
    sim::Fault f;
    f.kind = sim::FaultKind::Alarm;
    f.command = "MD";
    f.count = 1;
    sim_->addFault(f);
    auto r = link_->sendCommand(Direction::Read, "MD", 0, "0", true);
    EXPECT_EQ(r.status, LinkStatus::Ok);
    EXPECT_EQ(requests(), (std::vector<std::string>{"RMD0", "WCA0", "RMD0"}));
}

TEST(TcpPortOpen, ANetworkPortThatCannotBeReachedSaysWhy)
{
    const std::string refused = "tcp://127.0.0.1:" + std::to_string(testkit::closedLoopbackPort());
    struct Case {
        std::string name;
        std::string why;
    } cases[] = {
        {refused, "connection refused by 127.0.0.1:" + refused.substr(refused.rfind(':') + 1)},
        {"tcp://host.invalid:4001", "unknown host \"host.invalid\""},
        {"tcp://127.0.0.1", "not a network address of the form tcp://HOST:PORT (no port: expected HOST:PORT)"},
        // An RFC 2217 server is reached by the same connection.
        {"rfc2217" + refused.substr(3), "connection refused by 127.0.0.1:" + refused.substr(refused.rfind(':') + 1)},
        {"rfc2217://127.0.0.1", "not a network address of the form rfc2217://HOST:PORT (no port: expected HOST:PORT)"},
        {"tcp://127.0.0.1:99999", "not a network address of the form tcp://HOST:PORT (the port must be a number "
                                  "from 1 to 65535, not \"99999\")"},
        {"tcp://:4001", "not a network address of the form tcp://HOST:PORT (no host before the colon)"},
        {"tcp://::1:4001", "not a network address of the form tcp://HOST:PORT (\"::1:4001\" is ambiguous: write "
                           "an IPv6 address in brackets, as in [::1]:4001)"},
    };
    for (const auto& c : cases) {
        SerialPort port;
        // After every failed open the port must also report itself as closed.
        EXPECT_FALSE(port.openPort(c.name, "19200", "O", 2, false, false, "1", "8")) << c.name;
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.lastError(), c.why) << c.name;
    }
}

// A device server that sends without pause once a client connects.
class FloodingServer {
public:
    // address() builds the URL from port_ as it stands once listenOnLoopback returns; the thread
    // serves only the first client that connects.
    FloodingServer()
    {
        listen_ = testkit::listenOnLoopback(port_);
        thread_ = std::thread([this] {
            const int c = ::accept(listen_, nullptr, nullptr);
            const std::string bytes(4096, '7');
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE,
            // so the loop ends once the client closes or stop_ is set.
            while (!stop_ && ::send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0) {
            }
            ::close(c);
        });
    }
    ~FloodingServer()
    {
        // The loop tests stop_ only between sends, so join can return only after a send ends, by
        // failing or completing.
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    std::string address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
    std::atomic<bool> stop_{false};

private:
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(TcpPortPurge, APeerThatSendsWithoutPauseCannotHoldThePurge)
{
    FloodingServer server;
    SerialPort port;
    ASSERT_TRUE(port.openPort(server.address(), "19200", "O", 2, false, false, "1", "8")) << port.lastError();
    char first[1];
    // Reading one byte first makes sure the purges run while data is arriving.
    ASSERT_EQ(port.readPort(first, 1), kPortOk); // the flood has begun
    // The test passes only if the three purges return and the port is still open afterwards.
    for (int i = 0; i < 3; ++i) port.purgePort(); // returns although bytes keep coming
    EXPECT_TRUE(port.isOpen());
    port.closePort();
}

// A device server that takes one request, sends the first bytes of an
// answer and drops the connection.
class DroppingServer {
public:
    DroppingServer()
    {
        listen_ = testkit::listenOnLoopback(port_);
        // The thread reads until a '\r' ends the request, stores it, sends a partial answer and
        // closes the connection.
        thread_ = std::thread([this] {
            int c = ::accept(listen_, nullptr, nullptr);
            char buf[64];
            std::string got;
            while (got.find('\r') == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                got.append(buf, static_cast<size_t>(n));
            }
            request_ = got;
            ::send(c, "%00$RMD+00", 10, MSG_NOSIGNAL);
            ::close(c);
        });
    }
    ~DroppingServer()
    {
        // There is no stop flag because the thread ends by itself after its one exchange.
        thread_.join();
        ::close(listen_);
    }
    std::string address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
    std::string request_;

private:
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(TcpPortDrop, AConnectionDroppedMidAnswerIsAFatalReadErrorAndTheDeviceIsGone)
{
    DroppingServer server;
    SerialPort port;
    ASSERT_TRUE(port.openPort(server.address(), "19200", "O", 2, false, false, "1", "8")) << port.lastError();
    testkit::RecordingReporter reporter;
    Link link(port, &reporter);
    // The connection closes before the answer is complete, so the read fails and is not retried;
    // the server would accept no second connection in any case.
    auto r = link.sendCommand(Direction::Read, "MD", 0, "0", true);
    EXPECT_EQ(r.status, LinkStatus::ReadError);
    EXPECT_TRUE(r.data.empty());
    EXPECT_TRUE(port.deviceGone());
    EXPECT_EQ(port.lastError(), "the connection was closed by the other end");
    // The reporter is asked to show exactly one message and is not asked to terminate.
    EXPECT_EQ(reporter.shown, std::vector<LinkMessage>{LinkMessage::ProgramError});
    port.closePort();
    // The link sent one complete frame, ID digit 0 and data 0, before the drop.
    EXPECT_EQ(server.request_, "%EE#RMD00**\r");
}

} // namespace
