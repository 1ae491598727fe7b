// CalculationSettingDialog against the simulator: the usable rows, a repeated
// ID moved with its message, the clear pass then the write pass, the stored
// table, and a failure that leaves the dialog open for another try.
#include "measure_windows_fixture.h"

#include "ui/measure/calculation_dialog_window.h"
#include "ui/radio_group.h"

#include <QComboBox>

using namespace tavimo;
using namespace tavimo::ui;

// Each test slot gets a fresh fixture from init() and loses it in cleanup(), so no simulator,
// window or message list carries over from one test to the next.
class CalculationDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MeasureWindowsFixture> f;

    // Clicks the mode-th button that findChildren returns for the row's type group; for example,
    // mode 2 clicks the third button, which the tests call A-B.
    static void pickType(CalculationSettingDialog& d, int row, int mode)
    {
        QTest::mouseClick(d.typeGroup(row)->findChildren<QAbstractButton*>().value(mode), Qt::LeftButton);
    }
    // Stands in for a user's choice on a list.
    static void pick(QComboBox* list, int id)
    {
        list->setCurrentIndex(id);
        // setCurrentIndex alone emits only currentIndexChanged, so activated is emitted by hand to
        // run the dialog's handlers as if the user had picked the item.
        Q_EMIT list->activated(id);
    }
    // The send button is found by its object name, and BitBtn2 is the one the cancel test presses.
    QPushButton* send(CalculationSettingDialog& d) { return d.findChild<QPushButton*>("BitBtn1"); }

