// MeasuredValueWindow against the simulator: the panels of the connected
// controllers, the live display and the actions on the checked controllers.
#include "measure_windows_fixture.h"

#include "ui/measure/measured_value_window.h"
#include "ui/measure/value_panel.h"
#include "measure/measured_value_screen.h"
#include "ui/qt_text.h"

#include <QGroupBox>
#include <QLabel>
#include <QScreen>

using namespace tavimo;
using namespace tavimo::ui;

// Each test function gets a fresh fixture from init and loses it in cleanup, so simulator faults,
// logs, message hooks and recorded messages never carry from one test to the next.
class MeasuredValueWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MeasureWindowsFixture> f;

    // The open screen is looked up again on every call and cast with qobject_cast, so this gives
    // null once the main window has closed the screen; the tests rely on that to tell that going
    // offline closed it.
    MeasuredValueWindow* screen() { return qobject_cast<MeasuredValueWindow*>(f->window->openScreen()); }
    QPushButton* button(const char* name) { return screen()->findChild<QPushButton*>(name); }
    // Reads the panel's value label text, which stays empty while the controller does not answer.
    QString value(int id) { return screen()->panel(id)->value()->text(); }
    // True if any of the four judgement lamps, Hi, Go, Lo or Zero, is lit on that controller's
    // panel.
    bool anyLampLit(int id)
    {
        for (const char* l : {"Hi", "Go", "Lo", "Zero"})
            if (screen()->panel(id)->lampLit(l)) return true;
        return false;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<testkit::MeasureWindowsFixture>(); }
    void cleanup() { f.reset(); }

    void panelsOfTheConnectedControllersAreStackedWithTheirTexts()
    {
        f->openOnline({0, 3, 5}, true);
        QVERIFY(screen());
        QCOMPARE(screen()->windowTitle(), QString("Displayed controller value"));
        QCOMPARE(button("DispVoltButton")->text(), QString("Voltage"));
        QCOMPARE(screen()->findChild<QLabel*>("Label4")->text(), QString(" ID 3"));
        // Only connected IDs get a visible panel, stacked in ID order at these unscaled y values:
        // ID0 at 8, ID3 at 40, ID5 at 72, each 32 below the one before; -1 marks a hidden panel.
        const int expectedY[8] = {8, -1, -1, 40, -1, 72, -1, -1};
        for (int id = 0; id < 8; ++id) {
            QCOMPARE(screen()->panel(id)->isVisibleTo(screen()), expectedY[id] >= 0);
            if (expectedY[id] >= 0) QCOMPARE(screen()->panel(id)->y(), expectedY[id] * kPanelScale);
        }
        QCOMPARE(screen()->buttonGroup()->y(), 106 * kPanelScale);
        QVERIFY(screen()->height() > screen()->buttonGroup()->geometry().bottom());
        QVERIFY(screen()->timer().isActive());
    }

    void thePositionIsKeptAcrossOpenings()
    {
        f->openOnline({0});
        const QRect area = screen()->screen()->availableGeometry();
        // A place where the whole window fits, then one partly off the screen.
        const QPoint inside(area.left() + std::max(0, area.width() - screen()->frameGeometry().width()) / 2,
                            area.top() + 40);
        // Near the bottom right corner, so most of the window would lie off the available area.
        const QPoint beyond(area.right() - 60, area.bottom() - 50);
        for (const QPoint& place : {inside, beyond}) {
            screen()->move(place);
            const QPoint at = screen()->pos();
            // Going offline closes the screen and stores its last position in the environment
            // settings, which the next opening reads back.
            QTest::mouseClick(f->window->findChild<QPushButton*>("OnlineButton"), Qt::LeftButton); // offline: closed
            QVERIFY(!screen());
            QCOMPARE(QPoint(f->session->config.environment.MESUREDISP_LEFT,
                            f->session->config.environment.MESUREDISP_TOP),
                     at);
            QTest::mouseClick(f->window->findChild<QPushButton*>("OnlineButton"), Qt::LeftButton);
            QVERIFY(screen());
            if (place == inside) {
                QCOMPARE(screen()->pos(), at);
            } else {
                // Kept inside the screen each time it opens (a window wider
                // than this small screen shows its left part).
                const QRect frame = screen()->frameGeometry();
                // The window is pulled left until its right edge fits, but never past the area's
                // left edge, and it must fit vertically.
                QVERIFY2(frame.left() == std::max(area.left(), area.right() + 1 - frame.width()) &&
                             frame.top() >= area.top() && frame.bottom() <= area.bottom(),
                         qPrintable(QStringLiteral("%1,%2 %3x%4").arg(screen()->x()).arg(screen()->y())
                                        .arg(screen()->width()).arg(screen()->height())));
            }
        }
    }

    void liveValuesAndAControllerThatStopsAnswering()
    {
        f->openOnline({0, 3, 5});
        f->sim->withController(5, [](sim::ControllerState& c) {
            c.signal.frozen = 0.25;
            c.displayUnit = 1;
        });
        // Waits until the frozen 0.25 shows as a value other than "0.0000", a judgement lamp is
        // lit and display unit 1 shows "V".
        QTRY_VERIFY_WITH_TIMEOUT(value(5) != "0.0000" && anyLampLit(5) &&
                                     screen()->panel(5)->volt()->text() == "V", 10000);
        // With only the id set, controller 5 stops answering entirely.
        sim::Fault silent;
        silent.id = 5;
        f->sim->addFault(silent);
        // No value (never a zero that reads as measured), no lamps, no "V";
        // the panel stays.
        QTRY_VERIFY_WITH_TIMEOUT(value(5).isEmpty() && !anyLampLit(5) && screen()->panel(5)->volt()->text().isEmpty(),
                                 10000);
        QVERIFY(screen()->panel(5)->isVisibleTo(screen()));
        // The others go on with the values their controllers hold, and the
        // line is not lost for one silent controller.
        for (int id : {0, 3}) f->sim->withController(id, [id](sim::ControllerState& c) { c.signal.frozen = 0.125 * (id + 1); });
        // The expected text comes from the simulator's own current value run through the same
        // formatter the screen uses, so the comparison does not depend on a hand-written number.
        const auto held = [&](int id) {
            QString v;
            f->sim->withController(id, [&](sim::ControllerState& c) {
                v = qs(measure::formatMeasuredValue(c.measuredValue(sim::Clock::now())));
            });
            return v;
        };
        QTRY_COMPARE_WITH_TIMEOUT(value(0), held(0), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(value(3), held(3), 10000);
        // Waits past the 3 s limit so that a line-lost banner would have appeared by now if one
        // silent controller counted against the line.
        QTest::qWait(4000); // past the line's 3 s rule
        QVERIFY(!f->window->findChild<QLabel*>("MainLineLostBanner") ||
                f->window->findChild<QLabel*>("MainLineLostBanner")->isHidden());
        QVERIFY(f->session->port.isOpen());
        QCOMPARE(value(0), held(0));
        QVERIFY(value(5).isEmpty());
        // It answers again: it is polled again and shows its value.
        f->sim->clearFaults();
        // A longer timeout than the others, leaving time for the silent controller to be polled
        // again.
        QTRY_COMPARE_WITH_TIMEOUT(value(5), held(5), 15000);
    }

    void noToTheVoltageQuestionSendsNothing()
    {
        f->openOnline({0, 3});
        f->sim->clearLog();
        QList<QuestionKind> kinds;
        // Records each question's kind and text and answers No, as a user declining would.
        f->op.setMessageHook([&](QuestionKind kind, const QString& text) -> std::optional<shell::Answer> {
            f->messages << text;
            kinds << kind;
            return shell::Answer::No;
        });
        QTest::mouseClick(button("DispVoltButton"), Qt::LeftButton);
        // Only one question is asked, and No is its default button.
        QCOMPARE(kinds, QList<QuestionKind>{QuestionKind::YesNoDefaultNo}); // No preselected
        QCOMPARE(f->messages, QStringList{f->text(shell::Msg::ConfirmDisplayScaleChange)});
        // Declining writes no WUT frame to any controller, and the button and worker are left
        // usable.
        QVERIFY(f->frames("WUT").empty());
        QVERIFY(button("DispVoltButton")->isEnabled());
        QVERIFY(f->nothingLeftBusy());

        f->op.setMessageHook([](QuestionKind, const QString&) { return std::optional{shell::Answer::Yes}; });
        QTest::mouseClick(button("DispVoltButton"), Qt::LeftButton);
        // Yes sends WUT1 to each connected controller in ID order, as "id:frame".
        QCOMPARE(f->frames("WUT"), (std::vector<std::string>{"0:WUT1", "3:WUT1"}));
    }

    void actionsReachOnlyTheCheckedControllers()
    {
        f->openOnline({0, 3, 5});
        // Unchecks every ID, including the ones not on the line.
        for (int id = 0; id < 8; ++id) f->setCheck(id, false);
        // An unchecked panel is greyed out but still shows live values.
        QVERIFY(!screen()->panel(3)->value()->isEnabled()); // greyed, still live
        f->sim->clearLog();
        QTest::mouseClick(button("ZeroSetButton"), Qt::LeftButton);
        // With no controller checked the zero set sends nothing and asks nothing, and the worker
        // resumes polling.
        QVERIFY(f->frames("WZS").empty());
        QVERIFY(f->messages.isEmpty());
        QVERIFY(f->nothingLeftBusy());
        QVERIFY(f->workerPollsAgain());

        // A failing controller is reported and skipped; the next one still gets it.
        f->setCheck(3, true);
        f->setCheck(5, true);
        QVERIFY(screen()->panel(3)->value()->isEnabled());
        sim::Fault fails;
        fails.id = 3;
        // Controller 3 answers polls but not the WZS write.
        fails.command = "WZS"; // silent to the write only
        f->sim->addFault(fails);
        f->sim->clearLog();
        // While the worker is paused nothing else may be started: the main
        // window waits, and so do the six buttons.
        bool mainWaited = false, buttonsWaited = false;
        // Notes whether the main window and the screen's buttons are disabled while the message is
        // up, then returns no answer.
        f->op.setMessageHook([&](QuestionKind, const QString& text) -> std::optional<shell::Answer> {
            f->messages << text;
            mainWaited = !f->window->isEnabled();
            buttonsWaited = !button("ZeroSetButton")->isEnabled();
            return std::nullopt;
        });
        QTest::mouseClick(button("ZeroCancelButton"), Qt::LeftButton);
        f->sim->clearFaults();
        QVERIFY(mainWaited && buttonsWaited);
        // The error names the skipped controller as "ID3" on its own line, above the skip text.
        QCOMPARE(f->messages, QStringList{QString("ID3\n") + f->text(shell::Msg::ErrorSkipController)});
        QCOMPARE(f->frames("WZS").back(), std::string("5:WZS1"));
        // Unchecked controller 0 receives no WZS frame at all.
        for (const auto& frame : f->frames("WZS")) QVERIFY(frame[0] != '0');
        QVERIFY(button("ZeroCancelButton")->isEnabled());
        QVERIFY(f->window->isEnabled());
        QVERIFY(f->nothingLeftBusy());
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(MeasuredValueWindowTest)
#include "measured_value_window_test.moc"
