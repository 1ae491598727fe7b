// The gauge study of the measured-value screen against the simulator: a type
// 1 study takes fresh readings of the values the simulator sent (each one
// answer, in order, never a held one twice) and shows n, mean, sigma, Cg
// and Cgk as computed directly from them; a linearity study over three reference parts (the
// simulated value set for each) shows the slope and intercept known by
// hand; Cancel and a line lost mid-study end it with their message; the
// report saved holds the Cg shown, and a file that is not a report is left
// byte for byte; "Gauge study..." opens the dialog with the controllers and
// the calibration positions.
#include "measure_windows_fixture.h"

#include "../../core/files/temp_folder.h"
#include "report/report_header.h"
#include "text/quantity_text.h"
#include "ui/measure/gauge_study_dialog.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/measured_value_window.h"
#include "ui/measure/report_header_dialog.h"
#include "ui/measure/spc_report_saver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QTableWidget>

#include <cmath>
#include <mutex>

using namespace tavimo;
using namespace tavimo::ui;

namespace {

QString quantity(double v, text::Quantity q)
{
    return qs(text::quantityText(v, q));
}

// The measured values the simulator sent one controller, in order.
class SentValues {
public:
    SentValues(sim::Simulator& s, int id)
    {
        s.setAnswerListener([this, id](int from, const std::string& mnemonic, const std::string& answer) {
            const std::size_t at = answer.find("$RMD");
            if (from != id || mnemonic != "MD" || at == std::string::npos || answer.size() < at + 14) return;
            const double v = std::stod(answer.substr(at + 5, 9)); // "+000.3456" after "$RMD" and the ID
            std::lock_guard lock(mutex_);
            values_.push_back(v);
        });
    }
    std::vector<double> values() const
    {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<double> values_;
};

} // namespace

class GaugeStudyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MeasureWindowsFixture> f;

    MeasuredValueWindow* screen() { return qobject_cast<MeasuredValueWindow*>(f->window->openScreen()); }

    // The dialog on the open screen, fed its ticks, shown without its own
    // event loop (the button runs it modally; the tests drive it from here).
    GaugeStudyDialog* openDialog()
    {
        if (!screen()) return nullptr;
        GaugeStudyDialog* d = screen()->liveData()->makeGaugeStudy();
        d->show();
        return d;
    }

    static void freeze(sim::Simulator& s, int id, double mm)
    {
        s.withController(id, [mm](sim::ControllerState& c) { c.signal.frozen = mm; });
    }

    // Holds `mm` until the screen's newest tick shows it read fresh.
    bool hold(double mm)
    {
        freeze(*f->sim, 0, mm);
        return QTest::qWaitFor(
            [&] {
                const auto& r = screen()->liveData()->pump().last().at(0);
                return r.fresh() && r.value == mm;
            },
            10000);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<testkit::MeasureWindowsFixture>(); }
    void cleanup() { f.reset(); }

