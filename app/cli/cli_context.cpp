/*
 * Builds and owns the line a subcommand talks on. The constructor wires a TerminalReporter, a
 * link::Link over the owned serial port, and a CommandSet over that link. openLine picks the port
 * name and opens it with the global line options; with --demo, that name is the pseudo-terminal of
 * an in-process simulator. startTrace hooks an optional frame trace into the link. output()
 * creates the stdout writer on first use, after the options were read. The destructor closes the
 * port before stopping the simulator.
 */
#include "cli/cli_context.h"

#include "cli/command_output.h"
#include "cli/terminal_reporter.h"
#include "sim/demo_options.h"

#include <iostream>

namespace tavimo::cli {

// Members are initialised in declaration order: reporter_, then link_ (given port_ and the
// reporter), then commands_ over link_.
CliContext::CliContext()
    : reporter_(std::make_unique<TerminalReporter>()),
      link_(std::make_unique<link::Link>(port_, reporter_.get())),
      commands_(std::make_unique<link::CommandSet>(*link_))
{
}

CliContext::~CliContext()
{
    port_.closePort();
    if (demo_) demo_->stop();
}

bool CliContext::startDemo()
{
    // The simulator is started once; later calls reuse it.
    if (demo_) return true;
    sim::SimulatorOptions o = sim::demoLineOptions();
    // The simulator gets the same --bcc mode that openLine sets on the link.
    o.checkCodeMode = options.bcc;
    demo_ = std::make_unique<sim::Simulator>(o);
    if (!demo_->start()) {
        std::cerr << "tavimo-cli: the demo line could not be started (no pseudo-terminal)\n";
        // On failure the simulator is dropped, so portName falls back to --port, which may be
        // empty.
        demo_.reset();
        return false;
    }
    return true;
}

bool CliContext::startTrace()
{
    // Without --trace there is nothing to start, which counts as success.
    if (options.trace.empty()) return true;
    std::string error;
    // The callback reports a trace problem without stopping the line.
    trace_ = link::FrameTrace::start(options.trace, error, [](const std::string& why) {
        std::cerr << "tavimo-cli: " + why + "; the line goes on\n" << std::flush;
    });
    if (!trace_) {
        std::cerr << "tavimo-cli: --trace: " << error << "\n";
        return false;
    }
    link_->setTrace(trace_.get());
    return true;
}

std::string CliContext::portName()
{
    if (options.demo && startDemo()) return demo_->portPath();
    return options.port;
}

bool CliContext::openLine()
{
    link_->setCheckCodeMode(options.bcc);
    std::string name = portName();
    if (name.empty()) {
        std::cerr << "tavimo-cli: no port given (use --port DEVICE or --demo)\n";
        return false;
    }
    // The opening parameters are the global options and 8 data bits.
    if (!port_.openPort(name, options.speed, options.parity, options.timeoutIndex, false, false, options.stop, "8")) {
        std::cerr << messageText(CliMessage::PortNotOpened) << "\n" << portFailureText(name) << "\n";
        return false;
    }
    // A setting the driver refused is only a warning; the line still counts as open.
    if (const std::string refused = port_.refusedLineSettings(); !refused.empty())
        std::cerr << "tavimo-cli: " << name << ": the driver refused this setting, the line goes on without it: "
                  << refused << "\n";
    return true;
}

CommandOutput& CliContext::output()
{
    if (!output_) output_ = makeCommandOutput(options.json, std::cout);
    return *output_;
}

std::string CliContext::portFailureText(const std::string& name) const
{
    const std::string why = port_.lastError();
    return "(" + name + (why.empty() ? "" : ": " + why) + ")";
}

std::string CliContext::failureText() const
{
    const link::LinkStatus s = link::Link::lastStatus();
    const std::string why = port_.lastError();
    const bool portFailed = s == link::LinkStatus::ReadError || s == link::LinkStatus::WriteError;
    // The port's own reason is appended only for read and write errors: a ReadError with a port
    // reason "x" gives the status text followed by ": x".
    return statusText(s) + (portFailed && !why.empty() ? ": " + why : "");
}

} // namespace tavimo::cli