private Q_SLOTS:
    void init() { f = std::make_unique<testkit::MeasureWindowsFixture>(); }
    void cleanup() { f.reset(); }

    void theCalculationButtonOpensItModallyAndCancelSendsNothing()
    {
        f->openOnline({0, 1});
        // A snapshot of the table, to show that Cancel leaves it unchanged.
        const auto before = f->session->model.calculations;
        bool seen = false;
        // The callback runs while the dialog is modal: it changes row 0's type and then presses
        // BitBtn2, so an edit that was cancelled must reach neither the line nor the table.
        f->whenModal<CalculationSettingDialog>([&](CalculationSettingDialog& d) {
            seen = true;
            pickType(d, 0, 2);
            QTest::mouseClick(d.findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
        });
        // The log is cleared so frames("WUC") counts only what this click sends.
        f->sim->clearLog();
        f->window->calculationSettingClicked();
        QVERIFY(seen);
        QVERIFY(f->frames("WUC").empty());
        QVERIFY(f->session->model.calculations == before);
    }

    void repeatedIdsAreMovedThenSendClearsAndWritesAndStoresTheTable()
    {
        f->openOnline({0, 1, 2, 3, 5});
        // Controller 5 starts with a calculation set; the expected frames show the clear pass
        // sending it WUC00 before any write.
        f->sim->withController(5, [](sim::ControllerState& c) {
            c.calcMode = 2;
            c.calcPartner = 3;
        });
        CalculationSettingDialog d(*f->window);
        d.show();
        // Five controllers: rows 1 and 2.
        for (int r = 0; r < 4; ++r) QCOMPARE(d.typeGroup(r)->isEnabled(), r < 2);
        QVERIFY(send(d)->isEnabled());
        QVERIFY(!d.listA(0)->isEnabled()); // type "NONE"

        pickType(d, 0, 1); // A+B
        QVERIFY(d.listA(0)->isEnabled());
        // B = 0 repeats A = 0, so the dialog shows DuplicateId once and moves B to index 7, the
        // highest free ID, while A stays at 0.
        pick(d.listB(0), 0); // repeats A (0): B moves to the highest free ID
        QCOMPARE(f->messages, QStringList{f->text(shell::Msg::DuplicateId)});
        QCOMPARE(d.listA(0)->currentIndex(), 0);
        QCOMPARE(d.listB(0)->currentIndex(), 7);
        pick(d.listA(0), 1);
        pick(d.listB(0), 5);
        // Distinct picks add no message, so the count stays at the one from the repeat.
        QCOMPARE(f->messages.size(), 1);
        pickType(d, 1, 2); // A-B on row 2 (A 2, B 3 from the table)

        f->sim->clearLog();
        f->messages.clear();
        QTest::mouseClick(send(d), Qt::LeftButton);
        QVERIFY(f->messages.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The clear pass comes first, then one frame per enabled row in row order. Each frame is
        // the ID A, then WUC, the mode and the ID B: row 1 is 1 with 5, giving 1:WUC15, and row 2
        // is mode 2 with 3, giving 2:WUC23.
        QCOMPARE(f->frames("WUC"), (std::vector<std::string>{"5:WUC00", "1:WUC15", "2:WUC23"}));
        const auto& table = f->session->model.calculations;
        QCOMPARE(table[0].MODE, 1);
        QCOMPARE(table[0].ID_A, 1);
        QCOMPARE(table[0].ID_B, 5);
        QVERIFY(table[1].ENABLED && table[1].MODE == 2);
        // Row 3 was never enabled, so its entry stays disabled in the stored table.
        QVERIFY(!table[2].ENABLED);
        QVERIFY(f->nothingLeftBusy());
    }

    // A table edited by hand: values without an item show their numbers,
    // never item 0; picking an item replaces the number.
    void valuesOutsideTheListsShowTheirNumbers()
    {
        f->openOnline({0, 1});
        // The fields are ENABLED, MODE, ID_A and ID_B, so mode 7, A 9 and B -1 all lie outside the
        // choices the dialog offers.
        f->session->model.calculations[0] = {true, 7, 9, -1};
        CalculationSettingDialog d(*f->window);
        d.show();
        QCOMPARE(d.typeGroup(0)->itemIndex(), -1);
        QCOMPARE(d.typeGroup(0)->outsideText(), QString("7"));
        QCOMPARE(d.listA(0)->currentIndex(), -1);
        QCOMPARE(d.listA(0)->placeholderText(), QString("9"));
        QCOMPARE(d.listB(0)->placeholderText(), QString("-1"));
        pickType(d, 0, 1);
        QCOMPARE(d.typeGroup(0)->itemIndex(), 1);
        // Picking a real type clears the number shown for the value that had no item.
        QCOMPARE(d.typeGroup(0)->outsideText(), QString());
        pick(d.listA(0), 0);
        QCOMPARE(d.listA(0)->currentIndex(), 0);
    }

    void aFailureInTheMiddleGivesTheMessageAndTheDialogStaysUsable()
    {
        f->openOnline({0, 1});
        CalculationSettingDialog d(*f->window);
        d.show();
        pickType(d, 0, 1);
        // Only WUC is faulted, so the read pass succeeds and the failure comes part way through
        // the send.
        sim::Fault fails;
        fails.command = "WUC"; // silent to the write pass
        f->sim->addFault(fails);
        f->sim->clearLog();
        QTest::mouseClick(send(d), Qt::LeftButton);
        // The faults are cleared after the click, so the second try meets a healthy line.
        f->sim->clearFaults();
        QCOMPARE(f->frames("RUC"), (std::vector<std::string>{"0:RUC0", "1:RUC0"})); // the clear pass came first
        QCOMPARE(f->messages, QStringList{f->text(shell::Msg::SettingSendFailed)});
        // After a failure the dialog stays shown and editable, so the user can send again without
        // opening it anew.
        QVERIFY(d.isVisible());
        QVERIFY(d.isEnabled());
        QVERIFY(send(d)->isEnabled());
        QVERIFY(d.typeGroup(0)->isEnabled());
        QVERIFY(f->nothingLeftBusy());
        QVERIFY(!f->window->fatalEnded());
        QVERIFY(f->workerPollsAgain());

        f->messages.clear();
        QTest::mouseClick(send(d), Qt::LeftButton); // the second try goes through
        QVERIFY(f->messages.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Row 0 with mode 1 goes to ID 0, which gives 0:WUC11.
        QCOMPARE(f->frames("WUC").back(), std::string("0:WUC11"));
    }
};

// QTEST_MAIN builds the application and runs every private slot, with init() and cleanup() around
// each one.
QTEST_MAIN(CalculationDialogTest)
#include "calculation_dialog_window_test.moc"
