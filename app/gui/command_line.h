// The window program's command line, read before any window exists:
// --demo, --port DEVICE, --online, --language en|ja, --trace FILE, --help, --version, and Qt's own options, which
// pass through to the application object. Anything else is refused with
// the usage text, so a mistyped option never starts the program silently.
#pragma once

#include "catalog/language.h"

#include <optional>
#include <string>
#include <vector>

namespace tavimo::gui {

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    bool demo = false;
    // --port: put first in the port list and used for this run.
    std::string port;
    // --online: go online once the window shows.
    bool online = false;
    // --language: the interface language of this run only.
    std::optional<shell::Language> language;
    // --trace: every frame of the line written to this file.
    std::string trace;
    // Why the line was refused (Action::Refuse).
    std::string error;
};

// `args` without the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);
CommandLine parseCommandLine(int argc, char** argv);

// The texts printed on the terminal.
std::string usageText();
std::string versionText();

} // namespace tavimo::gui
