/*
 * Turns the window program's arguments into a CommandLine before Qt sees them. parseCommandLine
 * reads the list once, left to right. It fills fields for the program's own options and skips Qt's
 * options, with their values, once their names are found in two fixed lists. The first problem
 * returns at once through refuse.
 */
#include "command_line.h"

#include "link/port_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#ifndef TAVIMO_VERSION_TEXT
#define TAVIMO_VERSION_TEXT "unknown"
#endif

namespace tavimo::gui {

namespace {

// Qt's own options (application object, platform plugins): those that take
// a value and those that do not. Qt accepts them with one dash or two.
constexpr std::array<std::string_view, 19> kQtValueOptions{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "display",  "geometry",           "style",         "stylesheet", "session", "name", "title", "visual",
    "ncols",    "cmap",               "im",            "inputstyle"};
// Flags match only without '=': -reverse passes, while -reverse=1 is an unknown option.
constexpr std::array<std::string_view, 6> kQtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The value is a copy, so it is lower-cased in place and 'JA' gives Japanese. Any other value, the
// empty one included, gives nullopt.
std::optional<shell::Language> languageNamed(std::string value)
{
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    if (value == "ja") return shell::Language::Japanese;
    if (value == "en") return shell::Language::English;
    return std::nullopt;
}

// Only action and error are set; the other fields keep their defaults.
CommandLine refuse(std::string why)
{
    CommandLine c;
    c.action = CommandLine::Action::Refuse;
    c.error = std::move(why);
    return c;
}

} // namespace

// Help or version returns at the first one met, so '--bogus --help' is refused while '--help
// --bogus' shows help. A repeated --port, --trace or --language keeps the last value.
CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            c.action = CommandLine::Action::Help;
            return c;
        }
        if (arg == "-v" || arg == "--version") {
            c.action = CommandLine::Action::Version;
            return c;
        }
        if (arg == "--demo") {
            c.demo = true;
            continue;
        }
        if (arg == "--online") {
            c.online = true;
            continue;
        }
        if (arg == "--port" || arg.rfind("--port=", 0) == 0) {
            // Longer than the bare name means '--port=...', so '--port=X' gives X and '--port='
            // gives an empty value. A bare --port takes the next argument.
            if (arg.size() > std::string_view("--port").size()) c.port = arg.substr(std::string_view("--port=").size());
            else if (i + 1 < args.size()) c.port = args[++i];
            if (c.port.empty()) return refuse("--port needs a device path, tcp://HOST:PORT or rfc2217://HOST:PORT");
            // An empty reason means the name is accepted.
            if (const std::string why = link::portNameProblem(c.port); !why.empty()) return refuse("--port " + why);
            continue;
        }
        if (arg == "--trace" || arg.rfind("--trace=", 0) == 0) {
            if (arg.size() > std::string_view("--trace").size()) c.trace = arg.substr(std::string_view("--trace=").size());
            else if (i + 1 < args.size()) c.trace = args[++i];
            if (c.trace.empty()) return refuse("--trace needs a file name");
            continue;
        }
        if (arg == "--language" || arg.rfind("--language=", 0) == 0) {
            std::string value;
            if (arg.size() > std::string_view("--language").size()) {
                value = arg.substr(std::string_view("--language=").size());
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                // A bare --language at the end is refused here. '--language=' goes on with an
                // empty value and is refused below as unknown.
                return refuse("--language needs a value: en or ja");
            }
            c.language = languageNamed(value);
            if (!c.language) return refuse("unknown language '" + value + "' (use en or ja)");
            continue;
        }
        // '-' alone and any word without a dash are refused.
        if (arg.size() < 2 || arg[0] != '-') return refuse("unexpected argument '" + arg + "'");
        // Qt's options: -name, --name, -name=value, --name value.
        std::string_view name(arg);
        // '-style' and '--style' both give 'style'; '--' alone leaves an empty name, which ends as
        // unknown.
        name.remove_prefix(name.rfind("--", 0) == 0 ? 2 : 1);
        const std::size_t eq = name.find('=');
        const std::string_view bare = name.substr(0, eq);
        if (listed(kQtValueOptions, bare)) {
            // ++i runs only without '=', so '-style Fusion' also skips Fusion, '-style=Fusion'
            // skips nothing, and a trailing '-style' is refused.
            if (eq == std::string_view::npos && ++i >= args.size()) return refuse(arg + " needs a value");
            continue;
        }
        if (eq == std::string_view::npos && listed(kQtFlags, bare)) continue;
        return refuse("unknown option '" + arg + "'");
    }
    if (c.online && c.port.empty() && !c.demo) return refuse("--online needs --port DEVICE (or --demo)");
    return c;
}

CommandLine parseCommandLine(int argc, char** argv)
{
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name. A null entry becomes empty, which the parser
    // refuses.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parseCommandLine(args);
}

std::string usageText()
{
    return "Usage: Tavimo [options]\n"
           "Configures and monitors eddy-current displacement-sensor controllers on one RS-232C line.\n"
           "\n"
           "Options:\n"
           "  --demo             try the program on a simulated line with controllers 0 to 3\n"
           "  --port DEVICE      put DEVICE (a path, tcp://HOST:PORT or rfc2217://HOST:PORT)\n"
           "                     first in the port list and use it for this run\n"
           "  --online           go online at start (with --port or --demo)\n"
           "  --language en|ja   the interface language for this run only (View > Language\n"
           "                     keeps a choice for every start)\n"
           "  --trace FILE       write every frame sent and received to FILE, for a fault\n"
           "                     report (past 10 MB it becomes FILE.1 and a new FILE begins)\n"
           "  -h, --help         show this text and end\n"
           "  -v, --version      show the version and end\n"
           "\n"
           "Qt's own options (-style NAME, -platform NAME, -reverse, ...) are accepted too.\n"
           "The command-line tool for scripts is tavimo-cli.\n";
}

std::string versionText() { return std::string("Tavimo ") + TAVIMO_VERSION_TEXT + "\n"; }

} // namespace tavimo::gui
