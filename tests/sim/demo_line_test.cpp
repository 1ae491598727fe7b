// The demo line: paced at the line settings the program set on its port, and
// no request kept, however long it runs.
#include "line_fixture.h"

#include "link/frame.h"
#include "sim/demo_options.h"
#include "sim/port_rate.h"
#include "sim/pty.h"

using namespace tavimo;
using simtest::LineTest;

namespace {

struct LineCase {
    const char* speed;
    const char* parity;
    const char* stop;
    sim::PortRate rate;
};

// The pty does not keep the parity flag: a parity bit is always counted.
const LineCase kLines[] = {
    {"9600", "N", "1", {9600, 11}},   {"19200", "O", "1", {19200, 11}}, {"14400", "E", "2", {14400, 12}},
    {"56000", "O", "2", {56000, 12}}, {"115200", "N", "2", {115200, 12}}, {"38400", "E", "1", {38400, 11}},
};

TEST(PortRate, IsTheSpeedAndCharacterFormatTheProgramSet)
{
    sim::Pty pty;
    ASSERT_TRUE(pty.open());
    link::SerialPort port;
    ASSERT_TRUE(port.openPort(pty.slavePath(), "19200", "O", 2, false, false, "1", "8"));
    for (const LineCase& c : kLines) {
        ASSERT_TRUE(port.configurePort(c.speed, c.parity, "8", c.stop, false, false)) << c.speed;
        auto rate = sim::readPortRate(pty.slaveFd());
        ASSERT_TRUE(rate.has_value()) << c.speed;
        EXPECT_EQ(rate->baud, c.rate.baud) << c.speed << c.parity << c.stop;
        EXPECT_EQ(rate->bitsPerCharacter, c.rate.bitsPerCharacter) << c.speed << c.parity << c.stop;
    }
    port.closePort();
    EXPECT_FALSE(sim::readPortRate(-1).has_value());
}

using DemoLine = LineTest;

// Each exchange takes at least its request and the shortest answer on the
// line at the port's rate; the rate in the options (ten times faster) is not
// the one used.
TEST_F(DemoLine, ExchangesTakeTheirTimeAtThePortsRate)
{
    sim::SimulatorOptions o = sim::demoLineOptions();
    o.baud = 115200;
    o.bitsPerCharacter = 10;
    startLine(o);
    constexpr int kReads = 6;
    const std::size_t request = std::string("%EE#RMD00**\r").size();
    const std::size_t shortestAnswer = link::kAnswerHeaderLength + link::checkCodeLength(0) + 1;
    for (const LineCase& c : kLines) {
        if (c.rate.baud > 19200) continue; // the faster rates show nothing the options' rate would not
        ASSERT_TRUE(port_->configurePort(c.speed, c.parity, "8", c.stop, false, false)) << c.speed;
        const auto atLeast = std::chrono::duration<double>(kReads * (request + shortestAnswer) *
                                                           c.rate.bitsPerCharacter / double(c.rate.baud));
        double v = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kReads; ++i) ASSERT_TRUE(commands_->read(link::cmd::MD, i % 4, v, false)) << c.speed;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took.count(), atLeast.count()) << c.speed << c.parity << c.stop;
    }
}

// One read takes the whole answer, and not before the request and the answer
// have crossed the line.
TEST_F(DemoLine, AnAnswerArrivesWholeWhenItsLastByteHasCrossedTheLine)
{
    startLine(sim::demoLineOptions());
    const std::string request = "%EE#RMD20**\r";
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(port_->writePort(request.data(), static_cast<int>(request.size())), link::kPortOk);
        char buf[512];
        const int n = port_->readAvailable(buf, sizeof buf, 2000);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        ASSERT_GT(n, 0) << i;
        const std::string answer(buf, static_cast<std::size_t>(n));
        EXPECT_EQ(answer.substr(0, 8), "%EE$RMD2") << i;
        EXPECT_EQ(answer.substr(answer.size() - 3), "**\r") << answer;
        EXPECT_GE(took.count(), (request.size() + answer.size()) * 11 / 19200.0) << answer;
    }
}

TEST_F(DemoLine, KeepsNoRequestButCountsThem)
{
    startLine(sim::demoLineOptions());
    double v = 0;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(commands_->read(link::cmd::MD, i % 4, v, false)) << i;
    EXPECT_TRUE(sim_->requestLog().empty());
    EXPECT_TRUE(sim_->requestFrames().empty());
    EXPECT_EQ(sim_->requestCount(), 12u);
}

} // namespace
