// The SPC screen: ticks handed to its live SPC show the violation marked red
// at its index and listed with its rule, the capability table equals a
// direct computation (with the judgement limits, then with the limits
// entered), the settings survive a restart through the configuration file,
// and against the simulator a step in the value is the violation found;
// the report's details asked before saving reach the file, Cancel writes none.
#include "spc_screen_fixture.h"

#include "report/controller_section.h"
#include "catalog/catalog.h"
#include "stats/spc_cells.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/spc_live.h"
#include "ui/measure/spc_plots.h"
#include "ui/measure/report_header_dialog.h"
#include "ui/measure/spc_report_saver.h"
#include "ui/measure/spc_window.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

using namespace tavimo;
using namespace tavimo::ui;

namespace {

// -2, 0, 2, -1, 1 thousandths around 1, repeating; a spike of 10 at `spike`.
double valueAt(int i, int spike) { return i == spike ? 1.010 : 1.0 + 0.001 * ((i * 7) % 5 - 2); }

sinks::LiveTick tickOf(int i, double v)
{
    sinks::LiveTick t;
    t.time = std::chrono::system_clock::time_point{} + std::chrono::seconds(1700000000 + i);
    t.number = static_cast<std::uint64_t>(i + 1);
    t.ids = {0};
    t.readings[0] = tavimo::sinks::freshReading(v, sinks::Judgement::Go, false);
    return t;
}

struct Direct {
    double mean = 0, sigmaOverall = 0, sigmaWithin = 0;
};

Direct direct(const std::vector<double>& xs)
{
    Direct d;
    for (double x : xs) d.mean += x;
    d.mean /= static_cast<double>(xs.size());
    double ss = 0, mr = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        ss += (xs[i] - d.mean) * (xs[i] - d.mean);
        if (i > 0) mr += std::abs(xs[i] - xs[i - 1]);
    }
    d.sigmaOverall = std::sqrt(ss / static_cast<double>(xs.size() - 1));
    d.sigmaWithin = mr / static_cast<double>(xs.size() - 1) / (2 / std::sqrt(std::numbers::pi)); // d2(2)
    return d;
}

// Cp, Cpk, Pp, Ppk as written: the direct computation's value rounded from
// its shortest decimal text, half away from zero, at three decimals.
struct Indices {
    const char *cp, *cpk, *pp, *ppk;
};

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A configuration file holding `text`, in `dir`.
std::filesystem::path configWith(const QTemporaryDir& dir, const std::string& text)
{
    const std::filesystem::path config = dir.path().toStdString() + "/Tavimo.INI";
    std::ofstream(config, std::ios::binary) << text;
    return config;
}

} // namespace

class SpcWindowTest : public QObject {
    Q_OBJECT

    QString cell(QTableWidget* t, int row, int column)
    {
        const auto* item = t->item(row, column);
        return item ? item->text() : QString();
    }

