// tavimo-cli: configure and watch the controllers from a terminal or a script.
#include "cli/cli_context.h"
#include "cli/stop_signals.h"
#include "cli/subcommands.h"

#include "link/line_settings.h"
#include "link/port_kind.h"

#include <clocale>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // With the "C" locale, numbers are formatted and parsed with '.' whatever the user's
    // environment says.
    std::setlocale(LC_ALL, "C");
    using namespace tavimo::cli;
    blockStopSignals(); // before any thread starts: they all inherit the mask
    // Past a file-size limit a write fails (EFBIG) and its writer loses and
    // counts the line, as on a full disk, instead of the tool ending.
    std::signal(SIGXFSZ, SIG_IGN);
    // The adders below capture this context by reference, so it must live until the action has
    // returned.
    CliContext ctx;
    CLI::App app{"Tavimo command-line tool for eddy-current displacement-sensor controllers"};
    // Exactly one subcommand must be given, and its callback sets ctx.action.
    app.require_subcommand(1);
    auto& o = ctx.options;
    // The validator rejects the name when portNameProblem returns a non-empty text.
    app.add_option("--port", o.port,
                   "Serial port device, e.g. /dev/ttyUSB0, or a serial device server: tcp://HOST:PORT (raw bytes) "
                   "or rfc2217://HOST:PORT (takes the line settings)")
        ->check(CLI::Validator([](std::string& name) { return tavimo::link::portNameProblem(name); }, "PORT"));
    // Line options outside their lists are usage errors: nothing is sent.
    const std::vector<std::string> speeds(tavimo::link::kAcceptedSpeeds.begin(), tavimo::link::kAcceptedSpeeds.end());
    // CLI::IsMember compares strings, so the accepted speeds are copied into strings first.
    app.add_option("--speed", o.speed, "Baud rate: 9600, 14400, 19200, 38400, 56000, 57600 or 115200")
        ->check(CLI::IsMember(speeds));
    app.add_option("--parity", o.parity, "Parity N, E or O")->check(CLI::IsMember({"N", "E", "O"}));
    app.add_option("--stop", o.stop, "Stop bits 1 or 2")->check(CLI::IsMember({"1", "2"}));
    app.add_option("--timeout-index", o.timeoutIndex,
                   "Answer timeout row 0 to 8 (0: 0.5 s, 1: 1 s, 2: 2 s, 3: 3 s, 4: 4 s, 5: 5 s, 6: 10 s, "
                   "7: 20 s, 8: 0.1 s)")
        ->check(CLI::Range(0, 8));
    // --bcc has no check: any integer is accepted, and the help text says what each value does.
    app.add_option("--bcc", o.bcc,
                   "Check-code mode: 0 sends \"**\" and checks nothing (default), 1 sends and checks the XOR "
                   "code, any other number sends none");
    app.add_flag("--demo", o.demo, "Use a simulated line with controllers 0 to 3");
    app.add_option("--trace", o.trace,
                   "Write every frame sent and received to FILE, for a fault report (past 10 MB it becomes "
                   "FILE.1 and a new FILE begins)")
        ->type_name("FILE");

    addLinkCommands(app, ctx);
    addBatchCommands(app, ctx);
    addOperationCommands(app, ctx);
    addWatchCommands(app, ctx);
    addServeCommands(app, ctx);
    addCalibrationCommands(app, ctx);
    addSettingsCommands(app, ctx);
    addWaveCommands(app, ctx);
    addBufferCommands(app, ctx);
    addSpcCommands(app, ctx);
    addGaugeCommands(app, ctx);

    try {
        // Parsing runs the chosen subcommand's callback, which stores the action to run later.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Parse errors print through CLI11 but end with kExitUsage rather than CLI11's own code.
        // Help requests keep app.exit's status.
        app.exit(e);
        return kExitUsage;
    }
    // A subcommand that set no action is treated as a usage error.
    if (!ctx.action) return kExitUsage;
    if (!ctx.startTrace()) return kExitFailed;
    // Signals are watched only while the action runs, and the watch ends when it goes out of
    // scope.
    const StopSignalWatch signals(ctx);
    try {
        return ctx.action();
    } catch (const std::exception& e) {
        std::cerr << "tavimo-cli: " << e.what() << "\n";
        return kExitFailed;
    }
}
