// Tavimo: the window program. Start-up in order: the single-instance lock,
// the application object with the C number format, the splash, the help
// file of the configured language, the optional demo line, the main window
// (which loads the configuration), the event loop. SIGTERM, SIGHUP and
// SIGINT close the main window as the user does, without a question or a box
// (one that is open is ended first).
#include "command_line.h"
#include "demo_line.h"
#include "startup.h"
#include "stop_signals.h"
#include "tavimo_application.h"

#include "catalog/catalog.h"
#include "catalog/language.h"
#include "link/frame_trace.h"
#include "ui/gui_operator.h"
#include "ui/help_opener.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/qt_translation.h"
#include "ui/screens/register_screens.h"
#include "ui/splash.h"
#include "ui/tavimo_mark.h"
#include "window/instance_lock.h"
#include "window/session.h"

#include <QLocale>
#include <QMessageBox>
#include <QPointer>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>

using namespace tavimo;

int main(int argc, char** argv)
{
    gui::catchStopSignals();
    // Past a file-size limit a write fails (EFBIG) and is told as a write
    // error, as on a full disk, instead of the program ending.
    std::signal(SIGXFSZ, SIG_IGN);
    // --help, --version and a refused line answer on the terminal: no window.
    const gui::CommandLine command = gui::parseCommandLine(argc, argv);
    switch (command.action) {
    case gui::CommandLine::Action::Help: std::cout << gui::usageText(); return 0;
    case gui::CommandLine::Action::Version: std::cout << gui::versionText(); return 0;
    case gui::CommandLine::Action::Refuse: std::cerr << "Tavimo: " << command.error << "\n\n" << gui::usageText(); return 2;
    case gui::CommandLine::Action::Run: break;
    }
    const bool demo = command.demo;
    const std::filesystem::path configPath = gui::configPath();
    if (configPath.empty()) {
        std::cerr << "Tavimo: no home folder (HOME is not set and the user has none): set HOME or XDG_CONFIG_HOME "
                     "to a folder of your own for the configuration\n";
        return 1;
    }

    window::InstanceLock lock;
    const window::LockResult locked = lock.acquire(window::instanceLockPath(configPath));
    if (locked == window::LockResult::Failed) {
        std::cerr << "Tavimo: " << lock.error() << "\n";
        return 1;
    }

    // Only with the instance lock held: a second instance never turns the
    // first one's trace over. It outlives the session, whose link writes to it.
    std::unique_ptr<link::FrameTrace> trace;
    if (!command.trace.empty() && locked == window::LockResult::Acquired) {
        std::string error;
        trace = link::FrameTrace::start(command.trace, error, [](const std::string& why) {
            std::cerr << "Tavimo: " + why + "; the line goes on\n" << std::flush;
        });
        if (!trace) {
            std::cerr << "Tavimo: --trace: " << error << "\n";
            return 1;
        }
    }

    gui::TavimoApplication app(argc, argv);
    // Qt set the user's locale; every number the program reads or writes
    // uses "." whatever the regional settings.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setApplicationName(ui::qs(shell::kMessageCaption));
    QApplication::setWindowIcon(ui::tavimoIcon());

    if (locked == window::LockResult::HeldByOther) {
        QMessageBox box(QMessageBox::Information, ui::qs(shell::kMessageCaption),
                        gui::secondInstanceMessage(configPath, command.language), QMessageBox::Ok);
        // A signal ends the box as OK does.
        gui::onStopSignal(&box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
        return -1;
    }

    // The splash closes and deletes itself after a second; a program ended
    // sooner (a stop signal at once) deletes it here, as no event loop will.
    QPointer<ui::Tsplash> splash;
    try {
        splash = new ui::Tsplash;
        splash->showNow();

        const shell::Language language = command.language.value_or(gui::configuredLanguage(configPath));
        ui::installQtTranslation(language);
        ui::HelpOpener help(ui::HelpOpener::helpFilePath(QCoreApplication::applicationDirPath(),
                                                         ui::qs(shell::manualFileName(language))));

        gui::DemoLine demoLine;
        if (demo && !demoLine.start())
            QMessageBox::warning(nullptr, ui::qs(shell::kMessageCaption),
                                 QStringLiteral("The demo line could not be started (no pseudo-terminal)."));
        window::SessionOptions options;
        options.configPath = configPath;
        // The demo line leads the list; else a port given on the command line.
        options.firstPort = demo ? demoLine.portPath() : command.port;
        options.language = command.language;
        window::Session session(options);
        session.link.setTrace(trace.get());
        ui::registerScreens();
        ui::GuiOperator op;
        ui::MainWindow main(session, op, help, {!options.firstPort.empty(), command.online});
        app.setFatalHandler([&main] { main.fatalExit(); });
        gui::onStopSignal(&main, [&main] { main.stopBySignal(); });
        main.show();
        app.exec();
        main.closeAfterStop(); // a signal that ended a box, a dialog or an operation
        app.setFatalHandler({});
    } catch (...) {
        gui::TavimoApplication::showUnknownError();
    }
    delete splash;
    return 0;
}
