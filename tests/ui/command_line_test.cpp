// Tavimo's command line: what the parser makes of each line, and the real
// binary answering --help, --version and a refused line on the terminal
// without a display (no window system is reachable in these runs, so a
// program that tried to open a window would fail).
#include "command_line.h"

#include <QProcess>
#include <QTest>

using namespace tavimo;
using gui::CommandLine;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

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
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
            if (c.action == A::Run) {
                QVERIFY2(got.demo == c.demo, line.constData());
                QVERIFY2(got.language == c.language, line.constData());
            }
            QCOMPARE(QString::fromStdString(got.error), QString::fromUtf8(c.error));
        }
    }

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
        QVERIFY(usage.startsWith("Usage: Tavimo [options]\n"));
        QVERIFY(usage.contains("--language en|ja"));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