    void aType1StudyIsTheValuesTheSimulatorSentAndItsReportHoldsItsCg()
    {
        f->openOnline({0, 3}, true);
        QTRY_VERIFY_WITH_TIMEOUT(screen(), 10000);
        SentValues sent(*f->sim, 0);
        // A polling cycle longer than a tick (each answer well within the
        // timeout): some ticks hold ID0's previous reading, which is no new
        // reading.
        for (int id : {0, 3}) f->sim->addFault({sim::FaultKind::Delay, id, "MD", -1, 120});
        GaugeStudyDialog* d = openDialog();
        QCOMPARE(d->controllerBox()->count(), 2);
        QCOMPARE(d->controllerBox()->currentData().toInt(), 0);
        QCOMPARE(d->perReferenceBox()->value(), 25);
        d->referenceEdit()->setText("0.4");
        d->toleranceEdit()->setText("1.5");
        d->perReferenceBox()->setValue(20);
        QTest::mouseClick(d->startButton(), Qt::LeftButton);
        QVERIFY(d->studying());
        QVERIFY(!d->startButton()->isEnabled() && d->cancelButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(d->taking() && d->taking()->taken() >= 1, 10000);
        QCOMPARE(d->progressBar()->maximum(), 20);
        QCOMPARE(d->statusLabel()->text(),
                 f->text(shell::Msg::GaugeTakingType1).arg(0).arg(d->taking()->taken()).arg(20));
        QTRY_VERIFY2_WITH_TIMEOUT(d->hasResult(), qPrintable(d->statusLabel()->text()), 60000);
        QVERIFY(!d->studying());
        QCOMPARE(d->statusLabel()->text(), f->text(shell::Msg::GaugeDone).arg(20).arg(0));

        // Every reading is an answer the simulator sent, each answer taken
        // at most once, in the order sent (a held reading is no reading).
        const auto& study = *d->type1Study();
        std::vector<double> readings;
        for (const auto& p : study.readings) readings.push_back(p.location);
        QCOMPARE(readings.size(), std::size_t(20));
        const std::vector<double> values = sent.values();
        std::size_t at = 0;
        for (double r : readings) {
            while (at < values.size() && values[at] != r) ++at;
            QVERIFY2(at < values.size(), qPrintable(QString::number(r, 'f', 4) + " was not sent (in this order)"));
            ++at;
        }
        // n, mean, sigma, Cg and Cgk as computed here from those readings.
        double mean = 0;
        for (double r : readings) mean += r;
        mean /= 20;
        double ss = 0;
        for (double r : readings) ss += (r - mean) * (r - mean);
        const double s = std::sqrt(ss / 19);
        QVERIFY(s > 0);
        QCOMPARE(d->resultCell("n"), QString("20"));
        QCOMPARE(d->resultCell("mean"), quantity(mean, text::Quantity::Mean));
        QCOMPARE(d->resultCell("sigma"), quantity(s, text::Quantity::Sigma));
        QCOMPARE(d->resultCell("bias"), quantity(mean - 0.4, text::Quantity::Mean));
        const QString cg = quantity(0.2 * 1.5 / (6 * s), text::Quantity::Index);
        QCOMPARE(d->resultCell("cg"), cg);
        QCOMPARE(d->resultCell("cgk"), quantity((0.15 - std::abs(mean - 0.4)) / (3 * s), text::Quantity::Index));
        const bool capable = 0.2 * 1.5 / (6 * s) >= 1.33 && (0.15 - std::abs(mean - 0.4)) / (3 * s) >= 1.33;
        QCOMPARE(d->resultCell("verdict"), f->text(capable ? shell::Msg::GaugeCapable : shell::Msg::GaugeNotCapable));

        // The report: its details asked first, then the file; the Cg shown
        // is in it. A file that is not a report is refused and left as it was.
        const std::string path = f->dir.path().toStdString() + "/gauge.html";
        const std::string other = f->dir.path().toStdString() + "/notes.html";
        files::testing::writeAll(other, "<p>my own notes</p>\n");
        std::string target = path;
        QStringList told;
        d->saveReport = [&](const std::function<std::string(const report::ReportSettings&)>& html) {
            saveReport(html, [d] { return askReportHeader(d); }, [&] { return qs(target); },
                       [&](const QString& t) { told << t; });
        };
        f->whenModal<ReportHeaderDialog>([](ReportHeaderDialog& h) {
            h.lineEdit(0)->setText("Probe <7> check");
            h.findChild<QDialogButtonBox*>("ReportHeaderButtons")->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(d->saveButton()->isEnabled());
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(told, QStringList{f->text(shell::Msg::SpcReportWritten).arg(qs(path))});
        const std::string bytes = files::testing::readAll(path);
        const std::string cgRow = "<tr data-key=\"cg\"><th>Cg</th><td class=\"num\">" + utf8(cg) + "</td></tr>";
        QVERIFY2(bytes.find(cgRow) != std::string::npos, cgRow.c_str());
        QVERIFY(bytes.find("<h1>Probe &lt;7&gt; check</h1>") != std::string::npos);

        target = other;
        f->whenModal<ReportHeaderDialog>([](ReportHeaderDialog& h) {
            h.findChild<QDialogButtonBox*>("ReportHeaderButtons")->button(QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(told.size(), 2);
        QVERIFY2(told[1].contains(qs(other)), qPrintable(told[1]));
        QCOMPARE(files::testing::readAll(other), std::string("<p>my own notes</p>\n"));
        f->close();
    }

    void aLinearityStudyOverThreePartsHasTheSlopeAndInterceptKnownByHand()
    {
        f->openOnline({0}, true);
        QTRY_VERIFY_WITH_TIMEOUT(screen(), 10000);
        GaugeStudyDialog* d = openDialog();
        d->kindBox()->setCurrentIndex(d->kindBox()->findData(int(gauge::GaugeKind::Linearity)));
        // The head (HT-01, 0.8 mm) gives the calibration positions.
        QCOMPARE(d->referencesEdit()->text(), QString("0.0000 0.4000 0.8000"));
        d->referencesEdit()->setText("0.2 0.4 0.6");
        d->pvEdit()->setText("0.5");
        QTest::mouseClick(d->startButton(), Qt::LeftButton);
        QVERIFY(d->studying());
        // Each part read 0.001, 0.003 and 0.005 mm high: bias = 0.01 ref - 0.001.
        const double reads[] = {0.2010, 0.4030, 0.6050};
        const char* refs[] = {"0.2000", "0.4000", "0.6000"};
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(d->taking() && d->taking()->waiting() && d->taking()->reference() == std::size_t(i),
                                     20000);
            QCOMPARE(d->statusLabel()->text(), f->text(shell::Msg::GaugePutPart).arg(refs[i], "mm").arg(0));
            QVERIFY(d->continueButton()->isEnabled());
            QVERIFY(hold(reads[i]));
            QTest::mouseClick(d->continueButton(), Qt::LeftButton);
            QVERIFY(!d->continueButton()->isEnabled());
        }
        QTRY_VERIFY_WITH_TIMEOUT(d->hasResult(), 30000);
        QCOMPARE(d->resultCell("n"), QString("75"));
        QCOMPARE(d->resultCell("ref0"), QString("0.001000"));
        QCOMPARE(d->resultCell("ref1"), QString("0.003000"));
        QCOMPARE(d->resultCell("ref2"), QString("0.005000"));
        QCOMPARE(d->resultCell("slope"), QString("0.010000"));
        QCOMPARE(d->resultCell("intercept"), QString("-0.001000"));
        QCOMPARE(d->resultCell("r2"), QString("1.000"));
        // The fit is exact: no spread to test the coefficients against.
        QCOMPARE(d->resultCell("slope", 2), QString("-"));
        QCOMPARE(d->resultCell("intercept", 3), QString("-"));
        QCOMPARE(d->resultCell("pv"), QString("0.5000"));
        QCOMPARE(d->resultCell("linearity"), QString("0.005000"));
        QCOMPARE(d->resultCell("percent_linearity"), QString("1.000"));
        f->close();
    }

    void cancelAndALostLineEndTheStudyWithTheirMessage()
    {
        f->linkPath = f->dir.path().toStdString() + "/line";
        f->openOnline({0, 3}, true);
        QTRY_VERIFY_WITH_TIMEOUT(screen(), 10000);
        GaugeStudyDialog* d = openDialog();
        d->referenceEdit()->setText("0.4");
        d->toleranceEdit()->setText("x");
        QTest::mouseClick(d->startButton(), Qt::LeftButton);
        QVERIFY(!d->studying());
        QCOMPARE(d->statusLabel()->text(), f->text(shell::Msg::GaugeBadTolerance));
        d->toleranceEdit()->setText("1");
        d->perReferenceBox()->setValue(1000);
        QTest::mouseClick(d->startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(d->taking() && d->taking()->taken() >= 2, 10000);
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QVERIFY(!d->studying() && !d->hasResult());
        QCOMPARE(d->statusLabel()->text(), f->text(shell::Msg::GaugeCancelled));
        QVERIFY(d->startButton()->isEnabled() && !d->cancelButton()->isEnabled());

        QTest::mouseClick(d->startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(d->taking() && d->taking()->taken() >= 2, 10000);
        f->sim->stop();
        f->link.remove();
        QTRY_VERIFY_WITH_TIMEOUT(!d->studying(), 15000);
        QCOMPARE(d->statusLabel()->text(), f->text(shell::Msg::GaugeLineLost));
        QVERIFY(!d->hasResult() && !d->saveButton()->isEnabled());
        QVERIFY(!f->window->fatalEnded());
        f->close();
    }

    // Run modally as the button runs it: the line lost mid-study ends the
    // study; the line back with other controllers leaves the dialog (and
    // the screen under it) in place, its Start refused, until it is closed;
    // then the screen is opened anew.
    void theLineBackWithOtherControllersWaitsForTheDialog()
    {
        f->linkPath = f->dir.path().toStdString() + "/line";
        f->openOnline({0, 3}, true);
        QTRY_VERIFY_WITH_TIMEOUT(screen(), 10000);
        const QPointer<MeasuredValueWindow> before = screen();
        std::unique_ptr<sim::Simulator> second;
        sim::PortLink secondLink;
        QStringList seen;
        bool screenKept = false, startRefused = false;
        f->whenModal<GaugeStudyDialog>([&](GaugeStudyDialog& d) {
            d.referenceEdit()->setText("0.4");
            d.toleranceEdit()->setText("1");
            d.perReferenceBox()->setValue(1000);
            d.startButton()->click();
            QTest::qWaitFor([&] { return d.taking() && d.taking()->taken() >= 2; }, 10000);
            f->sim->stop();
            f->link.remove();
            QTest::qWaitFor([&] { return !d.studying(); }, 15000);
            seen << d.statusLabel()->text();
            second = std::make_unique<sim::Simulator>(sim::SimulatorOptions{{0, 1, 3}});
            std::string error;
            if (second->start()) secondLink.create(second->portPath(), f->linkPath, error);
            QTest::qWaitFor([&] { return !d.startButton()->isEnabled(); }, 15000);
            seen << d.statusLabel()->text();
            // A while for the main window to try reopening the screen.
            QTest::qWait(1000);
            screenKept = before && screen() == before;
            d.startButton()->click();
            startRefused = !d.studying();
            d.reject();
        });
        QTest::mouseClick(before->liveData()->gaugeButton(), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{f->text(shell::Msg::GaugeLineLost), f->text(shell::Msg::GaugeControllersChanged)}));
        QVERIFY(screenKept);
        QVERIFY(startRefused);
        QTRY_VERIFY_WITH_TIMEOUT(before.isNull() && screen(), 15000);
        QVERIFY(!f->window->fatalEnded());
        f->close();
        second->stop();
    }

    void theButtonOpensTheDialogWithTheConnectedControllers()
    {
        f->openOnline({0, 3}, false);
        QTRY_VERIFY_WITH_TIMEOUT(screen(), 10000);
        LiveDataPanel* panel = screen()->liveData();
        QCOMPARE(panel->gaugeButton()->text(), f->text(shell::Msg::GaugeButton));
        QStringList seen;
        bool saves = false;
        f->whenModal<GaugeStudyDialog>([&](GaugeStudyDialog& d) {
            for (int i = 0; i < d.controllerBox()->count(); ++i) seen << d.controllerBox()->itemText(i);
            saves = d.saveReport != nullptr && panel->gaugeStudy() == &d;
            d.reject();
        });
        QTest::mouseClick(panel->gaugeButton(), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"ID0", "ID3"}));
        QVERIFY(saves);
        QVERIFY(!panel->gaugeStudy());
        f->close();
    }
};

QTEST_MAIN(GaugeStudyTest)
#include "gauge_study_test.moc"
