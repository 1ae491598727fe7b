// What every tavimo-cli subcommand shares: the global line options, the open
// line (a real port, or the in-process simulator with --demo) and the exit
// status conventions.
#pragma once

#include "link/commands.h"
#include "link/serial_port.h"
#include "link/transaction.h"

#include <functional>
#include <memory>
#include <string>

namespace tavimo::sim {
class Simulator;
}

namespace tavimo::cli {

class TerminalReporter;
class CommandOutput;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliOptions {
    std::string port;
    std::string speed = "19200";
    std::string parity = "O";
    std::string stop = "1";
    int timeoutIndex = 2;
    int bcc = 0;
    bool demo = false;
    bool json = false; // --json of the subcommand: JSON lines instead of text
    std::string trace; // --trace FILE: every frame of the line written to FILE
};

class CliContext {
public:
    CliContext();
    ~CliContext();

    CliOptions options;
    // The subcommand that was chosen; returns the exit status.
    std::function<int()> action;

    // The demo simulator's pty (started on first use), or the --port name.
    std::string portName();
    // Opens the line; prints why on failure.
    bool openLine();
    // Starts the frame trace of --trace, if given; prints why on failure.
    bool startTrace();
    link::CommandSet& commands() { return *commands_; }
    link::Link& link() { return *link_; }
    link::SerialPort& port() { return port_; }

    // "(NAME: why the port failed)", or "(NAME)" when the port gave no reason.
    std::string portFailureText(const std::string& name) const;
    // The failure message of the last command that went wrong.
    std::string failureText() const;
    // The link layer's messages and its request to end the program.
    TerminalReporter& reporter() { return *reporter_; }
    // Where the command's results go on stdout: text, or JSON with --json
    // (chosen on first use, after the options were read).
    CommandOutput& output();

private:
    bool startDemo();
    // First, so that it outlives everything that talks on the line.
    std::unique_ptr<link::FrameTrace> trace_;
    std::unique_ptr<sim::Simulator> demo_;
    link::SerialPort port_;
    std::unique_ptr<TerminalReporter> reporter_;
    std::unique_ptr<link::Link> link_;
    std::unique_ptr<link::CommandSet> commands_;
    std::unique_ptr<CommandOutput> output_;
};

} // namespace tavimo::cli
