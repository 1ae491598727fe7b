// Tavimo's command line: what the parser makes of each line, and the real
// binary answering --help, --version and a refused line on the terminal
// without a display (no window system is reachable in these runs, so a
// program that tried to open a window would fail).
#include "command_line.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tavimo;
using gui::CommandLine;

namespace {

// The outcome of one run of the binary; exitCode stays -1 and both outputs stay empty when the run
// timed out or did not end normally.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the binary with no display variables and the xcb platform forced, so any attempt to open a
// window fails instead of showing one.
Run runTavimo(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb"); // a window would need a display
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TAVIMO_BINARY, args);
    Run r;
    // After 15 s the process is killed and waited for, and the empty Run is returned, which no
    // case expects.
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash or a signal counts as -1, so it can match neither 0 nor 2.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Table of argument lists, each with its expected action, demo flag, language and error text.
    // Both "--opt value" and "--opt=value" are read, the language value ignores case ("JA"), and
    // Qt's own options pass with their values. --help or --version decides the action even beside
    // an unknown option, a bare argument is refused, and an IPv6 --port address needs brackets.
    void parserTakesItsOwnAndQtsOptions()
    {
        using A = CommandLine::Action;
        using L = shell::Language;
        struct Case {
            QStringList args;
            A action;
            bool demo;
            std::optional<L> language;
            const char* error;
        };
        const Case cases[] = {
            {{}, A::Run, false, std::nullopt, ""},
            {{"--demo"}, A::Run, true, std::nullopt, ""},
            {{"--language", "en"}, A::Run, false, L::English, ""},
            {{"--language=JA", "--demo"}, A::Run, true, L::Japanese, ""},
            {{"-style", "Fusion", "--language", "en", "-platform", "offscreen"}, A::Run, false, L::English, ""},
            {{"--style=Fusion", "-reverse", "-qwindowgeometry", "800x600"}, A::Run, false, std::nullopt, ""},
            {{"--demo", "--help"}, A::Help, true, std::nullopt, ""},
            {{"-h"}, A::Help, false, std::nullopt, ""},
            {{"--version", "--bogus"}, A::Version, false, std::nullopt, ""},
            {{"-v"}, A::Version, false, std::nullopt, ""},
            {{"--bogus"}, A::Refuse, false, std::nullopt, "unknown option '--bogus'"},
            {{"--language", "fr"}, A::Refuse, false, std::nullopt, "unknown language 'fr' (use en or ja)"},
            {{"--language"}, A::Refuse, false, std::nullopt, "--language needs a value: en or ja"},
            {{"-style"}, A::Refuse, false, std::nullopt, "-style needs a value"},
            {{"settings.TSD"}, A::Refuse, false, std::nullopt, "unexpected argument 'settings.TSD'"},
            {{"-reverse=1"}, A::Refuse, false, std::nullopt, "unknown option '-reverse=1'"},
            {{"--port", "tcp://[::1]:4001"}, A::Run, false, std::nullopt, ""},
            {{"--port", "tcp://::1:4001"}, A::Refuse, false, std::nullopt,
             "--port tcp://::1:4001: \"::1:4001\" is ambiguous: write an IPv6 address in brackets, as in [::1]:4001"},
            {{"--port=tcp://plc:"}, A::Refuse, false, std::nullopt,
             "--port tcp://plc:: no port after the colon (a number from 1 to 65535)"},
            {{"--port", "rfc2217://plc:2217"}, A::Run, false, std::nullopt, ""},
            {{"--port", "rfc2217://plc"}, A::Refuse, false, std::nullopt,
             "--port rfc2217://plc: no port: expected HOST:PORT"},
        };
        for (const Case& c : cases) {
            std::vector<std::string> args;
            for (const QString& a : c.args) args.push_back(a.toStdString());
            const CommandLine got = gui::parseCommandLine(args);
            const QByteArray line = c.args.join(' ').toUtf8();
            QVERIFY2(got.action == c.action, line.constData());
            // demo and language are compared only for Run; the error text is compared for every
            // case, and it must be empty unless the line was refused.
            if (c.action == A::Run) {
                QVERIFY2(got.demo == c.demo, line.constData());
                QVERIFY2(got.language == c.language, line.constData());
            }
            QCOMPARE(QString::fromStdString(got.error), QString::fromUtf8(c.error));
        }
    }

