// BufferingWindow offscreen against the simulator on a real pty: the controls
// and texts, Start's frames, the automatic end and the readout into grid and
// chart, the readout's Cancel and its modality, the controller selection
// locked while a run is pending, the question when the screen closes over a
// running controller, and a malformed CSV refused with the data kept.
#include "main_window_fixture.h"

#include "buffering/buffered_data.h"
#include "buffering/buffering_view.h"
#include "catalog/catalog.h"
#include "catalog/screen_keys.h"
#include "ui/buffering/buffering_plot.h"
#include "ui/buffering/buffering_window.h"
#include "ui/number_edit.h"
#include "ui/progress_cancel_dialog.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"
#include "ui/screen_texts.h"
#include "ui/screens/register_screens.h"
#include "window/screen_switch.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <fstream>

using namespace tavimo;
using namespace tavimo::ui;

namespace {

constexpr int kWaitMs = 20000; // generous: the run, its end and the status ticks

// The request command fields ("WBT", "RBN", ...) sent to controller `id`.
QStringList commandsTo(const sim::Simulator& sim, int id)
{
    // For a frame such as "%EE#RMD20**\r", index 7 holds the id digit ('2') and indexes 4 to 6 the
    // command field ("RMD"). Shorter frames are skipped before indexing.
    QStringList out;
    for (const std::string& f : sim.requestFrames())
        if (f.size() > 8 && f[7] == static_cast<char>('0' + id)) out << QString::fromStdString(f.substr(4, 3));
    return out;
}

} // namespace