    // Cp, Cpk, Pp, Ppk as the table shows them, against the texts of a
    // direct computation.
    void compareIndices(SpcWindow& w, const Indices& want)
    {
        auto* t = w.capabilityTable();
        QCOMPARE(cell(t, sinks::kSpcCp, 0), QString(want.cp));
        QCOMPARE(cell(t, sinks::kSpcCpk, 0), QString(want.cpk));
        QCOMPARE(cell(t, sinks::kSpcPp, 0), QString(want.pp));
        QCOMPARE(cell(t, sinks::kSpcPpk, 0), QString(want.ppk));
    }

private Q_SLOTS:
    void aKnownSequenceShowsItsViolationAndCapability()
    {
        QTemporaryDir dir;
        const auto config = configWith(dir, "[SPC]\r\nRULES=we\r\nBASELINE=25\r\n");
        sinks::LiveSinks sinks;
        SpcLive live(sinks, config);
        sinks::LiveStats stats;
        stats.setLimits(0, sinks::Limits{1.006, 0.994});
        live.setJudgementLimits(stats);
        SpcWindow w(live, [] { return std::vector<int>{0}; }, nullptr);
        w.show();
        constexpr int kSpike = 30, kCount = 40;
        std::vector<double> xs;
        for (int i = 0; i < kCount; ++i) {
            xs.push_back(valueAt(i, kSpike));
            const auto t = tickOf(i, xs.back());
            sinks.tick(t);
            live.tick(t);
        }
        w.refresh();

        // The limits frozen from the first 25 values, as computed here.
        const Direct base = direct({xs.begin(), xs.begin() + 25});
        auto* location = w.locationChart();
        QCPGraph* ucl = namedGraph(location, "UCL");
        QVERIFY(ucl && ucl->dataCount() == 2);
        QVERIFY(std::abs(ucl->data()->at(0)->value - (base.mean + 3 * base.sigmaWithin)) < 1e-12);
        QVERIFY(std::abs(namedGraph(location, "CL")->data()->at(0)->value - base.mean) < 1e-12);
        QCOMPARE(namedGraph(location, "points")->dataCount(), kCount);
        // The spike marked red on the location chart, at its index only.
        QCPGraph* marks = namedGraph(location, "violations");
        QCOMPARE(marks->dataCount(), 1);
        QCOMPARE(marks->data()->at(0)->key, double(kSpike));
        QCOMPARE(marks->data()->at(0)->value, 1.010);
        QCOMPARE(marks->scatterStyle().pen().color(), QColor(Qt::red));
        // ...and listed with its rule, chart, index and value.
        auto* list = w.violationsTable();
        bool listed = false;
        for (int r = 0; r < list->rowCount(); ++r)
            if (cell(list, r, 1) == "I") {
                QVERIFY(!listed);
                listed = true;
                QCOMPARE(cell(list, r, 0), "1: " + msgText(shell::Msg::ReportRule1));
                QCOMPARE(cell(list, r, 2), QString::number(kSpike));
                QCOMPARE(cell(list, r, 4), "1.010000");
                QVERIFY(cell(list, r, 3).endsWith(
                    QDateTime::fromSecsSinceEpoch(1700000000 + kSpike).toString("HH:mm:ss.000")));
            }
        QVERIFY(listed);
        // The moving ranges into and out of the spike on the MR chart.
        QCPGraph* mr = namedGraph(w.dispersionChart(), "violations");
        QCOMPARE(mr->dataCount(), 2);
        QCOMPARE(mr->data()->at(0)->key, double(kSpike));
        QCOMPARE(mr->data()->at(1)->key, double(kSpike + 1));

        // The table equals a direct computation (mean 1.0003, sigma within
        // 0.0024314431..., overall 0.0021025015...), against the judgement
        // limits: Cp 0.8225567..., Cpk 0.7814289..., Pp 0.9512478...,
        // Ppk 0.9036854....
        const Direct all = direct(xs);
        QVERIFY(std::abs(all.mean - 1.0003) < 1e-12);
        auto* t = w.capabilityTable();
        QCOMPARE(cell(t, sinks::kSpcCount, 0), QString::number(kCount));
        QCOMPARE(cell(t, sinks::kSpcMean, 0), "1.000300");
        QCOMPARE(cell(t, sinks::kSpcSigmaWithin, 0), "0.002431");
        QCOMPARE(cell(t, sinks::kSpcSigmaOverall, 0), "0.002103");
        QCOMPARE(cell(t, sinks::kSpcCpm, 0), "-");
        QCOMPARE(cell(t, sinks::kSpcSkipped, 0), "0");
        compareIndices(w, {"0.823", "0.781", "0.951", "0.904"});
        QCOMPARE(w.findChild<QLabel*>("SpcSpecSource")->text(), msgText(shell::Msg::SpcSpecFromJudgement));
        QVERIFY(namedGraph(w.histogramChart(), "curve") && namedGraph(w.histogramChart(), "LSL"));

        // Limits entered change the indices as computed (2.0563919...,
        // 1.4120557..., 2.3781195..., 1.6329754...), Cpm with the target.
        const Indices kSpecIndices{"2.056", "1.412", "2.378", "1.633"};
        w.lslEdit()->setText("0.99");
        w.uslEdit()->setText("1.02");
        w.targetEdit()->setText("1.001");
        w.apply();
        QCOMPARE(w.statusLabel()->text(), msgText(shell::Msg::SpcSpecSet).arg(0));
        compareIndices(w, kSpecIndices);
        // 0.03 / (6 sqrt(sigma_overall^2 + (mean - 1.001)^2)) = 2.2563505...
        QCOMPARE(cell(t, sinks::kSpcCpm, 0), "2.256");
        QCOMPARE(w.findChild<QLabel*>("SpcSpecSource")->text(), msgText(shell::Msg::SpcSpecFromUser));
        QCOMPARE(namedGraph(location, "USL")->data()->at(0)->value, 1.02);

        // A limit that does not read is refused and changes nothing.
        w.uslEdit()->setText("0.5");
        w.apply();
        QCOMPARE(w.statusLabel()->text(), msgText(shell::Msg::SpcBadSpec));
        compareIndices(w, kSpecIndices);

        // "Save report..." waits for its hook, then hands it what is shown.
        QVERIFY(!w.saveReportButton()->isEnabled());
        std::vector<spc::SpcAnalysis> saved;
        w.setSaveReport([&saved](const spc::SpcAnalysis& a) { saved.push_back(a); });
        QTest::mouseClick(w.saveReportButton(), Qt::LeftButton);
        QCOMPARE(saved.size(), std::size_t(1));
        QCOMPARE(saved[0].controllers.size(), std::size_t(1));
        QCOMPARE(saved[0].controllers[0].points.size(), std::size_t(kCount));
        QCOMPARE(saved[0].controllers[0].values, xs);
        QCOMPARE(saved[0].controllers[0].options.spec->upper, 1.02);

        // The charts replot on the next turn of the event loop.
        w.uslEdit()->setText("1.02");
        QCoreApplication::processEvents();
        if (qEnvironmentVariableIsSet("TAVIMO_SPC_SHOT")) w.grab().save(qEnvironmentVariable("TAVIMO_SPC_SHOT"));
    }