    // Compares the real binary's stdout and stderr with the parser's usage text byte for byte.
    // Help and version exit 0 with nothing on stderr, while a refused line exits 2 with "Tavimo:
    // ", the reason, a blank line and the usage on stderr.
    void theProgramAnswersOnTheTerminalWithoutAWindow()
    {
        const QByteArray usage = QByteArray::fromStdString(gui::usageText());
        struct Case {
            QStringList args;
            int exitCode;
            QByteArray out;
            QByteArray err;
        };
        const Case cases[] = {
            {{"--help"}, 0, usage, ""},
            {{"-h", "--demo"}, 0, usage, ""},
            {{"--version"}, 0, "Tavimo " TAVIMO_VERSION_TEXT "\n", ""},
            {{"--bogus"}, 2, "", "Tavimo: unknown option '--bogus'\n\n" + usage},
            {{"--language", "de"}, 2, "", "Tavimo: unknown language 'de' (use en or ja)\n\n" + usage},
            {{"file.TSD"}, 2, "", "Tavimo: unexpected argument 'file.TSD'\n\n" + usage},
        };
        for (const Case& c : cases) {
            const Run r = runTavimo(c.args);
            const QByteArray line = c.args.join(' ').toUtf8();
            QVERIFY2(r.exitCode == c.exitCode, line.constData());
            QCOMPARE(r.out, c.out);
            QCOMPARE(r.err, c.err);
        }
        // Checked apart from the comparisons, so an empty usage text could not pass them all.
        QVERIFY(usage.startsWith("Usage: Tavimo [options]\n"));
        QVERIFY(usage.contains("--language en|ja"));
        QVERIFY(usage.contains("--trace FILE"));
    }

    // The trace file is taken as a separate argument or after "=", with spaces kept; a missing or
    // empty name gives the same error.
    void parserTakesTheTraceFile()
    {
        struct Case {
            std::vector<std::string> args;
            const char* trace;
            const char* error;
        };
        const Case cases[] = {
            {{"--trace", "line.trace", "--demo"}, "line.trace", ""},
            {{"--trace=/tmp/a b.trace"}, "/tmp/a b.trace", ""},
            {{"--trace"}, "", "--trace needs a file name"},
            {{"--trace="}, "", "--trace needs a file name"},
        };
        for (const Case& c : cases) {
            const CommandLine got = gui::parseCommandLine(c.args);
            QCOMPARE(QString::fromStdString(got.trace), QString::fromUtf8(c.trace));
            QCOMPARE(QString::fromStdString(got.error), QString::fromUtf8(c.error));
        }
    }

    // Tavimo --demo --online --trace FILE: the scan's frames and the polling
    // worker's are in FILE while the window runs (the signal waits for the
    // polling, once going online is over), and the program ends normally.
    void theWindowProgramTracesItsLine()
    {
        // The temporary folder is the configuration home, so the run reads and writes no real user
        // settings; offscreen lets the window open without a display.
        QTemporaryDir home;
        const QString file = home.filePath("window.trace");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess tavimo;
        tavimo.setProcessEnvironment(env);
        tavimo.start(TAVIMO_BINARY, {"--demo", "--online", "--trace", file});
        QVERIFY(tavimo.waitForStarted());
        // Reopens and rereads the file on every poll, since the program keeps appending to it
        // while it runs.
        const auto traced = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains(" recv 1 %EE$RMD");
        };
        QTRY_VERIFY_WITH_TIMEOUT(traced(), 30000);
        ::kill(static_cast<pid_t>(tavimo.processId()), SIGTERM);
        // Sent SIGTERM, the program must end by itself within 20 s with exit code 0; kill only
        // keeps a hung process from outliving the test.
        const bool ended = tavimo.waitForFinished(20000);
        if (!ended) tavimo.kill();
        QVERIFY(ended);
        QCOMPARE(tavimo.exitCode(), 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.contains(" recv 1 %EE$RPC"));
        const QList<QByteArray> lines = bytes.split('\n');
        QVERIFY(lines.first().startsWith("# Tavimo frame trace"));
        int sent = 0;
        // A sent frame is a line of at least four space-separated fields whose second field is
        // "send"; its fourth field must start with "%EE#" and end with the literal characters
        // "**\x0D".
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 4 || fields[1] != "send") continue;
            ++sent;
            QVERIFY2(fields[3].startsWith("%EE#") && fields[3].endsWith("**\\x0D"), line.constData());
        }
        QVERIFY(sent > 0);
    }

    // A file in the way that is not a trace: named, exit status 1 before any
    // window, and the file left as it was.
    void aTraceThatCannotBeStartedEndsTheProgram()
    {
        // An existing file with ordinary text is given as the trace. With no display, a program
        // that went on to open a window would fail in another way, so exit 1 with this exact
        // message shows it stopped first. The file must keep its text, and no file with ".1"
        // appended may appear beside it.
        QTemporaryDir home;
        const QString file = home.filePath("notes.txt");
        QFile notes(file);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("my notes\n");
        notes.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb"); // a window would need a display
        QProcess tavimo;
        tavimo.setProcessEnvironment(env);
        tavimo.start(TAVIMO_BINARY, {"--trace", file});
        const bool ended = tavimo.waitForFinished(20000);
        if (!ended) tavimo.kill();
        QVERIFY(ended);
        QCOMPARE(tavimo.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(tavimo.readAllStandardError()),
                 "Tavimo: --trace: " + file + ": not a frame trace; it is left as it is\n");
        QVERIFY(notes.open(QIODevice::ReadOnly));
        QCOMPARE(notes.readAll(), QByteArray("my notes\n"));
        QVERIFY(!QFile::exists(file + ".1"));
    }
};

// The test process itself creates no GUI application; every window runs in the child processes.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
