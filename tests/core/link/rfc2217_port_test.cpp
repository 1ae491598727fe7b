// The RFC 2217 port against a scripted server on loopback: the exact bytes
// of the negotiation, the line settings, the purge and the doubled 0xFF on
// the wire; telnet commands taken out of what is read; and servers that
// refuse, garble or stall the negotiation.
#include "loopback_port.h"

#include "link/rfc2217_port.h"
#include "link/serial_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tavimo;
using namespace tavimo::link;

namespace {

std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list) out += static_cast<char>(b);
    return out;
}

// IAC WILL BINARY, IAC DO BINARY, IAC WILL SGA, IAC DO SGA, IAC WILL COM-PORT-OPTION.
const std::string kOffers = bytes({255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3, 255, 251, 44});
const std::string kDoComPort = bytes({255, 253, 44});
// SET-BAUDRATE 115200, SET-DATASIZE 8, SET-PARITY NONE, SET-STOPSIZE 2.
const std::string kSet115200N82 = bytes({255, 250, 44, 1, 0x00, 0x01, 0xC2, 0x00, 255, 240, 255, 250, 44, 2, 8, 255,
                                         240, 255, 250, 44, 3, 1, 255, 240, 255, 250, 44, 4, 2, 255, 240});
// The server's answers to them.
const std::string kSet115200N82Answers = bytes({255, 250, 44, 101, 0x00, 0x01, 0xC2, 0x00, 255, 240, 255, 250, 44, 102,
                                                8, 255, 240, 255, 250, 44, 103, 1, 255, 240, 255, 250, 44, 104, 2,
                                                255, 240});
const std::string kPurgeBoth = bytes({255, 250, 44, 12, 3, 255, 240});

// A device server played from a script: each step waits until the client
// has sent `after` bytes in all, then sends `send`. Then it hangs up, or
// sends `flood` without pause (if any) and records all the client sends
// until it closes.
class ScriptedServer {
public:
    struct Step {
        std::size_t after;
        std::string send;
    };