    // Every line of the charts carries its name and value as the report
    // labels it, every axis its unit, and the list shows the whole rule
    // name, in both languages.
    void everyLineIsNamedAndEveryAxisHasItsUnit_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << int(shell::Language::English);
        QTest::newRow("Japanese") << int(shell::Language::Japanese);
    }

    void everyLineIsNamedAndEveryAxisHasItsUnit()
    {
        QFETCH(int, language);
        const auto lang = static_cast<shell::Language>(language);
        auto& catalog = shell::Catalog::instance();
        const shell::Language before = catalog.language();
        catalog.setLanguage(lang);
        QTemporaryDir dir;
        const auto config = configWith(dir, "[SPC]\r\nRULES=we\r\nBASELINE=25\r\n");
        sinks::LiveSinks sinks;
        SpcLive live(sinks, config);
        SpcWindow w(live, [] { return std::vector<int>{0}; }, nullptr);
        w.show();
        // The spike beyond 3 sigma (rule 1), then two of three beyond 2
        // sigma on one side (rule 2).
        for (int i = 0; i < 40; ++i) {
            const double v = i == 34 || i == 35 ? 1.0052 : valueAt(i, 30);
            const auto t = tickOf(i, v);
            sinks.tick(t);
            live.tick(t);
            w.refresh(); // as the screen does, tick by tick
        }
        w.lslEdit()->setText("0.99");
        w.uslEdit()->setText("1.02");
        w.targetEdit()->setText("1.001");
        w.apply();
        w.refresh();
        const auto analysis = live.analysis({0});
        const spc::ControllerAnalysis& a = analysis.controllers.front();
        QVERIFY(a.limits);

        // The labels of a chart: its text items, each at its line's value.
        const auto labels = [](QCustomPlot* plot) {
            QStringList out;
            for (int i = 0; i < plot->itemCount(); ++i)
                if (auto* text = qobject_cast<QCPItemText*>(plot->item(i))) out << text->text();
            out.sort();
            return out;
        };
        const auto expected = [](std::vector<report::Level> levels) {
            QStringList out;
            for (const auto& l : levels) out << QString::fromStdString(l.label);
            out.sort();
            return out;
        };
        auto spec = report::specLevels(a, lang);
        QCOMPARE(spec.size(), std::size_t(3));
        auto location = report::limitLevels(a.limits->location);
        location.insert(location.end(), spec.begin(), spec.end());
        QCOMPARE(labels(w.locationChart()), expected(location));
        QCOMPARE(labels(w.dispersionChart()), expected(report::limitLevels(a.limits->dispersion)));
        QCOMPARE(labels(w.histogramChart()), expected(spec));
        // The report's own words for two of them.
        QVERIFY(labels(w.locationChart()).contains("UCL " + QString::fromStdString(report::labelNumber(a.limits->location.upper))));
        QVERIFY(labels(w.histogramChart()).contains(msgText(shell::Msg::ReportTarget) + " 1.001000"));

        const QString subgroup = msgText(shell::Msg::ReportSubgroupAxis);
        QCOMPARE(w.locationChart()->xAxis->label(), subgroup);
        QCOMPARE(w.locationChart()->yAxis->label(), QString("I (mm)"));
        QCOMPARE(w.dispersionChart()->xAxis->label(), subgroup);
        QCOMPARE(w.dispersionChart()->yAxis->label(), QString("MR (mm)"));
        QCOMPARE(w.histogramChart()->xAxis->label(), QString("mm"));
        QCOMPARE(w.histogramChart()->yAxis->label(), msgText(shell::Msg::ReportFrequency));

        // Each rule's whole name fits its column.
        auto* list = w.violationsTable();
        QCoreApplication::processEvents();
        QSet<int> rules;
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString text = cell(list, r, 0);
            rules << text.section(':', 0, 0).toInt();
            const int room = list->visualItemRect(list->item(r, 0)).width();
            const int needed = list->fontMetrics().horizontalAdvance(text);
            QVERIFY2(room >= needed, qPrintable(QStringLiteral("%1: %2 < %3").arg(text).arg(room).arg(needed)));
        }
        QVERIFY(rules.contains(1) && rules.contains(2));
        catalog.setLanguage(before);
    }

    // "Save report..." asks for the report's details first: what is entered
    // reaches the saved file (escaped once), is offered again for the next
    // report, and Cancel asks for no file and writes none.
    void theReportsDetailsReachTheSavedReportAndCancelWritesNothing()
    {
        QTemporaryDir dir;
        const auto config = configWith(dir, "[SPC]\r\nRULES=we\r\nBASELINE=25\r\n");
        sinks::LiveSinks sinks;
        SpcLive live(sinks, config);
        SpcWindow w(live, [] { return std::vector<int>{0}; }, nullptr);
        w.show();
        for (int i = 0; i < 30; ++i) {
            const auto t = tickOf(i, valueAt(i, -1));
            sinks.tick(t);
            live.tick(t);
        }
        w.refresh();
        const QString path = dir.filePath("report.html");
        int asked = 0;
        QStringList told;
        w.setSaveReport([&](const spc::SpcAnalysis& a) {
            saveSpcReport(a, [&w] { return askReportHeader(&w); }, [&] { ++asked; return path; },
                          [&](const QString& text) { told << text; });
        });
        // The dialog's fields (title, part, characteristic, gauge, operator) and its buttons.
        const QStringList given{"Shift <A> & B", "軸 Ø5", "\"Height\"", "Gauge 'G7'", "山田 <QA>"};
        const QString comment = "two\nlines <br/>";
        const auto inDialog = [](const std::function<void(ReportHeaderDialog&)>& act) {
            QTimer::singleShot(0, [act] {
                auto* d = qobject_cast<ReportHeaderDialog*>(QApplication::activeModalWidget());
                QVERIFY(d);
                act(*d);
            });
        };
        const auto press = [](ReportHeaderDialog& d, QDialogButtonBox::StandardButton b) {
            d.findChild<QDialogButtonBox*>("ReportHeaderButtons")->button(b)->click();
        };
        inDialog([&](ReportHeaderDialog& d) {
            for (int i = 0; i < given.size(); ++i) d.lineEdit(static_cast<std::size_t>(i))->setText(given[i]);
            d.commentEdit()->setPlainText(comment);
            press(d, QDialogButtonBox::Ok);
        });
        QTest::mouseClick(w.saveReportButton(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(told, QStringList{msgText(shell::Msg::SpcReportWritten).arg(path)});
        std::ifstream in(path.toStdString(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto rowOf = [](const char* key, shell::Msg label, const std::string& value) {
            return "<tr data-key=\"" + std::string(key) + "\"><th>" + shell::Catalog::instance().text(label) +
                   "</th><td>" + value + "</td></tr>";
        };
        const std::string expected[] = {
            "<h1>Shift &lt;A&gt; &amp; B</h1>",
            rowOf("part", shell::Msg::ReportPart, "軸 Ø5"),
            rowOf("characteristic", shell::Msg::ReportCharacteristic, "&quot;Height&quot;"),
            rowOf("gauge", shell::Msg::ReportGauge, "Gauge &#39;G7&#39;"),
            rowOf("operator", shell::Msg::ReportOperator, "山田 &lt;QA&gt;"),
            rowOf("comment", shell::Msg::ReportComment, "two\nlines &lt;br/&gt;"),
            rowOf("prepared_by", shell::Msg::ReportPreparedBy, "山田 &lt;QA&gt;"),
        };
        for (const std::string& e : expected) QVERIFY2(bytes.find(e) != std::string::npos, e.c_str());

        // The next report offers the same details; Cancel asks for no file
        // and leaves the report as it was.
        QStringList offered;
        QString offeredComment;
        inDialog([&](ReportHeaderDialog& d) {
            for (std::size_t i = 0; i < 5; ++i) offered << d.lineEdit(i)->text();
            offeredComment = d.commentEdit()->toPlainText();
            press(d, QDialogButtonBox::Cancel);
        });
        QTest::mouseClick(w.saveReportButton(), Qt::LeftButton);
        QCOMPARE(offered, given);
        QCOMPARE(offeredComment, comment);
        QCOMPARE(asked, 1);
        QCOMPARE(told.size(), 1);
        std::ifstream again(path.toStdString(), std::ios::binary);
        QCOMPARE(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), bytes);
        QCOMPARE(QDir(dir.path()).entryList({"*.html"}, QDir::Files), QStringList{"report.html"});
    }

    void theSettingsSurviveARestart()
    {
        QTemporaryDir dir;
        const auto config = configWith(dir, "[ENVIRONMENT]\r\nLANGUAGE=1\r\n");
        {
            sinks::LiveSinks sinks;
            SpcLive live(sinks, config);
            SpcWindow w(live, [] { return std::vector<int>{0, 3}; }, nullptr);
            w.controllerBox()->setCurrentIndex(1); // ID3
            w.subgroupBox()->setValue(5);
            w.rulesBox()->setCurrentIndex(w.rulesBox()->findData(int(sinks::SpcRules::None)));
            w.baselineBox()->setValue(10);
            w.lslEdit()->setText("-0.25");
            w.uslEdit()->setText("0.75");
            w.apply();
            // A new subgroup size starts the sink anew, and says so.
            QCOMPARE(live.sink().options().subgroupSize, 5);
            QCOMPARE(w.statusLabel()->text(),
                     msgText(shell::Msg::SpcRestarted).arg(5).arg(msgText(shell::Msg::SpcRulesNone)).arg(10));
        }
        const std::string bytes = readFile(config);
        QVERIFY(bytes.find("LANGUAGE=1") != std::string::npos);
        QVERIFY(bytes.find("SUBGROUP=5") != std::string::npos);

        sinks::LiveSinks sinks;
        SpcLive live(sinks, config);
        SpcWindow w(live, [] { return std::vector<int>{0, 3}; }, nullptr);
        QCOMPARE(live.sink().options().subgroupSize, 5);
        QCOMPARE(live.sink().options().baseline, std::size_t(10));
        QCOMPARE(w.subgroupBox()->value(), 5);
        QCOMPARE(w.baselineBox()->value(), 10);
        QCOMPARE(w.rulesBox()->currentData().toInt(), int(sinks::SpcRules::None));
        QCOMPARE(w.lslEdit()->text(), ""); // ID0 has none
        w.controllerBox()->setCurrentIndex(1);
        QCOMPARE(w.lslEdit()->text(), "-0.25");
        QCOMPARE(w.uslEdit()->text(), "0.75");
        QCOMPARE(w.targetEdit()->text(), "");
    }

    void aStepOfTheSimulatorsValueIsTheViolationFound()
    {
        testkit::MeasureWindowsFixture f;
        LiveDataPanel* panel = testkit::openSpcScreen(f, "BASELINE=4\r\nRULES=we\r\n");
        QVERIFY(panel);
        SpcWindow* w = panel->spcWindow();
        QCOMPARE(w->controllerBox()->count(), 2);
        QCOMPARE(w->controller(), 0);
        QCOMPARE(w->baselineBox()->value(), 4);
        // A baseline of two values taking turns (each seen before the next
        // turn), then a step far beyond its limits.
        const auto& points = panel->spc().history().points(0);
        for (double v = 0.3460; !panel->spc().sink().analysis(0).limits; v = v == 0.3460 ? 0.3456 : 0.3460) {
            f.sim->withController(0, [v](sim::ControllerState& c) { c.signal.frozen = v; });
            QTRY_VERIFY_WITH_TIMEOUT(!points.empty() && points.back().location == v, 20000);
        }
        f.sim->withController(0, [](sim::ControllerState& c) { c.signal.frozen = 0.4; });
        QTRY_VERIFY_WITH_TIMEOUT(!points.empty() && points.back().location == 0.4, 20000);
        w->refresh();
        // The first point of the new value is the one marked, by rule 1.
        std::size_t step = 0;
        bool found = false;
        for (const auto& p : points)
            if (!found && p.location == 0.4) {
                step = p.index;
                found = true;
            } else if (!found) {
                QVERIFY(p.location == 0.3456 || p.location == 0.3460); // a fresh reading, or nothing
            }
        QVERIFY(found);
        bool marked = false;
        for (const auto& v : panel->spc().sink().analysis(0).violations) {
            QVERIFY(v.index >= step || v.value != 0.4);
            if (v.index == step && v.rule == 1 && v.chart == spc::ChartSide::Location) marked = v.value == 0.4;
        }
        QVERIFY(marked);
        QCPGraph* marks = namedGraph(w->locationChart(), "violations");
        bool shown = false;
        for (int i = 0; i < marks->dataCount(); ++i) shown = shown || marks->data()->at(i)->key == double(step);
        QVERIFY(shown);
        // The statistics reset starts SPC anew.
        QTest::mouseClick(panel->findChild<QPushButton*>("StatsResetButton"), Qt::LeftButton);
        QVERIFY(panel->spc().sink().analysis(0).violations.empty());
        QVERIFY(panel->spc().history().points(0).empty() || panel->spc().history().points(0).front().index == 0);
    }
};

QTEST_MAIN(SpcWindowTest)
#include "spc_window_test.moc"
