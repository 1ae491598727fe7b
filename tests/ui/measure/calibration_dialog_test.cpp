// CalibrationDialog against the simulator: one CG per button in order, the
// enabling per step, a failing step, Cancel and the remembered position.
#include "measure_windows_fixture.h"

#include "calibration/calibration_position.h"
#include "ui/measure/calibration_dialog.h"
#include "ui/radio_group.h"

#include <QTabBar>

using namespace tavimo;
using namespace tavimo::ui;
using calibration::CalibrationButton;

// Each test slot gets a fresh fixture, and the helpers below assume that openOnController2 has run
// first.
class CalibrationDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MeasureWindowsFixture> f;

    // Controller 2 selected in the main window.
    void openOnController2()
    {
        f->openOnline({0, 2});
        // Selecting tab 2 makes controller 2 current, and the dialog takes its controller from
        // that choice.
        f->window->findChild<QTabBar*>("ControlerTab")->setCurrentIndex(2);
        QCOMPARE(f->window->state().controller(), 2);
        // Clearing the log here means that only the dialog's own CG frames are counted.
        f->sim->clearLog();
    }
    static void click(CalibrationDialog& d, CalibrationButton b) { QTest::mouseClick(d.button(b), Qt::LeftButton); }
    // Which of Button1..Button6 are enabled, as "100001".
    static QString enabling(CalibrationDialog& d)
    {
        // The order is Start, Zero, Half, Full, End, Cancel, so "100001" means that only Start and
        // Cancel are enabled.
        QString s;
        for (auto b : {CalibrationButton::Start, CalibrationButton::Zero, CalibrationButton::Half,
                       CalibrationButton::Full, CalibrationButton::End, CalibrationButton::Cancel})
            s += d.button(b)->isEnabled() ? '1' : '0';
        return s;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<testkit::MeasureWindowsFixture>(); }
    void cleanup() { f.reset(); }

    void theCalibrationButtonOpensItModally()
    {
        openOnController2();
        bool seen = false;
        f->whenModal<CalibrationDialog>([&](CalibrationDialog& d) {
            // This is true only when the procedure targets the controller chosen in the main
            // window.
            seen = d.procedure().controllerId() == 2;
            click(d, CalibrationButton::Cancel);
        });
        f->window->CLBButtonClick();
        QVERIFY(seen);
        // Cancel is pressed before Start, so no CG may go out.
        QVERIFY(f->frames("WCG").empty());
    }

    void oneCgPerButtonInOrderWithTheEnablingOfEachStep()
    {
        openOnController2();
        CalibrationDialog d(*f->window);
        d.show();
        QCOMPARE(d.button(CalibrationButton::Start)->text(), qs("キャリブレーション開始"));
        QCOMPARE(enabling(d), QString("100001"));
        QVERIFY(d.targetGroup()->isEnabled());
        // The measurement target can be changed only before Start; the later steps check that it
        // is locked.
        QTest::mouseClick(d.targetGroup()->findChildren<QAbstractButton*>().value(1), Qt::LeftButton); // "Current"
        const struct {
            CalibrationButton button;
            const char* after;
        } steps[] = {{CalibrationButton::Start, "010001"},
                     {CalibrationButton::Zero, "001001"},
                     {CalibrationButton::Half, "000101"},
                     {CalibrationButton::Full, "000011"}};
        for (const auto& s : steps) {
            click(d, s.button);
            QCOMPARE(enabling(d), QString(s.after));
            QVERIFY(!d.targetGroup()->isEnabled());
            QVERIFY(d.isVisible());
        }
        click(d, CalibrationButton::End);
        // Five frames go to controller 2 in button order: WCG9 for Start, then WCG1 to WCG4 for
        // Zero, Half, Full and End.
        QCOMPARE(f->frames("WCG"), (std::vector<std::string>{"2:WCG9", "2:WCG1", "2:WCG2", "2:WCG3", "2:WCG4"}));
        QCOMPARE(f->messages, QStringList{f->text(shell::Msg::CalibrationFinished)});
        QVERIFY(!d.isVisible());
        QVERIFY(f->nothingLeftBusy());
    }

    void aFailedStepClosesSendsNothingMoreAndTheWorkerRunsAgain()
    {
        openOnController2();
        CalibrationDialog d(*f->window);
        d.show();
        click(d, CalibrationButton::Start);
        sim::Fault fails;
        // The alarm fault hits the next CG, which is the one that Zero sends.
        fails.kind = sim::FaultKind::Alarm;
        fails.command = "CG";
        f->sim->addFault(fails);
        click(d, CalibrationButton::Zero);
        QCOMPARE(f->messages, QStringList{f->text(shell::Msg::CommunicationErrorStop)});
        QVERIFY(!d.isVisible());
        // All six buttons are disabled after the failure, so the dialog offers no further step.
        QCOMPARE(enabling(d), QString("000000"));
        f->sim->clearFaults();
        // A snapshot of the frames, to show that the later Half click sends nothing.
        const auto sent = f->frames("WCG");
        click(d, CalibrationButton::Half); // nothing is offered any more
        QCOMPARE(f->frames("WCG"), sent);
        QVERIFY(f->nothingLeftBusy());
        QVERIFY(!f->window->fatalEnded());
        QVERIFY(f->workerPollsAgain());
    }

    void cancelSendsNothingAndThePositionIsKept()
    {
        openOnController2();
        // The inner block ends the dialog's life before the stored position is read.
        QPoint at;
        {
            CalibrationDialog d(*f->window);
            d.show();
            d.move(120, 90);
            // pos() is read back instead of assuming (120, 90), since the window system may place
            // the dialog elsewhere.
            at = d.pos();
            click(d, CalibrationButton::Start);
            // The log is cleared after Start, so the empty WCG list shows that Cancel sent
            // nothing.
            f->sim->clearLog();
            click(d, CalibrationButton::Cancel);
            QCOMPARE(f->messages, QStringList{f->text(shell::Msg::CalibrationStopped)});
            QVERIFY(f->frames("WCG").empty());
            QVERIFY(!d.isVisible());
        }
        // The position kept in the configuration file must equal where the dialog last stood.
        const auto kept = calibration::loadCalibrationPosition(f->configPath());
        QCOMPARE(QPoint(kept.FORM_LEFT, kept.FORM_TOP), at);
        CalibrationDialog again(*f->window);
        again.show();
        // A new dialog opens at the kept position.
        QCOMPARE(again.pos(), at);
    }
};

QTEST_MAIN(CalibrationDialogTest)
#include "calibration_dialog_test.moc"