    explicit ScriptedServer(std::vector<Step> steps, std::string flood = {}, bool hangUp = false)
    {
        listen_ = testkit::listenOnLoopback(port_);
        thread_ = std::thread([this, steps = std::move(steps), flood = std::move(flood), hangUp] {
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0) return;
            bool open = true;
            for (const auto& step : steps) {
                while (open && size() < step.after) open = readMore(c);
                if (!open) break;
                ::send(c, step.send.data(), step.send.size(), MSG_NOSIGNAL);
            }
            if (!flood.empty())
                while (::send(c, flood.data(), flood.size(), MSG_NOSIGNAL) > 0) {
                }
            while (open && !hangUp) open = readMore(c);
            ::close(c);
        });
    }
    ~ScriptedServer()
    {
        ::shutdown(listen_, SHUT_RDWR); // ends an accept that no client came to
        if (thread_.joinable()) thread_.join();
        ::close(listen_);
    }
    std::string address() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }
    std::string where() const { return "127.0.0.1:" + std::to_string(port_); }
    std::size_t size()
    {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    // Everything the client sent, once it has closed the connection.
    std::string transcript()
    {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    bool readMore(int c)
    {
        char buffer[256];
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string received_;
};

bool open115200(SerialPort& port, const std::string& name)
{
    return port.openPort(name, "115200", "N", 6, false, false, "2", "8"); // 10 s per byte: load cannot break it
}

TEST(Rfc2217Port, NegotiatesSetsTheLineAndCarriesDataWithTelnetTakenOut)
{
    // The server also offers ECHO, which the client declines (IAC DONT ECHO).
    const std::string dontEcho = bytes({255, 254, 1});
    const std::size_t opened = kOffers.size() + dontEcho.size() + kSet115200N82.size();
    ScriptedServer server({
        {kOffers.size(), bytes({255, 251, 1, 255, 253, 0, 255, 251, 0, 255, 251, 3}) + kDoComPort},
        {opened, kSet115200N82Answers},
        // Data with a doubled 0xFF, a NOP and a modem-state notice in it; the
        // last IAC is doubled in the next piece.
        {opened + 4, "%" + bytes({255, 255, 255, 241}) + "ok" + bytes({255, 250, 44, 107, 0x30, 255, 240, 255})},
        {opened + 5, bytes({255}) + "\r"},
    });
    SerialPort port;
    ASSERT_TRUE(open115200(port, server.address())) << port.lastError();
    EXPECT_TRUE(port.appliesLineSettings());
    EXPECT_EQ(port.refusedLineSettings(), "");

    ASSERT_EQ(port.writePort("A\xFFZ", 3), kPortOk);
    char got[8] = {};
    ASSERT_EQ(port.readPort(got, 4), kPortOk);
    EXPECT_EQ(std::string(got, 4), "%\xFFok");
    port.purgePort(); // after a clean exchange: nothing to ask of the server
    ASSERT_EQ(port.writePort("B", 1), kPortOk);
    ASSERT_EQ(port.readPort(got, 2), kPortOk);
    EXPECT_EQ(std::string(got, 2), "\xFF\r");
    EXPECT_EQ(port.readAvailable(got, sizeof got, 50), 0);
    port.purgePort(); // after a wait ran out: PURGE-DATA, both buffers
    port.closePort();

    EXPECT_EQ(server.transcript(), kOffers + dontEcho + kSet115200N82 + "A\xFF\xFFZ" + "B" + kPurgeBoth);
}

TEST(Rfc2217Port, AValueTheServerAnswersOtherwiseIsNamedAsRefused)
{
    // 19200 odd, one stop bit; the server keeps no parity.
    const std::string set = bytes({255, 250, 44, 1, 0x00, 0x00, 0x4B, 0x00, 255, 240, 255, 250, 44, 2, 8, 255, 240,
                                   255, 250, 44, 3, 2, 255, 240, 255, 250, 44, 4, 1, 255, 240});
    const std::string answers = bytes({255, 250, 44, 101, 0x00, 0x00, 0x4B, 0x00, 255, 240, 255, 250, 44, 102, 8, 255,
                                       240, 255, 250, 44, 103, 1, 255, 240, 255, 250, 44, 104, 1, 255, 240});
    ScriptedServer server({{kOffers.size(), kDoComPort}, {kOffers.size() + set.size(), answers}});
    SerialPort port;
    ASSERT_TRUE(port.openPort(server.address(), "19200", "O", kTimeoutIndexScan, false, false, "1", "8"))
        << port.lastError();
    EXPECT_EQ(port.refusedLineSettings(), "parity");
    port.closePort();
    EXPECT_EQ(server.transcript(), kOffers + set);
}

TEST(Rfc2217Port, AServerThatRefusesGarblesOrStallsTheNegotiationIsAClearError)
{
    const std::size_t settings = kOffers.size() + kSet115200N82.size();
    struct Case {
        const char* what;
        std::vector<ScriptedServer::Step> steps;
        bool hangUp;
        std::string error; // "*" stands for the server's HOST:PORT
    } cases[] = {
        {"refused", {{kOffers.size(), bytes({255, 254, 44})}}, false,
         "* refused COM-PORT-OPTION: it takes no line settings (a raw TCP server is tcp://)"},
        {"no telnet command", {{kOffers.size(), bytes({255, 0x10})}}, false,
         "the server's telnet stream is garbled: IAC followed by 0x10, which is no telnet command"},
        {"endless subnegotiation", {{kOffers.size(), bytes({255, 250, 44}) + std::string(100, 'x')}}, false,
         "the server's telnet stream is garbled: a subnegotiation longer than 64 bytes"},
        {"subnegotiation broken off", {{kOffers.size(), bytes({255, 250, 44, 101, 255, 1})}}, false,
         "the server's telnet stream is garbled: a subnegotiation broken off by IAC 0x01 instead of IAC SE"},
        {"short baud answer",
         {{kOffers.size(), kDoComPort}, {settings, bytes({255, 250, 44, 101, 1, 2, 255, 240})}}, false,
         "the server's telnet stream is garbled: the answer to SET-BAUDRATE holds 2 bytes"},
        {"hung up", {{kOffers.size(), ""}}, true, "the connection was closed by the other end"},
        {"silent", {}, false, "no agreement to COM-PORT-OPTION from * within 5 s (is it an RFC 2217 server?)"},
        {"settings unanswered", {{kOffers.size(), kDoComPort}}, false,
         "no answer to the line settings from * within 5 s (is it an RFC 2217 server?)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.steps, {}, c.hangUp);
        std::string want = c.error;
        if (const auto star = want.find('*'); star != std::string::npos) want.replace(star, 1, server.where());
        SerialPort port;
        EXPECT_FALSE(open115200(port, server.address()));
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.lastError(), want);
    }
}

TEST(Rfc2217Port, InterruptEndsTheWaitForTheNegotiation)
{
    ScriptedServer server({});
    SerialPort port;
    std::thread stopper([&] {
        while (server.size() < kOffers.size()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        port.interrupt();
    });
    EXPECT_FALSE(open115200(port, server.address()));
    stopper.join();
    EXPECT_EQ(port.lastError(), "stopped");
    port.clearInterrupt();
}

TEST(Rfc2217Port, AServerSendingOnlyTelnetCommandsGivesNoDataAndDoesNotHoldTheRead)
{
    ScriptedServer server({{kOffers.size(), kDoComPort}, {kOffers.size() + kSet115200N82.size(), kSet115200N82Answers}},
                          bytes({255, 241, 255, 250, 44, 107, 0, 255, 240}));
    SerialPort port;
    ASSERT_TRUE(open115200(port, server.address())) << port.lastError();
    char got[16];
    EXPECT_EQ(port.readAvailable(got, sizeof got, 200), 0);
    port.purgePort(); // bounded as well
    port.closePort();
}

} // namespace
