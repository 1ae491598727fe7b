// The real Tavimo binary as a user drives it: under Xvfb, with xdotool for
// the mouse and keys. Start with the demo line, go online (the measured
// values open; switch to the waveform screen and back), batch receive,
// save a settings file, exit; then check the file and the configuration.
// SIGTERM with a box open ends the program through the normal close, also
// when the configuration cannot be saved.
// Where the buttons are is taken from the same window built here offscreen
// (same style, same fonts, same size); without a window manager the real
// window sits at the screen's origin. Skipped when Xvfb or xdotool is missing.
#include "main_window_fixture.h"

#include "files/app_config.h"
#include "files/settings_file.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTest>

#include <csignal>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace tavimo;

namespace {

const char* kEnglishConfig =
    "[ENVIRONMENT]\r\nLANGUAGE=1\r\n[CONTROLLER1-0]\r\nHI_TH_LEVEL=0.33\r\n";

bool run(const QString& program, const QStringList& args, const QProcessEnvironment& env, QString* out = nullptr,
         int timeoutMs = 15000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TavimoE2ETest : public QObject {
    Q_OBJECT

    QProcess xvfb;
    QString display;
    QString xdotool;

    QProcessEnvironment xEnv() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }
    bool x(const QStringList& args, QString* out = nullptr) { return run(xdotool, args, xEnv(), out); }
    void click(QPoint at) { x({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}); }
    // How many windows of the process are visible: the main window, its
    // screens, and any splash, menu, dialog or progress window on top.
    int visibleWindows(const QProcess& p)
    {
        // An ended process has no id, and a search by pid 0 finds the root.
        if (p.state() != QProcess::Running) return 0;
        QString found;
        if (!x({"search", "--all", "--onlyvisible", "--pid", QString::number(p.processId()), "--name", ".*"}, &found))
            return 0;
        return static_cast<int>(found.split('\n', Qt::SkipEmptyParts).size());
    }
    // The process's visible windows by name and size, for a failure's message.
    QString describeWindows(const QProcess& p)
    {
        QString found;
        x({"search", "--all", "--onlyvisible", "--pid", QString::number(p.processId()), "--name", ".*"}, &found);
        QStringList lines;
        for (const QString& id : found.split('\n', Qt::SkipEmptyParts)) {
            QString name;
            QString geometry;
            x({"getwindowname", id}, &name);
            x({"getwindowgeometry", id}, &geometry);
            lines << id + " \"" + name.trimmed() + "\" " + geometry.simplified();
        }
        return QStringLiteral("running: %1; windows: %2")
            .arg(p.state() == QProcess::Running ? "yes" : "no", lines.join("; "));
    }
    // Waits until the process shows `expected` windows in two reads in a row
    // (a window being torn down can be counted once more, or a search can
    // fail while it goes). Returns the last count read, for the message.
    int settleWindows(const QProcess& p, int expected, int timeoutMs, int readsInARow = 2)
    {
        int last = -1;
        int agreeing = 0;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                last = visibleWindows(p);
                agreeing = last == expected ? agreeing + 1 : 0;
                return agreeing >= readsInARow;
            },
            timeoutMs));
        return last;
    }
    // Starts the program and waits for its first window. An X server under
    // heavy load now and then refuses a connection; the program then ends at
    // once with xcb's "could not connect to display" and is started again.
    bool startShown(QProcess& p, const QString& program, const QStringList& args)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            p.start(program, args);
            if (!p.waitForStarted()) return false;
            if (waitUntil([&] { return p.state() != QProcess::Running || visibleWindows(p) > 0; }, 20000) &&
                p.state() == QProcess::Running)
                return true;
            if (p.state() == QProcess::Running) return false;
            const QByteArray err = p.readAllStandardError();
            if (!err.contains("could not connect to display")) {
                qWarning("%s", err.constData());
                return false;
            }
        }
        return false;
    }
    // Waits for a condition on the X server; unlike QTRY_VERIFY it reads the
    // condition only until it holds, so a state that flickers on its way
    // cannot fail the wait after it was met.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString server = QStandardPaths::findExecutable("Xvfb");
        xdotool = QStandardPaths::findExecutable("xdotool");
        if (server.isEmpty() || xdotool.isEmpty()) QSKIP("needs Xvfb and xdotool");
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        // Xvfb picks a free display itself and writes its number on stdout
        // once it accepts connections.
        xvfb.start(server, {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
        QVERIFY(xvfb.waitForStarted());
        QByteArray number;
        QTRY_VERIFY_WITH_TIMEOUT((number += xvfb.readAllStandardOutput()).contains('\n'), 15000);
        display = QStringLiteral(":%1").arg(number.trimmed().toInt());
    }

    void cleanupTestCase()
    {
        if (xvfb.state() == QProcess::NotRunning) return;
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }

    void demoOnlineReceiveSaveExit()
    {
        // Where the controls are: the same window, built here.
        QPoint online, receive, waveform, measured;
        {
            testkit::MainWindowFixture layout;
            layout.writeConfig(kEnglishConfig);
            layout.open();
            auto centre = [&](const char* name) {
                auto* b = layout.window->findChild<QAbstractButton*>(name);
                return b->mapTo(layout.window.get(), b->rect().center());
            };
            online = centre("OnlineButton");
            receive = centre("ReciveButton");
            measured = centre("SpeedButton1");
            waveform = centre("SpeedButton2");
        }

        QTemporaryDir home;
        const std::filesystem::path configFile = home.path().toStdString() + "/Orvik/Tavimo/Tavimo.INI";
        std::filesystem::create_directories(configFile.parent_path());
        std::ofstream(configFile, std::ios::binary) << kEnglishConfig;
        const QString saved = home.filePath("demo.TSD");

        QProcessEnvironment env = xEnv();
        env.insert("XDG_CONFIG_HOME", home.path());
        QProcess tavimo;
        tavimo.setProcessEnvironment(env);
        QVERIFY(startShown(tavimo, TAVIMO_BINARY, {"--demo", "-style", "Fusion"}));
        QCOMPARE(settleWindows(tavimo, 1, 10000), 1); // the splash has closed
        QString found;
        QVERIFY(x({"search", "--sync", "--all", "--onlyvisible", "--pid", QString::number(tavimo.processId()), "--name",
                   "^Tavimo$"},
                  &found));
        const QString window = found.split('\n').first();
        QString geometry;
        QVERIFY(x({"getwindowgeometry", window}, &geometry));
        QVERIFY2(geometry.contains("Position: 0,0"), qPrintable(geometry));

        click(online);
        // Online opens the measured values; the screen buttons switch.
        const auto shown = [&](const char* title) {
            return x({"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(title)});
        };
        QVERIFY(waitUntil([&] { return shown("Displayed controller value"); }, 10000));
        click(waveform);
        QVERIFY(waitUntil([&] { return shown("Measurement waveform screen"); }, 10000));
        QVERIFY(waitUntil([&] { return !shown("Displayed controller value"); }, 10000));
        click(measured);
        QVERIFY(waitUntil([&] { return shown("Displayed controller value"); }, 10000));
        QVERIFY(!shown("Measurement waveform screen"));
        // The main window and the measured values: two reads that agree.
        int screens = visibleWindows(tavimo);
        for (int again = visibleWindows(tavimo); again != screens; again = visibleWindows(tavimo)) screens = again;
        click(receive);
        // The progress window comes and, once four controllers are read, goes.
        QCOMPARE(settleWindows(tavimo, screens + 1, 10000, 1), screens + 1); // it may be short-lived
        QCOMPARE(settleWindows(tavimo, screens, 60000), screens);
        x({"windowfocus", "--sync", window});
        x({"key", "alt+f"});
        QCOMPARE(settleWindows(tavimo, screens + 1, 10000), screens + 1); // the menu
        x({"key", "a"}); // "Save file (&A)..."
        // The file dialog (its title says Save): the keys go to it only once
        // it holds the X input focus, which can come a moment after it shows.
        QString dialogs;
        QVERIFY(waitUntil(
            [&] {
                // --all: the window must match both the process and the
                // name (without it xdotool takes any window of either).
                return x({"search", "--all", "--onlyvisible", "--pid", QString::number(tavimo.processId()), "--name",
                          "^Save"},
                         &dialogs);
            },
            10000));
        const QString dialog = dialogs.split('\n').first().trimmed();
        // Keys typed while the dialog is still settling (the menu's keyboard
        // grab going, the name field taking the focus) can be dropped by the
        // X server: type the name again until the file is there.
        bool savedIt = false;
        for (int attempt = 0; attempt < 5 && !savedIt; ++attempt) {
            x({"windowfocus", "--sync", dialog});
            QTest::qWait(300);
            x({"key", "ctrl+a"});
            x({"type", "--delay", "20", saved});
            x({"key", "Return"});
            savedIt = waitUntil([&] { return QFile::exists(saved); }, 4000);
        }
        QVERIFY(savedIt);
        QCOMPARE(settleWindows(tavimo, screens, 10000), screens);
        // File > Exit, again until it ends (a dropped key leaves it running).
        bool ended = false;
        for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
            x({"windowfocus", "--sync", window});
            x({"key", "alt+f"});
            if (settleWindows(tavimo, screens + 1, 3000) == screens + 1) x({"key", "x"}); // "Exit (&X)"
            else x({"key", "Escape"});
            ended = tavimo.waitForFinished(4000);
        }
        if (!ended) tavimo.kill();
        QVERIFY(ended);
        QCOMPARE(tavimo.exitCode(), 0);

        settings::SettingsModel model;
        QCOMPARE(files::loadSettingsFile(saved.toStdString(), model), files::FileError::None);
        QCOMPARE(model.controllers[1].memories[0].HI_TH_LEVEL, 0.64); // received from the demo line
        files::AppConfig config;
        settings::SettingsModel stored;
        QCOMPARE(files::loadAppConfig(configFile, config, stored), files::FileError::None);
        QCOMPARE(stored.controllers[1].memories[0].HI_TH_LEVEL, 0.64);
        QCOMPARE(QString::fromStdString(config.environment.MAIN_SAVEFOLDER), home.path());
    }

    // A modal box is open (going online on a port that is not there):
    // SIGTERM ends the box and the program through the normal close, with
    // the usual exit; the configuration is saved, or, when it cannot be (a
    // folder in its place), no second box holds the end and standard error
    // names the file once.
    void sigtermEndsTheProgramWithABoxOpen_data()
    {
        QTest::addColumn<bool>("savable");
        QTest::newRow("configuration saved") << true;
        QTest::newRow("configuration not savable") << false;
    }

    void sigtermEndsTheProgramWithABoxOpen()
    {
        QFETCH(bool, savable);
        QTemporaryDir home;
        const std::filesystem::path configFile = home.path().toStdString() + "/Orvik/Tavimo/Tavimo.INI";
        if (savable) {
            std::filesystem::create_directories(configFile.parent_path());
            std::ofstream(configFile, std::ios::binary) << kEnglishConfig;
        } else {
            std::filesystem::create_directories(configFile);
        }
        QProcessEnvironment env = xEnv();
        env.insert("XDG_CONFIG_HOME", home.path());
        QProcess tavimo;
        tavimo.setProcessEnvironment(env);
        QVERIFY(startShown(tavimo, TAVIMO_BINARY,
                           {"--port", home.filePath("no-such-port"), "--online", "--language", "en", "-style", "Fusion"}));
        // The main window and the box over it.
        QVERIFY2(settleWindows(tavimo, 2, 15000) == 2, qPrintable(describeWindows(tavimo)));
        ::kill(static_cast<pid_t>(tavimo.processId()), SIGTERM);
        const bool ended = tavimo.waitForFinished(10000);
        if (!ended) tavimo.kill();
        QVERIFY2(ended, "a box holds the program");
        QCOMPARE(tavimo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavimo.exitCode(), 0);
        const QString err = QString::fromUtf8(tavimo.readAllStandardError());
        const QString file = QString::fromStdString(configFile.string());
        if (!savable) {
            QCOMPARE(err.count(file), 1);
            QVERIFY2(err.contains("The configuration could not be saved in " + file), qPrintable(err));
            return;
        }
        QVERIFY2(!err.contains(file), qPrintable(err));
        std::ifstream in(configFile, std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Written by the close, the language kept.
        QVERIFY2(saved.find("\r\nMAIN_TOP=") != std::string::npos, saved.c_str());
        QVERIFY2(saved.find("\r\nLANGUAGE=1\r\n") != std::string::npos, saved.c_str());
    }

    void secondInstanceIsRefused()
    {
        QTemporaryDir home;
        QProcessEnvironment env = xEnv();
        env.insert("XDG_CONFIG_HOME", home.path());
        QProcess first;
        first.setProcessEnvironment(env);
        QVERIFY(startShown(first, TAVIMO_BINARY, {"-style", "Fusion"}));
        QVERIFY(x({"search", "--sync", "--onlyvisible", "--name", "^Tavimo$"}));

        // Started under another name (a link named tavimo): still the same
        // application, the same lock and configuration.
        const QString link = home.filePath("tavimo");
        QVERIFY(QFile::link(TAVIMO_BINARY, link));
        QProcess second;
        second.setProcessEnvironment(env);
        QVERIFY(startShown(second, link, {"-style", "Fusion"}));
        // Its message box, then nothing else: OK ends it with -1.
        QString boxes;
        QVERIFY(waitUntil(
            [&] {
                return x({"search", "--all", "--onlyvisible", "--pid", QString::number(second.processId()), "--name",
                          "Tavimo"},
                         &boxes);
            },
            15000));
        // No window manager gives it the keyboard: the key is sent to the
        // box itself, and its OK button (bottom right) clicked as well.
        const QString box = boxes.split('\n').first();
        bool ended = false;
        for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
            x({"key", "--window", box, "Return"});
            ended = second.waitForFinished(1500);
            QString geometry;
            if (ended || !x({"getwindowgeometry", "--shell", box}, &geometry)) continue;
            QMap<QString, int> g;
            for (const QString& line : geometry.split('\n'))
                if (line.contains('=')) g[line.section('=', 0, 0)] = line.section('=', 1).toInt();
            click(QPoint(g["X"] + g["WIDTH"] - 50, g["Y"] + g["HEIGHT"] - 22));
            ended = second.waitForFinished(1500);
        }
        if (!ended) second.kill();
        QVERIFY(ended);
        QCOMPARE(second.exitCode(), 255);
        QCOMPARE(first.state(), QProcess::Running); // the first is unaffected
        first.terminate();
        if (!first.waitForFinished(10000)) first.kill();
        const QDir folder(home.filePath("Orvik/Tavimo"));
        QCOMPARE(folder.entryList({"tavimo.*"}, QDir::Files | QDir::CaseSensitive, QDir::Name), QStringList());
    }
};

QTEST_MAIN(TavimoE2ETest)
#include "tavimo_e2e_test.moc"
