// The main window's line status bar and reconnect, against the simulator
// reached through a stable link: values live, the line lost (status "lost",
// a banner on the main window and on the measured-value screen, values
// empty, lamps off, commands refused with one message), a new simulator on
// the same link (the same screen goes on with its values, its recording
// kept across the outage, also when lost and back between two ticks); a
// line back with other controllers (the recording stopped and told once,
// never from a tick). Also the port list: a typed port, a network port in
// the communication settings, a port remembered by name.
#include "measure_windows_fixture.h"

#include "measure/measured_value_screen.h"
#include "ui/comm_settings_dialog.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/measured_value_window.h"
#include "ui/measure/value_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace tavimo;
using namespace tavimo::ui;

class LineStatusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MeasureWindowsFixture> f;

    MeasuredValueWindow* screen() { return qobject_cast<MeasuredValueWindow*>(f->window->openScreen()); }
    QString value(int id) { return screen() ? screen()->panel(id)->value()->text() : QString("(no screen)"); }
    QString status() { return f->window->findChild<QLabel*>("LineStatus")->text(); }
    bool anyLampLit(int id)
    {
        for (const char* l : {"Hi", "Go", "Lo", "Zero"})
            if (screen()->panel(id)->lampLit(l)) return true;
        return false;
    }
    static QString held(sim::Simulator& s, int id)
    {
        QString v;
        s.withController(id, [&](sim::ControllerState& c) {
            v = qs(measure::formatMeasuredValue(c.measuredValue(sim::Clock::now())));
        });
        return v;
    }
    static void freeze(sim::Simulator& s, int id, double mm)
    {
        s.withController(id, [mm](sim::ControllerState& c) { c.signal.frozen = mm; });
    }
    // Waits for the online runtime (its own thread) with no event handled
    // meanwhile: the window's ticks meet all that happened at once.
    static bool waitWithoutEvents(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return condition();
    }

    // Controllers 0 and 3 on a stable link, recording into `file`
    // (line.csv), then the simulator and its link gone: false unless the
    // recording ran and the line is lost.
    bool recordThenLoseTheLine(std::string& file)
    {
        f->linkPath = f->dir.path().toStdString() + "/line";
        f->openOnline({0, 3}, true);
        file = f->dir.path().toStdString() + "/line.csv";
        if (!screen()) return false;
        auto* live = screen()->liveData();
        live->chooseFile = [file] { return QString::fromStdString(file); };
        QTest::mouseClick(live->recordButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return live->recorder() && live->recorder()->linesWritten() >= 2; }, 10000))
            return false;
        f->sim->stop();
        f->link.remove();
        return QTest::qWaitFor([&] { return status().contains("| lost, "); }, 10000) && screen() &&
               live->recordButton()->isChecked();
    }

