// The real Tavimo binary on the offscreen platform: SIGTERM, SIGHUP and SIGINT end
// it through the main window's normal close, so the configuration is saved
// and the exit is a normal one; they end a second instance's message box as
// its OK does; a configuration that cannot be saved ends nothing late and
// is named once; a configuration folder that cannot be made is named, and
// the program ends with a failure status; a file-size limit never ends it;
// a signal during the splash leaves nothing behind.
#include "window/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <thread>

// Whether the process has its own handler for SIGTERM (its SigCgt mask).
bool catchesSigterm(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Whether the process ignores `signal` (its SigIgn mask).
bool ignores(qint64 pid, int signal)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// The environment of a program started here: its configuration below
// `home`, the offscreen platform.
QProcessEnvironment offscreenEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// SIGTERM once the program catches it (kept until its window or box
// listens, if it comes first); false unless it then ended within
// `timeoutMs` (it is killed otherwise).
bool stopOnceCaught(QProcess& p, int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return catchesSigterm(p.processId()); }, 15000)) return false;
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    const bool ended = p.waitForFinished(timeoutMs);
    if (!ended) p.kill();
    return ended;
}

class StopSignalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endsThroughTheNormalClose_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void endsThroughTheNormalClose()
    {
        QFETCH(int, signal);
        QTemporaryDir home;
        const QString folder = home.filePath("Orvik/Tavimo");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray before = "[ENVIRONMENT]\r\nLANGUAGE=1\r\n";
        QFile config(folder + "/Tavimo.INI");
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(before);
        config.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess tavimo;
        tavimo.setProcessEnvironment(env);
        tavimo.start(TAVIMO_BINARY, {"--demo"});
        QVERIFY(tavimo.waitForStarted());
        // A signal that comes before the window exists is kept until then.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        QCOMPARE(tavimo.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(tavimo.processId()), signal);
        const bool ended = tavimo.waitForFinished(20000);
        if (!ended) tavimo.kill();
        QVERIFY(ended);
        QCOMPARE(tavimo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavimo.exitCode(), 0);

        QVERIFY(config.open(QIODevice::ReadOnly));
        const QByteArray after = config.readAll();
        // The close wrote the whole configuration, the language kept.
        QVERIFY2(after.startsWith(before.left(13)), after.left(40).constData());
        QVERIFY(after.contains("\r\nLANGUAGE=1\r\n"));
        QVERIFY(after.contains("\r\nMAIN_TOP="));
        QVERIFY(after.contains("[RS232C]"));
    }

    // A configuration that cannot be saved (a folder in its place, or a
    // link to a device that takes no bytes: root writes anywhere, so no
    // permission is relied on) holds nothing up: SIGTERM ends the program
    // with the usual exit, and standard error names the file once.
    void aConfigurationThatCannotBeSavedIsNamedOnce_data()
    {
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("/dev/full") << "/dev/full";
    }

    void aConfigurationThatCannotBeSavedIsNamedOnce()
    {
        QFETCH(QString, inTheWay);
        QTemporaryDir home;
        const QString folder = home.filePath("Orvik/Tavimo");
        const QString file = folder + "/Tavimo.INI";
        QVERIFY(QDir().mkpath(folder));
        if (inTheWay == "folder") QVERIFY(QDir().mkpath(file));
        else QVERIFY(QFile::link(inTheWay, file));

        QProcess tavimo;
        tavimo.setProcessEnvironment(offscreenEnvironment(home));
        tavimo.start(TAVIMO_BINARY, {"--demo", "--language", "en"});
        QVERIFY(tavimo.waitForStarted());
        QVERIFY2(stopOnceCaught(tavimo, 10000), "a box holds the end");
        QCOMPARE(tavimo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavimo.exitCode(), 0);
        const QString err = QString::fromUtf8(tavimo.readAllStandardError());
        QCOMPARE(err.count(file), 1);
        QVERIFY2(err.contains("The configuration could not be saved in " + file), qPrintable(err));
        QVERIFY(QFileInfo(file).isDir() || QFileInfo(file).isSymLink()); // nothing put in its place
    }

    // A stop signal within the splash's first second, a box open over the
    // window (going online on a port that is not there): the usual exit,
    // nothing left behind. Under the sanitizers a splash left undeleted is
    // a leak, and the leak checker's exit status fails the case; it is
    // started several times, as how far the start got varies.
    void aStopSignalDuringTheSplashLeavesNothing()
    {
        for (int start = 0; start < 6; ++start) {
            QTemporaryDir home;
            QProcess tavimo;
            tavimo.setProcessEnvironment(offscreenEnvironment(home));
            tavimo.start(TAVIMO_BINARY, {"--port", home.filePath("no-such-port"), "--online", "--language", "en"});
            QVERIFY(tavimo.waitForStarted());
            QVERIFY(stopOnceCaught(tavimo, 20000));
            const QByteArray err = tavimo.readAllStandardError();
            QCOMPARE(tavimo.exitStatus(), QProcess::NormalExit);
            QVERIFY2(tavimo.exitCode() == 0, err.constData());
        }
    }

    void endTheSecondInstancesBox()
    {
        QTemporaryDir home;
        // The first instance's lock, held by the test.
        tavimo::window::InstanceLock first;
        QCOMPARE(first.acquire(home.filePath("Orvik/Tavimo/Tavimo.lock").toStdString()),
                 tavimo::window::LockResult::Acquired);
        QProcess second;
        second.setProcessEnvironment(offscreenEnvironment(home));
        second.start(TAVIMO_BINARY, {});
        QVERIFY(second.waitForStarted());
        QVERIFY(stopOnceCaught(second, 20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 255); // as after its OK
    }

    // A file-size limit as a shell's `ulimit -f` sets it, the system's own
    // signal disposition left: a write past it (here the frame trace of a
    // demo line online) fails and is told; it never ends the program by
    // SIGXFSZ.
    void aFileSizeLimitNeverEndsIt()
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess tavimo;
        tavimo.setProcessEnvironment(env);
        // Room for the trace's header, not for the frames of going online.
        tavimo.start("/usr/bin/prlimit", {"--fsize=400", "--", TAVIMO_BINARY, "--demo", "--online", "--trace",
                                          home.filePath("frames.txt")});
        QVERIFY(tavimo.waitForStarted());
        QString err;
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(tavimo.readAllStandardError()),
                                  err.contains("the frame trace stopped") || tavimo.state() == QProcess::NotRunning),
                                 30000);
        const bool running = tavimo.state() == QProcess::Running;
        const bool ignoring = running && ignores(tavimo.processId(), SIGXFSZ);
        tavimo.kill(); // its close would save the configuration, past the limit too
        tavimo.waitForFinished(20000);
        QVERIFY2(running, qPrintable(err));
        QVERIFY(ignoring);
        QVERIFY2(err.contains("; the line goes on"), qPrintable(err));
    }

    void aConfigurationFolderThatCannotBeMadeIsNamed()
    {
        QTemporaryDir home;
        QFile notAFolder(home.filePath(".config"));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.write("a file where the folder belongs\n");
        notAFolder.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_CONFIG_HOME");
        env.insert("HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess tavimo;
        tavimo.setProcessEnvironment(env);
        tavimo.start(TAVIMO_BINARY, {});
        const bool ended = tavimo.waitForFinished(20000);
        if (!ended) tavimo.kill();
        QVERIFY(ended);
        QCOMPARE(tavimo.exitCode(), 1);
        const QString err = QString::fromUtf8(tavimo.readAllStandardError());
        QVERIFY2(err.contains(home.filePath(".config") + " is not a folder"), qPrintable(err));
        QVERIFY(notAFolder.open(QIODevice::ReadOnly));
        QCOMPARE(notAFolder.readAll(), QByteArray("a file where the folder belongs\n"));
    }
};

QTEST_GUILESS_MAIN(StopSignalTest)
#include "stop_signal_test.moc"
