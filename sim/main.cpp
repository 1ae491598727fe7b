// tavimo-sim: the controller simulator on its own. Prints the pty path on its
// first line (and with --tcp the network address on the second), then serves
// the line until SIGINT or SIGTERM.
#include "sim/port_link.h"
#include "sim/simulator.h"
#include "sim/tcp_bridge.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <pthread.h>

namespace {

// Exit status for a command line that CLI11 rejects or a --fault text that does not parse; other
// failures exit with 1.
constexpr int kUsageError = 2;

std::string printable(const std::string& frame)
{
    std::string out;
    for (char c : frame) {
        if (c == '\r') out += "<CR>";
        else if (c < 0x20 || c > 0x7E) out += '?';
        else out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Tavimo controller simulator: controllers on a pseudo-terminal"};
    std::vector<int> ids{0, 1, 2, 3};
    int bcc = 0;
    int baud = 19200;
    // With --pace the default 11 bits at 19200 baud give one character 11/19200 s, about 573 us.
    int bits = 11;
    bool pace = false;
    int resetDelay = 0;
    bool log = false;
    std::vector<std::string> faultTexts;
    // -1 leaves the TCP bridge off; 0 lets the system pick the port.
    int tcpPort = -1;
    std::string linkPath;
    std::string valuesPath;
    app.add_option("--ids", ids, "controller IDs on the line, e.g. 0,2,5")
        ->delimiter(',')
        ->check(CLI::Range(0, 7));
    app.add_option("--bcc", bcc, "check-code mode: 0 \"**\", 1 XOR, other none");
    app.add_option("--baud", baud, "line speed used for pacing")->check(CLI::Range(1, 10000000));
    app.add_option("--bits", bits, "bits per character on the line (default 11)")->check(CLI::Range(7, 12));
    app.add_flag("--pace", pace, "deliver bytes at the line's real rate");
    app.add_option("--reset-delay", resetDelay, "ms before INT and WIT are answered")->check(CLI::NonNegativeNumber);
    app.add_flag("--log", log, "print every request received");
    app.add_option("--fault", faultTexts,
                   "KIND[:id=N][:cmd=XX][:count=N][:ms=N]; kinds: " + tavimo::sim::faultKindNames())
        ->take_all();
    app.add_option("--tcp", tcpPort, "also serve the line on 127.0.0.1:PORT as a serial device server (0: a free port)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--link", linkPath, "make PATH a symbolic link to the pty, removed at exit");
    app.add_option("--log-values", valuesPath,
                   "append each measured-value answer to FILE: Unix ms, controller ID, the answer as sent");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error; help returns 0 and ends cleanly, any parse error
        // exits with kUsageError.
        return app.exit(e) == 0 ? 0 : kUsageError;
    }

    std::vector<tavimo::sim::Fault> faults;
    // Every --fault text is checked before the pty is opened, so one bad text ends the program
    // with nothing started.
    for (const std::string& t : faultTexts) {
        std::string error;
        auto f = tavimo::sim::parseFault(t, &error);
        if (!f) {
            std::cerr << "tavimo-sim: --fault " << t << ": " << error << "\n";
            return kUsageError;
        }
        faults.push_back(*f);
    }

    tavimo::sim::SimulatorOptions options;
    options.ids = ids;
    options.checkCodeMode = bcc;
    options.baud = baud;
    options.bitsPerCharacter = bits;
    options.pace = pace;
    options.resetAnswerDelayMs = resetDelay;
    options.requestLogCapacity = 0; // nothing reads it, and the line may serve for days
    // Declared before the simulator, so it is closed after the line stopped.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> values(nullptr, &std::fclose);
    tavimo::sim::Simulator sim(options);
    if (!valuesPath.empty()) {
        // Opened for appending, so lines from earlier runs are kept.
        values.reset(std::fopen(valuesPath.c_str(), "a"));
        if (!values) {
            std::cerr << "tavimo-sim: --log-values " << valuesPath << ": cannot open\n";
            return 1;
        }
        // One whole line per answer, flushed at once, so a reader sees each
        // value before the program can have shown it.
        sim.setAnswerListener([file = values.get()](int id, const std::string& mnemonic, const std::string& answer) {
            // Called on the line thread for every answer built; only MD answers are written.
            if (mnemonic != "MD") return;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
            // E.g. "12345 2 <answer>", with CR shown as <CR>, so each answer stays on its own
            // line.
            std::fprintf(file, "%lld %d %s\n", static_cast<long long>(ms), id, printable(answer).c_str());
            std::fflush(file);
        });
    }
    for (const auto& f : faults) sim.addFault(f);
    if (log) sim.setRequestListener([](const std::string& frame) {
        std::printf("%s\n", printable(frame).c_str());
        std::fflush(stdout);
    });

    // Block the stop signals before the line thread starts, so that only
    // sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // start fails when the pty or its eventfd cannot be opened; on success the line thread already
    // runs, with the stop signals blocked.
    if (!sim.start()) {
        std::cerr << "tavimo-sim: cannot open a pseudo-terminal\n";
        return 1;
    }
    tavimo::sim::PortLink link;
    tavimo::sim::TcpBridge bridge;
    std::string error;
    // The link and the bridge need the pty path, so they come after start; an early return still
    // runs the destructors, which remove the link and stop the simulator.
    if (!linkPath.empty() && !link.create(sim.portPath(), linkPath, error)) {
        std::cerr << "tavimo-sim: --link " << error << "\n";
        return 1;
    }
    if (tcpPort >= 0 && !bridge.start(sim.portPath(), tcpPort, error)) {
        std::cerr << "tavimo-sim: --tcp " << error << "\n";
        return 1;
    }
    // The path is printed only once the link and bridge exist, so a reader of the first line can
    // open either at once.
    std::printf("%s\n", sim.portPath().c_str());
    if (tcpPort >= 0) std::printf("%s\n", bridge.address().c_str());
    std::fflush(stdout);

    int sig = 0;
    // Waits until SIGINT or SIGTERM is pending; the bridge stops before the simulator closes the
    // pty it relays.
    sigwait(&stopSignals, &sig);
    bridge.stop();
    link.remove();
    sim.stop();
    return 0;
}