private Q_SLOTS:
    void init() { f = std::make_unique<testkit::MeasureWindowsFixture>(); }
    void cleanup() { f.reset(); }

    void aLostLineIsMarkedAndTheScreenResumesOnTheNewLine()
    {
        f->linkPath = f->dir.path().toStdString() + "/line";
        f->openOnline({0, 3}, true);
        QVERIFY(screen());
        freeze(*f->sim, 0, 0.25);
        freeze(*f->sim, 3, 0.75);
        QTRY_VERIFY_WITH_TIMEOUT(value(0) == held(*f->sim, 0) && value(3) == held(*f->sim, 3), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(status().contains("| online, "), 5000);
        QVERIFY2(status().startsWith(QString::fromStdString("Port: " + f->linkPath + " 19200 O 8 1 | online, ")),
                 qPrintable(status()));
        MeasuredValueWindow* const before = screen();
        auto* live = before->findChild<LiveDataPanel*>();
        auto* banner = f->window->findChild<QLabel*>("MainLineLostBanner");
        QVERIFY(live && banner);
        QVERIFY(banner->isHidden() && live->lineLostBanner()->isHidden());
        const std::string file = f->dir.path().toStdString() + "/line.csv";
        live->chooseFile = [&] { return QString::fromStdString(file); };
        QTest::mouseClick(live->recordButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(live->recorder() && live->recorder()->linesWritten() >= 3, 10000);

        // The simulator ends and its link goes with it.
        f->sim->stop();
        f->link.remove();
        QTRY_VERIFY_WITH_TIMEOUT(status().contains("| lost, "), 10000);
        // The status bar shows the whole status, the link's last error with it.
        QTRY_COMPARE(testkit::cutText(f->window->findChild<QLabel*>("LineStatus")), QString());
        QTRY_VERIFY_WITH_TIMEOUT(value(0).isEmpty() && value(3).isEmpty(), 5000);
        QVERIFY(!anyLampLit(0) && !anyLampLit(3));
        QVERIFY(f->session->active.online());
        QVERIFY(!f->session->port.isOpen());
        const QString bannerText = qs(shell::Catalog::instance().text(shell::Msg::LineLostBanner));
        QVERIFY(!banner->isHidden() && !live->lineLostBanner()->isHidden());
        QCOMPARE(live->lineLostBanner()->text(), bannerText);
        // Recording goes on through the outage, with lines that hold no value.
        const auto atLoss = live->recorder()->linesWritten();
        QTRY_VERIFY_WITH_TIMEOUT(live->recorder()->linesWritten() >= atLoss + 3, 10000);

        // A command on the controllers is refused at once with one message:
        // nothing was sent, nothing changed; the program goes on.
        for (auto command :
             {&MainWindow::ReciveButtonClick, &MainWindow::SendButtonClick, &MainWindow::InitButtonClick}) {
            f->messages.clear();
            (f->window.get()->*command)();
            QVERIFY(!f->window->fatalEnded());
            QVERIFY(!f->op.terminationRequested());
            QCOMPARE(f->messages, QStringList{qs(shell::Catalog::instance().text(shell::Msg::LineLostNothingDone))});
        }

        auto second = std::make_unique<sim::Simulator>(sim::SimulatorOptions{{0, 3}});
        QVERIFY(second->start());
        freeze(*second, 0, 0.5);
        freeze(*second, 3, 0.125);
        std::string error;
        sim::PortLink secondLink;
        QVERIFY(secondLink.create(second->portPath(), f->linkPath, error));
        QTRY_VERIFY_WITH_TIMEOUT(status().contains("| online, ") && value(0) == held(*second, 0) &&
                                     value(3) == held(*second, 3),
                                 15000);
        QVERIFY(value(0) != held(*f->sim, 0));
        QVERIFY(banner->isHidden() && live->lineLostBanner()->isHidden());
        // The same screen, still recording: the file goes on with the new line's values.
        QCOMPARE(screen(), before);
        QVERIFY(live->recordButton()->isChecked());
        // The new line holds 0.5 mm and 0.125 mm (the file writes no sign).
        const std::string wanted = ",0.5000,";
        auto fileText = [&] {
            std::ifstream in(file, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(fileText().find(wanted) != std::string::npos, (wanted + "\n" + fileText()).c_str(), 10000);
        QVERIFY2(fileText().find(",,-,,-\r\n") != std::string::npos, fileText().c_str());
        QVERIFY2(fileText().find(",0.1250,") != std::string::npos, fileText().c_str());
        QVERIFY(f->messages.isEmpty() || !f->messages.contains(qs(shell::Catalog::instance().text(shell::Msg::ProgramError))));
        f->close();
        second->stop();
    }

    // Lost and back between two of the window's line ticks (a busy or slow
    // window), on the same controllers: the screen goes on, its recording
    // with it, and nothing is said. (The window once took the return for
    // one with other controllers and opened the screen anew.)
    void aLineLostAndBackBetweenTwoTicksKeepsTheScreen()
    {
        f->linkPath = f->dir.path().toStdString() + "/line";
        f->openOnline({0, 3}, true);
        const QPointer<MeasuredValueWindow> before = screen();
        QVERIFY(before);
        const QPointer<LiveDataPanel> live = before->liveData();
        const std::string file = f->dir.path().toStdString() + "/line.csv";
        live->chooseFile = [file] { return QString::fromStdString(file); };
        QTest::mouseClick(live->recordButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(live->recorder() && live->recorder()->linesWritten() >= 2, 10000);
        f->messages.clear();

        const std::uint64_t returns = f->session->runtime().returns();
        f->sim->stop();
        f->link.remove();
        QVERIFY(waitWithoutEvents([&] { return f->session->runtime().lost(); }));
        sim::Simulator second(sim::SimulatorOptions{{0, 3}});
        QVERIFY(second.start());
        freeze(second, 0, 0.5);
        std::string error;
        sim::PortLink secondLink;
        QVERIFY(secondLink.create(second.portPath(), f->linkPath, error));
        QVERIFY(waitWithoutEvents([&] { return f->session->runtime().returns() != returns; }));

        QTRY_VERIFY_WITH_TIMEOUT(status().contains("| online, "), 10000);
        // A few of the screen's ticks on: a screen opened anew would have
        // come before them.
        const auto lines = live ? live->recorder()->linesWritten() : 0;
        QTRY_VERIFY_WITH_TIMEOUT(!live || (live->recorder() && live->recorder()->linesWritten() >= lines + 2), 10000);
        QVERIFY2(before && screen() == before, "the screen was opened anew");
        QVERIFY(live->recordButton()->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(value(0), held(second, 0), 10000);
        QCOMPARE(f->messages, QStringList());
        f->close();
        second.stop();
    }

    void aLineBackWithOtherControllersReopensTheScreenAndSaysTheRecordingStopped()
    {
        std::string file;
        QVERIFY(recordThenLoseTheLine(file));
        const QPointer<MeasuredValueWindow> before = screen();
        f->messages.clear();
        sim::Simulator second(sim::SimulatorOptions{{0, 1, 3}});
        QVERIFY(second.start());
        std::string error;
        sim::PortLink secondLink;
        QVERIFY(secondLink.create(second.portPath(), f->linkPath, error));
        // The old screen is closed (its recording with it) and a new one opened.
        QTRY_VERIFY_WITH_TIMEOUT(status().contains("| online, ") && screen() && before.isNull(), 15000);
        QVERIFY2(f->messages.contains(qs(shell::Catalog::instance().text(shell::Msg::RecordingStoppedLineReturned))),
                 qPrintable(f->messages.join("|")));
        f->close();
        second.stop();
    }

    // Real boxes, each read for a second as a user does: the tick that first
    // meets the returned line's other controllers opens none (the old
    // window opened one there, and the screen rebuilt under it crashed on
    // OK), no file of the new columns is begun, and one box says the
    // recording stopped, once the screen was opened anew.
    void aLineBackWithOtherControllersTellsOnceAndNeverFromATick()
    {
        std::string file;
        QVERIFY(recordThenLoseTheLine(file));
        const QPointer<MeasuredValueWindow> before = screen();
        const QPointer<LiveDataPanel> live = screen()->liveData();

        QStringList boxes;
        QPointer<QMessageBox> current;
        QElapsedTimer shown;
        QTimer reader;
        connect(&reader, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (box != current) {
                current = box;
                boxes << box->text();
                shown.start();
            } else if (shown.elapsed() >= 1000) {
                box->done(QMessageBox::Ok);
            }
        });
        reader.start(20);
        f->op.setMessageHook({});

        const std::uint64_t returns = f->session->runtime().returns();
        sim::Simulator second(sim::SimulatorOptions{{0, 1, 3}});
        QVERIFY(second.start());
        std::string error;
        sim::PortLink secondLink;
        QVERIFY(secondLink.create(second.portPath(), f->linkPath, error));
        // The screen's tick meets the new controllers before the main
        // window's line tick does: no event is handled meanwhile.
        waitWithoutEvents(
            [&] { return f->session->runtime().returns() != returns && f->session->active.activeCount() == 3; });
        QCOMPARE(f->session->active.activeCount(), 3);
        before->showTick();
        QVERIFY(before && live);
        QCOMPARE(boxes, QStringList());
        QVERIFY(!live->recordButton()->isChecked());

        QTRY_VERIFY_WITH_TIMEOUT(before.isNull() && screen() && !boxes.isEmpty() && !QApplication::activeModalWidget(),
                                 15000);
        // A second box would come with the next ticks: four of them with values.
        QTRY_VERIFY_WITH_TIMEOUT(screen()->liveData()->stats()->at(0).values().count() >= 4, 10000);
        QCOMPARE(boxes, QStringList{qs(shell::Catalog::instance().text(shell::Msg::RecordingStoppedLineReturned))});
        // One recording file, of the old columns, ended with whole lines.
        QCOMPARE(QDir(f->dir.path()).entryList({"*.csv"}, QDir::Files), QStringList{"line.csv"});
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QVERIFY2(text.rfind("time,ID0 value [mm],ID0 judgement,ID3 value [mm],ID3 judgement\r\n", 0) == 0, text.c_str());
        QVERIFY(text.size() > 2 && text.substr(text.size() - 2) == "\r\n");
        QVERIFY(!f->window->fatalEnded());
        f->close();
        second.stop();
    }

    void aTypedPortAndANetworkPortInTheCommunicationSettings()
    {
        files::PortConfig current;
        CommSettingsDialog dialog({"/dev/serial/by-id/usb-FTDI_A1-if00-port0", "/dev/ttyS0"},
                                  {"FTDI FT232R USB UART, serial A1", ""}, current);
        auto* ports = dialog.findChild<QComboBox*>("ComboBox1");
        auto* note = dialog.findChild<QLabel*>("NetworkNote");
        QVERIFY(ports->isEditable());
        QCOMPARE(ports->itemText(0), QString("/dev/serial/by-id/usb-FTDI_A1-if00-port0  (FTDI FT232R USB UART, serial A1)"));
        QCOMPARE(dialog.chosenPort(), std::string("/dev/serial/by-id/usb-FTDI_A1-if00-port0"));
        QVERIFY(note->isHidden());
        ports->setEditText("tcp://192.168.0.7:4001");
        QCOMPARE(dialog.chosenPort(), std::string("tcp://192.168.0.7:4001"));
        QVERIFY(!note->isHidden());
        QVERIFY(!dialog.findChild<QComboBox*>("ComboBox2")->isEnabled());
        QVERIFY(dialog.findChild<QComboBox*>("ComboBox5")->isEnabled()); // the timeout still applies
        // An RFC 2217 server takes the line settings from the program.
        ports->setEditText("rfc2217://192.168.0.7:2217");
        QCOMPARE(dialog.chosenPort(), std::string("rfc2217://192.168.0.7:2217"));
        QVERIFY(note->isHidden());
        for (const char* combo : {"ComboBox2", "ComboBox3", "ComboBox4"})
            QVERIFY2(dialog.findChild<QComboBox*>(combo)->isEnabled(), combo);
        ports->setEditText("/dev/pts/42");
        QCOMPARE(dialog.chosenPort(), std::string("/dev/pts/42"));
        QVERIFY(note->isHidden());
        QVERIFY(dialog.findChild<QComboBox*>("ComboBox2")->isEnabled());
    }

    void aPortRememberedByNameIsChosenAgainAndSaved()
    {
        f->writeConfig("[RS232C]\r\nCOM=0\r\nPORT_NAME=/dev/pts/tavimo-typed\r\n");
        f->open();
        QCOMPARE(f->session->onlineLine().port, std::string("/dev/pts/tavimo-typed"));
        f->session->choosePort("tcp://127.0.0.1:4001");
        QCOMPARE(f->session->onlineLine().port, std::string("tcp://127.0.0.1:4001"));
        f->window->close();
        std::ifstream in(f->configPath(), std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QVERIFY2(saved.find("PORT_NAME=tcp://127.0.0.1:4001\r\n") != std::string::npos, saved.c_str());
    }
};

QTEST_MAIN(LineStatusTest)
#include "line_status_test.moc"
