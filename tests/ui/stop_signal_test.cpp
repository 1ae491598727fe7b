// The real Tavimo binary on the offscreen platform: SIGTERM, SIGHUP and SIGINT end
// it through the main window's normal close, so the configuration is saved
// and the exit is a normal one.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <thread>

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
};

QTEST_GUILESS_MAIN(StopSignalTest)
#include "stop_signal_test.moc"