// Each test slot gets a fresh fixture from init() and drops it in cleanup(). Tests that loop over
// cases call these themselves for each case.
class BufferingScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MainWindowFixture> f;

    MainWindow& w() { return *f->window; }
    // Null when no screen is open or the open screen is not a BufferingWindow. get() and enabled()
    // then give null and false instead of crashing.
    BufferingWindow* screen() { return qobject_cast<BufferingWindow*>(w().openScreen()); }
    template <class T>
    T* get(const char* name)
    {
        return screen() ? screen()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    bool enabled(const char* name) { return get<QWidget>(name) && get<QWidget>(name)->isEnabled(); }
    void click(const char* name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }

    // The simulator with `ids`, each with an internal trigger (the entry
    // check refuses a controller whose trigger is "None"), online, the
    // buffering screen open.
    void openOnline(std::vector<int> ids, const std::string& config = {})
    {
        // The config is written before open(), so the program reads it when it starts.
        if (!config.empty()) f->writeConfig(config);
        f->open(ids);
        QVERIFY(f->sim);
        for (int id : ids)
            f->sim->withController(id, [](sim::ControllerState& c) {
                for (auto& m : c.memories) m.triggerMode = 2;
            });
        // OnlineButtonClick toggles the online state; from offline it goes online.
        w().OnlineButtonClick();
        QVERIFY(f->session->active.online());
        w().switchScreenTo(window::kScreenBuffering);
        QVERIFY(screen());
    }
    void waitReadable()
    {
        // The readout is possible once Button2 is enabled and the monitor no longer holds a
        // pending run. kWaitMs bounds the wait.
        QTRY_VERIFY_WITH_TIMEOUT(enabled("Button2") && !screen()->screen().monitor().pending(), kWaitMs);
    }
    QString gridCell(int row, int column)
    {
        auto* g = screen()->grid();
        return g->model()->data(g->model()->index(row, column)).toString();
    }

private Q_SLOTS:
    // The screens are registered once, before any slot runs.
    void initTestCase() { registerScreens(); }
    void init() { f = std::make_unique<testkit::MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    void offlineControlsAndEnglishTexts()
    {
        // LANGUAGE=1 selects the English texts compared below.
        f->writeConfig("[ENVIRONMENT]\r\nLANGUAGE=1\r\n");
        f->open();
        w().switchScreenTo(window::kScreenBuffering);
        QVERIFY(screen());
        // Lists the screen's text keys that could not be applied; empty means every one found its
        // widget.
        const QStringList missing = applyScreenTexts(screen(), shell::form::kDataBuffering);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        QCOMPARE(screen()->windowTitle(), QString("Data buffering"));
        QCOMPARE(get<QPushButton>("Button1")->text(), QString("Execute"));
        QCOMPARE(get<QLabel>("Label20")->text(), QString("Unknown"));
        QCOMPARE(get<QLabel>("Label14")->text(), QString("00 ms"));
        QCOMPARE(screenProperty(screen()->findChild<QObject*>("OpenDialog1"), "Filter"),
                 QString("Measurement data CSV file(*.CSV)|*.CSV"));
        // Offline: no run, no readout, no settings; the file and view controls work.
        for (const char* off : {"Button1", "Button2", "BitBtn2", "RadioGroup1", "Button4"}) QVERIFY2(!enabled(off), off);
        for (const char* on : {"Button3", "BitBtn1", "XWidthEdit", "CheckBox9"}) QVERIFY2(enabled(on), on);
        // The display switch hides the grid and shows it again.
        QVERIFY(screen()->grid()->isVisible());
        click("BitBtn1");
        QVERIFY(!screen()->grid()->isVisible());
        click("BitBtn1");
        QVERIFY(screen()->grid()->isVisible());
        QVERIFY(f->messages.isEmpty());
    }

    // Online with a controller in a hold mode the screen counts points; the
    // offline screen that follows shows the catalog's "Unknown" in its
    // language, the millisecond axis for loaded data, and the settings the
    // user left on the screen before.
    void offlineAfterAHoldModeShowsUnknownMillisecondsAndTheKeptSettings()
    {
        f->open({0});
        // A hold mode on every memory makes the screen count points, which the width label shows.
        f->sim->withController(0, [](sim::ControllerState& c) {
            for (auto& m : c.memories) {
                m.triggerMode = 2;
                m.holdMode = 1;
            }
        });
        w().OnlineButtonClick();
        QVERIFY(f->session->active.online());
        w().switchScreenTo(window::kScreenBuffering);
        QVERIFY(screen());
        QCOMPARE(get<QLabel>("Label14")->text(), qs(buffering::unitTexts(buffering::HorizontalUnit::Points).widthLabel));
        auto* width = get<UNumberEdit>("XWidthEdit");
        width->setText("30");
        // Emitting changed() lets the screen take the typed width as a user edit would; setText
        // alone does not.
        Q_EMIT width->changed();

        w().OnlineButtonClick(); // offline: the screen is built anew
        QVERIFY(!f->session->active.online());
        // Going offline builds a new screen. Deleting the old one first makes screen() find the
        // new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(screen());
        QCOMPARE(get<QLabel>("Label20")->text(), qs("不明"));
        QCOMPARE(get<QLabel>("Label21")->text(), qs("不明"));
        QCOMPARE(get<UNumberEdit>("XWidthEdit")->text(), QString("30"));
        const QString ms = qs(buffering::unitTexts(buffering::HorizontalUnit::Time).widthLabel);
        QCOMPARE(get<QLabel>("Label14")->text(), ms);

        const std::string csv = f->dir.path().toStdString() + "/ms.CSV";
        // One header line, then rows of line number, value and rate. The second row's position,
        // 0.2, shows the time axis in use.
        std::ofstream(csv, std::ios::binary) << "h\r\n1, 0.1000, 4\r\n2, 0.2000, 4\r\n";
        // The file dialog is replaced, so Button3 loads this file without user input.
        screen()->setFileChooser([&](BufferingFileKind, const QString&) { return QString::fromStdString(csv); });
        click("Button3");
        QVERIFY(f->messages.isEmpty());
        QCOMPARE(get<QLabel>("Label14")->text(), ms);
        QVERIFY(std::abs(screen()->screen().data()[1].position - 0.2) < 1e-12);
    }

    void startSendsTheStartFramesInOrder()
    {
        openOnline({0});
        QVERIFY(enabled("Button1"));
        f->sim->clearLog();
        click("Button1");
        const QStringList sent = commandsTo(*f->sim, 0);
        QStringList writes;
        // Status reads interleave with the start, so only the four buffering writes are compared,
        // in order.
        for (const QString& c : sent)
            if (c == "WBT" || c == "WBM" || c == "WBP" || c == "WBR") writes << c;
        QCOMPARE(writes, QStringList({"WBT", "WBM", "WBP", "WBR"}));
        f->sim->withController(0, [](sim::ControllerState& c) {
            QCOMPARE(c.buffering.enabled, 1);
            QCOMPARE(c.buffering.rate, 4); // RATE's default
        });
        // The button turns to Stop once the screen sees the run going.
        QTRY_COMPARE_WITH_TIMEOUT(get<QPushButton>("Button1")->text(), msgText(shell::Msg::Stop), kWaitMs);
        QVERIFY(!enabled("BitBtn2")); // no settings while running
        QVERIFY(f->messages.isEmpty());
    }

    void completionEndsTheRunAndTheReadoutFillsGridAndChart()
    {
        // 5000 points at 0.1 ms: the completion timer ends the run after 500 ms.
        openOnline({0}, "[DATABUFF]\r\nAMOUNT_N=5000\r\nRATE=4\r\nTRIG_POINT=1\r\n");
        click("Button1");
        waitReadable();
        // One WBR for the start and one for the automatic end, counted among all frames to
        // controller 0.
        QCOMPARE(commandsTo(*f->sim, 0).count("WBR"), 2); // the start and the automatic end
        QCOMPARE(get<QLabel>("Label20")->text(), msgText(shell::Msg::Stopping));

        // Nothing cancels this readout, so all 5000 points arrive before click() returns.
        click("Button2");
        QVERIFY(f->messages.isEmpty());
        const buffering::BufferedData& data = screen()->screen().data();
        QCOMPARE(int(data.size()), 5000);
        QCOMPARE(screen()->plot().pointCount(), 5000);
        QCOMPARE(screen()->grid()->model()->rowCount(), 5000);
        QCOMPARE(gridCell(0, 0), QString("1"));
        QCOMPARE(gridCell(4999, 1), qs(buffering::valueText(data[4999].value)));
        QVERIFY(std::abs(data[0].position - 0.1) < 1e-9); // one interval at rate 4
        QVERIFY(enabled("Button4"));
        QVERIFY(w().isEnabled());
        QVERIFY(!screen()->op().cancelWindow());

        // A grid row marks its point; the value cursor reads the drawn chart.
        QVERIFY(!screen()->plot().markShown());
        // Selecting grid row 9 marks that point and moves the track bar to 9.
        screen()->grid()->setCurrentIndex(screen()->grid()->model()->index(9, 1));
        QVERIFY(screen()->plot().markShown());
        QCOMPARE(get<QSlider>("TrackBar1")->value(), 9);
        // The cursor check box enables the scroll bar. The value text leaves "0.0000" once it
        // reads the drawn chart.
        get<QCheckBox>("CheckBox9")->setChecked(true);
        QVERIFY(enabled("ScrollBar1"));
        QTRY_VERIFY(get<QLabel>("StaticText1")->text() != QString("0.0000"));
    }

    void theReadoutIsModalAndCancelClearsTheDisplay()
    {
        openOnline({0}, "[DATABUFF]\r\nAMOUNT_N=5000\r\nRATE=4\r\nTRIG_POINT=1\r\n");
        click("Button1");
        waitReadable();
        bool seen = false, busy = false, mainDisabled = false, stayed = false, stillOnline = false, kept = false;
        // click("Button2") returns only after the readout ends. The zero-delay timer therefore
        // fires inside the readout: it records the modal state, tries to switch screens, go
        // offline and close the main window, then presses Cancel.
        QTimer::singleShot(0, this, [&] {
            ProgressCancelDialog* cancel = screen()->op().cancelWindow();
            seen = cancel != nullptr;
            busy = screen()->screenBusy();
            mainDisabled = !w().isEnabled();
            QWidget* open = w().openScreen();
            w().switchScreenTo(window::kScreenNone);
            stayed = w().openScreen() == open && w().screenMode() == window::kScreenBuffering;
            w().OnlineButtonClick();
            stillOnline = f->session->active.online();
            kept = !w().close() && w().isVisible();
            if (cancel) QTest::mouseClick(cancel->cancelButton(), Qt::LeftButton);
        });
        click("Button2");
        QVERIFY(seen);
        QVERIFY(busy);
        QVERIFY(mainDisabled);
        QVERIFY(stayed);
        QVERIFY(stillOnline);
        QVERIFY(kept); // the main window does not close under the readout
        // Cancel reports that reception stopped and clears data, chart and grid.
        QCOMPARE(f->messages, QStringList({msgText(shell::Msg::DataReceiveStopped)}));
        QVERIFY(screen()->screen().data().empty());
        QCOMPARE(screen()->plot().pointCount(), 0);
        QCOMPARE(gridCell(0, 1), QString());
        QVERIFY(w().isEnabled());
        QVERIFY(!screen()->screenBusy());
        QVERIFY(enabled("Button2")); // the points can be read again
    }

    void aFailedStartReleasesTheLockAndResumesTheWorker()
    {
        openOnline({0});
        // The fault is cleared right after the click, so it covers only the Start attempt and its
        // retries.
        f->sim->addFault({sim::FaultKind::ShortAnswer, 0, "WBM", -1}); // every retry too
        click("Button1");
        f->sim->clearFaults();
        QVERIFY(f->messages.contains(msgText(shell::Msg::SettingSendFailed)));
        QVERIFY(!w().fatalEnded());
        QVERIFY(screen()->record().copy()); // the lock is free again
        QVERIFY(!screen()->screen().monitor().pending());
        QVERIFY(enabled("Button1"));
        QVERIFY(enabled("RadioGroup1"));
        // The worker polls the status again.
        f->sim->clearLog();
        QTRY_VERIFY_WITH_TIMEOUT(commandsTo(*f->sim, 0).contains("RBR"), kWaitMs);
    }

    void theSettingScreenRunsWithTheWorkerPaused()
    {
        openOnline({0});
        QTRY_VERIFY_WITH_TIMEOUT(enabled("BitBtn2"), kWaitMs);
        int shown = 0;
        // Starting at 1, a dialog that never ran would fail the check for 0.
        std::size_t polled = 1;
        screen()->setSettingsDialog([&] {
            ++shown;
            f->sim->clearLog();
            // The log is cleared before waiting, so requestCount() counts only frames sent while
            // the dialog is up.
            QTest::qWait(600); // three status periods: a running worker would have polled
            polled = f->sim->requestCount();
        });
        click("BitBtn2");
        QCOMPARE(shown, 1);
        QCOMPARE(polled, std::size_t(0));
        QVERIFY(f->messages.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(commandsTo(*f->sim, 0).contains("RBR"), kWaitMs);
    }

    void aBatchSendSelectsTheControllerAgain()
    {
        openOnline({0, 1});
        // Selects controller 1 before the batch send finishes.
        screen()->controllerChosen(1);
        QCOMPARE(screen()->record().copy()->controllerId, 1);
        f->sim->clearLog();
        Q_EMIT w().batchSendFinished();
        const QStringList sent = commandsTo(*f->sim, 1);
        // The settings reads go to controller 1, which shows the screen re-selected the chosen
        // controller.
        for (const char* read : {"RTG", "RBT", "RBP", "RAP", "RHM"}) QVERIFY2(sent.contains(read), read);
        QCOMPARE(screen()->record().copy()->controllerId, 1);
    }

    void anotherControllerCannotBeChosenWhileARunIsPending()
    {
        // 50000 points at 2.5 ms: the run outlasts the test.
        openOnline({0, 1}, "[DATABUFF]\r\nAMOUNT_N=50000\r\nRATE=100\r\nTRIG_POINT=1\r\n");
        QCOMPARE(get<RadioGroup>("RadioGroup1")->items().size(), 2);
        click("Button1");
        // Start locks the controller choice. Choosing controller 1 from code is ignored too, and
        // no frame goes to it.
        QVERIFY(!enabled("RadioGroup1"));
        f->sim->clearLog();
        screen()->controllerChosen(1);
        QCOMPARE(screen()->record().copy()->controllerId, 0);
        QCOMPARE(get<RadioGroup>("RadioGroup1")->itemIndex(), 0);
        QVERIFY(commandsTo(*f->sim, 1).isEmpty());
        // The queued answer to the close question is No, as in the close test below, where No
        // stops the run.
        f->answers = {false}; // the close stops it
    }

    void closingOverARunningControllerAsks()
    {
        struct Case {
            bool leaveRunning;
        };
        // Yes leaves the run going and No stops it. Each case builds its own fixture.
        for (const Case c : {Case{true}, Case{false}}) {
            init();
            openOnline({0}, "[DATABUFF]\r\nAMOUNT_N=50000\r\nRATE=100\r\nTRIG_POINT=1\r\n");
            click("Button1");
            QTRY_COMPARE_WITH_TIMEOUT(get<QPushButton>("Button1")->text(), msgText(shell::Msg::Stop), kWaitMs);
            QList<QuestionKind> kinds;
            // The hook answers the close question and records its text and kind in place of a
            // dialog.
            f->op.setMessageHook([&](QuestionKind kind, const QString& text) -> std::optional<shell::Answer> {
                f->messages << text;
                kinds << kind;
                return c.leaveRunning ? shell::Answer::Yes : shell::Answer::No;
            });
            QPointer<BufferingWindow> closing = screen();
            w().switchScreenTo(window::kScreenMeasuredValues);
            // In both cases the screen is closed and its completion timer stopped.
            QVERIFY(closing && closing->screen().closed());
            QVERIFY(!closing->completionTimerActive() && !closing->screen().completionDueAt());
            QVERIFY(!w().openScreen() || !qobject_cast<BufferingWindow*>(w().openScreen()));
            QCOMPARE(f->messages.size(), 1);
            // The question names the controller, " ID 0" and a newline, before the confirmation
            // text.
            QVERIFY(f->messages[0].startsWith(qs(" ID 0\n")));
            QVERIFY(f->messages[0].endsWith(msgText(shell::Msg::ConfirmCloseWhileBuffering)));
            QCOMPARE(kinds, QList<QuestionKind>({QuestionKind::YesNoDefaultNo}));
            // The simulator shows the answer's effect: buffering on and running after Yes, off and
            // stopped after No.
            f->sim->withController(0, [&](sim::ControllerState& s) {
                QCOMPARE(s.buffering.enabled, c.leaveRunning ? 1 : 0);
                QCOMPARE(s.run.running(sim::Clock::now()), c.leaveRunning);
            });
            cleanup();
        }
    }

    void unsavedReadDataIsOfferedForKeepingFirst()
    {
        // Each way the read data would go: No keeps the screen as it is,
        // Yes lets it go.
        enum class Way { OtherId, Offline, OtherScreen, CloseProgram, BatchSend };
        struct Case {
            Way way;
            bool discard;
        };
        // Each of the five ways is tried with both answers: No keeps the data, Yes lets it go.
        for (const Case c : {Case{Way::OtherId, false}, Case{Way::OtherId, true}, Case{Way::Offline, false},
                             Case{Way::Offline, true}, Case{Way::OtherScreen, false}, Case{Way::OtherScreen, true},
                             Case{Way::CloseProgram, false}, Case{Way::CloseProgram, true},
                             Case{Way::BatchSend, false}, Case{Way::BatchSend, true}}) {
            init();
            openOnline({0, 1}, "[DATABUFF]\r\nAMOUNT_N=500\r\nRATE=4\r\nTRIG_POINT=1\r\n");
            click("Button1");
            waitReadable();
            click("Button2");
            QCOMPARE(int(screen()->screen().data().size()), 500);
            const QString last = gridCell(499, 1);
            QPointer<BufferingWindow> shown = screen();
            // A setting the batch send puts back: it shows whether the send ran.
            f->sim->withController(0, [](sim::ControllerState& s) { s.interference = 1; });
            f->messages.clear();
            // The fixture's answer to the unsaved-data question: true discards.
            f->answers = {c.discard};
            switch (c.way) {
            case Way::OtherId: screen()->controllerChosen(1); break;
            case Way::Offline: w().OnlineButtonClick(); break;
            case Way::OtherScreen: w().ScreenButtonClick(window::ScreenButton::Value); break;
            case Way::CloseProgram: w().close(); break;
            case Way::BatchSend: w().SendButtonClick(); break;
            }
            QVERIFY(!f->messages.isEmpty());
            QCOMPARE(f->messages.first(), msgText(shell::Msg::BufferingDataUnsaved));
            // After No nothing has moved: one message only, the same screen with its 500 points,
            // controller 0 still chosen, still online, the main window open, the buffering screen
            // button still checked and no batch send.
            if (!c.discard) {
                QCOMPARE(f->messages.size(), 1);
                QVERIFY(shown && w().openScreen() == shown.data() && !shown->screen().closed());
                QCOMPARE(int(shown->screen().data().size()), 500);
                QCOMPARE(gridCell(499, 1), last);
                QCOMPARE(get<RadioGroup>("RadioGroup1")->itemIndex(), 0);
                QCOMPARE(shown->record().copy()->controllerId, 0);
                QVERIFY(f->session->active.online());
                QVERIFY(w().isVisible() && !w().closedNormally());
                QCOMPARE(w().screenMode(), window::kScreenBuffering);
                QVERIFY(get<QAbstractButton>("Button1") && w().findChild<QAbstractButton*>("SpeedButton3")->isChecked());
                f->sim->withController(0, [](sim::ControllerState& s) { QCOMPARE(s.interference, 1); });
            } else if (c.way == Way::BatchSend) {
                f->sim->withController(0, [](sim::ControllerState& s) { QCOMPARE(s.interference, 0); });
                QVERIFY(shown && !shown->screen().closed() && shown->screen().data().empty());
            } else if (c.way == Way::OtherId) {
                QCOMPARE(shown->record().copy()->controllerId, 1);
                QVERIFY(shown->screen().data().empty());
            } else if (c.way == Way::CloseProgram) {
                QVERIFY(w().closedNormally());
            } else {
                // Going offline or switching screens closes the buffering screen. Only going
                // offline leaves the session offline.
                QVERIFY(!shown || shown->screen().closed());
                QCOMPARE(f->session->active.online(), c.way != Way::Offline);
            }
            cleanup();
        }
    }

    void aMalformedCsvIsRefusedAndTheDataStays()
    {
        // Offline: loading files needs no line.
        f->open();
        w().switchScreenTo(window::kScreenBuffering);
        QVERIFY(screen());
        const std::string good = f->dir.path().toStdString() + "/good.CSV";
        const std::string bad = f->dir.path().toStdString() + "/bad.CSV";
        std::ofstream(good, std::ios::binary) << "Line number, Measured value 1, Sampling rate\r\n"
                                                 "1, 0.1000, 4\r\n2, 0.2000, 4\r\n3, 0.3000, 4\r\n";
        std::ofstream(bad, std::ios::binary) << "Line number, Measured value 1, Sampling rate\r\n"
                                                "1, 0.5000, 4\r\n2, garbage, 4\r\n";
        QString next = QString::fromStdString(good);
        screen()->setFileChooser([&](BufferingFileKind, const QString&) { return next; });
        click("Button3");
        QVERIFY(f->messages.isEmpty());
        QCOMPARE(screen()->plot().pointCount(), 3);
        QCOMPARE(gridCell(2, 1), QString("0.3000"));

        next = QString::fromStdString(bad);
        click("Button3");
        // The second row's "garbage" value fails the load. The three points loaded before stay in
        // the data, chart and grid.
        QCOMPARE(f->messages, QStringList({msgText(shell::Msg::FileReadFailed)}));
        QCOMPARE(int(screen()->screen().data().size()), 3);
        QCOMPARE(screen()->plot().pointCount(), 3);
        QCOMPARE(screen()->grid()->model()->rowCount(), 3);
        QCOMPARE(gridCell(0, 1), QString("0.1000"));
        QVERIFY(enabled("Button4"));
    }
};

// QTEST_MAIN creates the application and runs each private slot between init() and cleanup(). A
// Q_OBJECT class defined in a .cpp needs the moc output included at the end.
QTEST_MAIN(BufferingScreenTest)
#include "buffering_screen_test.moc"
