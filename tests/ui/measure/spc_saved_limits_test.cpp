// "Use saved limits..." on the SPC screen: a limits file written by the
// core's writer from one analysis judges the live values of the controllers
// in it (the chart's lines are the file's numbers, a point beyond its UCL is
// flagged, no baseline is frozen), a controller not in it keeps a baseline
// of its own; a damaged file is a message and changes nothing; "Stop using
// saved limits" goes back to a baseline; the file is remembered in the
// configuration and put back in force at the next start, or named as not
// usable when it was damaged since. The saved report names the file.
#include "spc_screen_fixture.h"


#include "report/controller_section.h"
#include "report/limits_file.h"
#include "report/spc_report.h"
#include "text/byte_escape.h"
#include "text/quantity_text.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/spc_live.h"
#include "ui/measure/spc_plots.h"
#include "ui/measure/spc_window.h"
#include "ui/qt_text.h"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <fstream>
#include <functional>
#include <sstream>

using namespace tavimo;
using namespace tavimo::ui;
using shell::Msg;

namespace {

const spc::Time kStart = spc::Time{} + std::chrono::seconds(1700000000);

// -2, 0, 2, -1, 1 thousandths around `centre`, repeating.
double around(double centre, int i) { return centre + 0.001 * ((i * 7) % 5 - 2); }

// One tick: the value of each controller.
sinks::LiveTick tickOf(int i, const std::vector<std::pair<int, double>>& values)
{
    sinks::LiveTick t;
    t.time = kStart + std::chrono::seconds(i);
    t.number = static_cast<std::uint64_t>(i + 1);
    for (auto [id, v] : values) {
        t.ids.push_back(id);
        t.readings[static_cast<std::size_t>(id)] = sinks::freshReading(v, sinks::Judgement::Go, false);
    }
    return t;
}

// The limits of ID0 frozen from `count` values (around 1 unless given) in
// subgroups of `subgroup`, written to `path` by the core's writer; none when
// it wrote none.
std::optional<spc::ChartLimits> writeLimits(const std::filesystem::path& path, int subgroup, int count,
                                            const std::function<double(int)>& value = [](int i) { return around(1.0, i); })
{
    spc::SpcOptions o;
    o.subgroupSize = subgroup;
    o.baseline = 25;
    spc::SpcEngine engine(o);
    const spc::Time first = kStart - std::chrono::hours(24);
    for (int i = 0; i < count; ++i) engine.add(value(i), first + std::chrono::seconds(i));
    spc::SpcAnalysis analysis;
    analysis.files = {"day.csv"};
    analysis.first = first;
    analysis.last = first + std::chrono::seconds(count - 1);
    analysis.controllers.push_back(spc::engineAnalysis(0, engine));
    std::string error;
    if (!report::writeLimitsFile(path, analysis, error)) return std::nullopt;
    return analysis.controllers.front().limits;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// What the core says of a file that cannot judge subgroups of 1.
std::string refusal(const std::filesystem::path& path)
{
    std::string error;
    report::readLimitsFileFor(path, 1, error);
    return error;
}

// Whether a label of lines of their own has room for all of them, inside its window.
bool shownWhole(const QLabel* label)
{
    const QSize needed = label->sizeHint();
    const QRect inWindow(label->mapTo(label->window(), QPoint(0, 0)), label->size());
    return label->width() >= needed.width() && label->height() >= needed.height() &&
           label->window()->rect().contains(inWindow);
}

void feed(sinks::LiveSinks& sinks, SpcLive& live, const sinks::LiveTick& t)
{
    sinks.tick(t);
    live.tick(t);
}

} // namespace

class SpcSavedLimitsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::filesystem::path limits_, config_;
    report::SavedLimits saved_;

    // The chart's centre line and limits are the file's numbers, exactly,
    // and labelled with them.
    void compareLines(SpcWindow& w)
    {
        const spc::ChartLimits& file = saved_.of(0)->fixed.limits;
        const std::pair<QCustomPlot*, const spc::ChartLine*> charts[] = {{w.locationChart(), &file.location},
                                                                         {w.dispersionChart(), &file.dispersion}};
        for (auto [plot, line] : charts) {
            const std::pair<const char*, double> lines[] = {
                {"UCL", line->upper}, {"CL", line->centre}, {"LCL", line->lower}};
            for (auto [name, value] : lines) {
                QCPGraph* g = namedGraph(plot, name);
                QVERIFY2(g && g->dataCount() == 2, name);
                // Exactly, not within QCOMPARE's fuzz.
                QVERIFY2(g->data()->at(0)->value == value && g->data()->at(1)->value == value, name);
            }
        }
        QStringList labels;
        for (int i = 0; i < w.locationChart()->itemCount(); ++i)
            if (auto* text = qobject_cast<QCPItemText*>(w.locationChart()->item(i))) labels << text->text();
        QVERIFY(labels.contains("UCL " + QString::fromStdString(report::labelNumber(file.location.upper))));
        QVERIFY(labels.contains("CL " + QString::fromStdString(report::labelNumber(file.location.centre))));
    }

    QString inForceText(int id) const
    {
        QString text = msgText(Msg::SpcLimitsInForce)
                           .arg(QFileInfo(QString::fromStdString(limits_.string())).fileName() + " (" +
                                msgText(Msg::ReportLimitsRecorded).arg(qs(saved_.first), qs(saved_.last)) + ")");
        if (!saved_.of(id)) text += "\n" + msgText(Msg::SpcLimitsNotInFile).arg(id);
        return text;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir_.isValid());
        // A folder of a Japanese name: the configuration keeps it as UTF-8.
        const std::filesystem::path folder = std::filesystem::path(dir_.path().toStdString()) / "管理限界";
        std::filesystem::create_directories(folder);
        limits_ = folder / "L.json";
        const auto written = writeLimits(limits_, 1, 30);
        QVERIFY(written);
        std::string error;
        auto saved = report::readLimitsFile(limits_, error);
        QVERIFY2(saved, error.c_str());
        saved_ = *saved;
        QCOMPARE(saved_.controllers.size(), std::size_t(1));
        // The file's numbers are the analysis's, exactly.
        const spc::ChartLimits& read = saved_.of(0)->fixed.limits;
        for (auto [a, b] : {std::pair{read.location, written->location}, std::pair{read.dispersion, written->dispersion}})
            QVERIFY(a.lower == b.lower && a.centre == b.centre && a.upper == b.upper);
        QVERIFY(!saved_.first.empty() && !saved_.last.empty());
        config_ = std::filesystem::path(dir_.path().toStdString()) / "Tavimo.INI";
        writeFile(config_, "[SPC]\r\nRULES=we\r\nBASELINE=25\r\n");
    }

    void theSavedLimitsJudgeTheLiveValuesAndNoBaselineIsFrozen()
    {
        sinks::LiveSinks sinks;
        SpcLive live(sinks, config_);
        SpcWindow w(live, [] { return std::vector<int>{0, 3}; }, nullptr);
        w.show();
        QCOMPARE(w.limitsLabel()->text(), msgText(Msg::SpcLimitsOwnBaseline));
        QVERIFY(!w.stopLimitsButton()->isEnabled());
        w.useSavedLimits(QString::fromStdString(limits_.string()));
        QCOMPARE(w.statusLabel()->text(), msgText(Msg::SpcLimitsUsed).arg("L.json"));
        QVERIFY(w.stopLimitsButton()->isEnabled());

        // ID0 runs 2 thousandths above the file's centre, with one value
        // beyond its UCL; ID3 (not in the file) around 2.
        const double ucl = saved_.of(0)->fixed.limits.location.upper;
        constexpr int kSpike = 30, kCount = 40;
        for (int i = 0; i < kCount; ++i)
            feed(sinks, live, tickOf(i, {{0, i == kSpike ? ucl + 0.001 : around(1.002, i)}, {3, around(2.0, i)}}));
        w.refresh();
        compareLines(w);
        QCOMPARE(w.limitsLabel()->text(), inForceText(0));

        // No baseline frozen for ID0 after more values than a baseline holds.
        const spc::ControllerAnalysis a = live.analysis({0}).controllers.front();
        QVERIFY(a.options.fixed && !a.baselineEnd);
        QVERIFY(a.limits->location.upper == ucl);
        QVERIFY(a.limits->location.centre == saved_.of(0)->fixed.limits.location.centre);
        QCOMPARE(a.baselineUsed, saved_.of(0)->fixed.subgroups);
        // The value beyond the UCL flagged by rule 1, and no other by it.
        std::vector<std::size_t> beyond;
        for (const auto& v : a.violations)
            if (v.rule == 1 && v.chart == spc::ChartSide::Location) beyond.push_back(v.index);
        QCOMPARE(beyond, std::vector<std::size_t>{kSpike});
        QCPGraph* marks = namedGraph(w.locationChart(), "violations");
        bool marked = false;
        for (int i = 0; i < marks->dataCount(); ++i)
            marked = marked || (marks->data()->at(i)->key == kSpike && marks->data()->at(i)->value == ucl + 0.001);
        QVERIFY(marked);

        // ID3 froze its own baseline, and the screen says why.
        const spc::ControllerAnalysis b = live.analysis({3}).controllers.front();
        QVERIFY(!b.options.fixed && b.baselineEnd && b.limits);
        QVERIFY(std::abs(b.limits->location.centre - 2.0) < 1e-9);
        w.controllerBox()->setCurrentIndex(1);
        QCOMPARE(w.limitsLabel()->text(), inForceText(3));
        QTRY_VERIFY2(shownWhole(w.limitsLabel()), qPrintable(w.limitsLabel()->text()));
        if (qEnvironmentVariableIsSet("TAVIMO_SPC_LIMITS_SHOT"))
            w.grab().save(qEnvironmentVariable("TAVIMO_SPC_LIMITS_SHOT") + "-id3.png");
        w.controllerBox()->setCurrentIndex(0);
        QTRY_VERIFY2(shownWhole(w.limitsLabel()), qPrintable(w.limitsLabel()->text()));

        // The saved report names the file, and its limits table holds the file's numbers.
        std::vector<spc::SpcAnalysis> reports;
        w.setSaveReport([&reports](const spc::SpcAnalysis& r) { reports.push_back(r); });
        QTest::mouseClick(w.saveReportButton(), Qt::LeftButton);
        QCOMPARE(reports.size(), std::size_t(1));
        const std::string html = report::spcReportHtml(reports[0], {});
        const std::string source = "<tr data-key=\"limits_file\"><th>Control limits from</th><td>" +
                                   text::readableText(limits_.string()) + " (recorded " + saved_.first + " to " +
                                   saved_.last + ")</td></tr>";
        QVERIFY2(html.find(source) != std::string::npos, source.c_str());
        const std::string cell =
            "data-key=\"location_ucl\">" + text::quantityText(ucl, text::Quantity::Mean) + "</td>";
        QVERIFY2(html.find(cell) != std::string::npos, cell.c_str());

        if (qEnvironmentVariableIsSet("TAVIMO_SPC_LIMITS_SHOT")) {
            QCoreApplication::processEvents();
            w.grab().save(qEnvironmentVariable("TAVIMO_SPC_LIMITS_SHOT"));
        }

        // Stopping: every controller anew, ID0 freezing a baseline of its own.
        w.stopSavedLimits();
        QCOMPARE(w.statusLabel()->text(), msgText(Msg::SpcLimitsStopped));
        QCOMPARE(w.limitsLabel()->text(), msgText(Msg::SpcLimitsOwnBaseline));
        QVERIFY(!w.stopLimitsButton()->isEnabled());
        QVERIFY(!live.analysis({0}).controllers.front().limits);
        for (int i = 0; i < kCount; ++i) feed(sinks, live, tickOf(kCount + i, {{0, around(1.002, i)}}));
        const spc::ControllerAnalysis c = live.analysis({0}).controllers.front();
        QVERIFY(!c.options.fixed && c.baselineEnd && c.limits);
        QVERIFY(std::abs(c.limits->location.centre - 1.002) < 1e-9);
        QVERIFY(!live.analysis({0}).limitsFrom);
        QVERIFY(readFile(config_).find("LIMITS=\r\n") != std::string::npos);
    }

    // Each file that cannot be used is named with what is wrong, and the
    // limits in force, the points drawn and the configuration stay as they were.
    void aDamagedFileIsAMessageAndChangesNothing()
    {
        const std::filesystem::path folder = limits_.parent_path();
        const std::string good = readFile(limits_);
        writeFile(folder / "short.json", good.substr(0, good.size() / 2));
        writeFile(folder / "text.json", "these are not limits\n");
        writeFile(folder / "other.json", "{\"name\":\"sensor\",\"version\":1,\"values\":[1,2,3]}\n");
        QVERIFY(writeLimits(folder / "five.json", 5, 150));
        const char* const bad[] = {"short.json", "text.json", "other.json", "five.json", "gone.json"};

        sinks::LiveSinks sinks;
        SpcLive live(sinks, config_);
        SpcWindow w(live, [] { return std::vector<int>{0}; }, nullptr);
        w.useSavedLimits(QString::fromStdString(limits_.string()));
        for (int i = 0; i < 10; ++i) feed(sinks, live, tickOf(i, {{0, around(1.0, i)}}));
        w.refresh();
        const std::string configBytes = readFile(config_);
        QVERIFY(configBytes.find("LIMITS=" + limits_.string() + "\r\n") != std::string::npos);
        const QString label = w.limitsLabel()->text();

        for (const char* name : bad) {
            const std::filesystem::path path = folder / name;
            const std::string why = refusal(path);
            QVERIFY2(!why.empty() && why.find(name) != std::string::npos, name);
            w.useSavedLimits(QString::fromStdString(path.string()));
            QCOMPARE(w.statusLabel()->text(), msgText(Msg::SpcLimitsRefused).arg(qs(why)));
            QCOMPARE(readFile(config_), configBytes);
            QCOMPARE(live.savedLimitsName(), text::readableText(limits_.string()));
            QCOMPARE(w.limitsLabel()->text(), label);
            QCOMPARE(live.history().points(0).size(), std::size_t(10));
            compareLines(w);
        }

        // Another subgroup size is refused while the file's limits are in force.
        w.subgroupBox()->setValue(5);
        w.apply();
        QCOMPARE(w.statusLabel()->text(), msgText(Msg::SpcLimitsSubgroup).arg(1));
        QCOMPARE(readFile(config_), configBytes);
        QCOMPARE(live.sink().options().subgroupSize, 1);
        QCOMPARE(live.history().points(0).size(), std::size_t(10));
    }

    // The file in use is put back in force at the next start; one damaged
    // since is named, every controller has a baseline, and it can be forgotten.
    void theFileInUseIsRememberedAcrossAStart()
    {
        {
            sinks::LiveSinks sinks;
            SpcLive live(sinks, config_);
            SpcWindow w(live, [] { return std::vector<int>{0}; }, nullptr);
            w.useSavedLimits(QString::fromStdString(limits_.string()));
        }
        QVERIFY(readFile(config_).find("LIMITS=" + limits_.string() + "\r\n") != std::string::npos);
        {
            sinks::LiveSinks sinks;
            SpcLive live(sinks, config_);
            QVERIFY(live.startProblem().empty());
            QCOMPARE(live.config().limitsFile, limits_.string());
            SpcWindow w(live, [] { return std::vector<int>{0, 3}; }, nullptr);
            QCOMPARE(w.statusLabel()->text(), msgText(Msg::SpcRestartNote));
            for (int i = 0; i < 30; ++i) feed(sinks, live, tickOf(i, {{0, around(1.0, i)}}));
            w.refresh();
            QCOMPARE(w.limitsLabel()->text(), inForceText(0));
            compareLines(w);
            QVERIFY(!live.analysis({0}).controllers.front().baselineEnd);
        }

        // Cut short since: named at the start, a baseline for every controller.
        const std::string good = readFile(limits_);
        writeFile(limits_, good.substr(0, good.size() - 10));
        const std::string problem = refusal(limits_);
        QVERIFY(!problem.empty());
        sinks::LiveSinks sinks;
        SpcLive live(sinks, config_);
        QCOMPARE(live.startProblem(), problem);
        QVERIFY(!live.savedLimits());
        SpcWindow w(live, [] { return std::vector<int>{0}; }, nullptr);
        QCOMPARE(w.statusLabel()->text(), msgText(Msg::SpcLimitsNotRestored).arg(qs(problem)));
        QCOMPARE(w.limitsLabel()->text(), msgText(Msg::SpcLimitsOwnBaseline));
        for (int i = 0; i < 30; ++i) feed(sinks, live, tickOf(i, {{0, around(1.0, i)}}));
        const spc::ControllerAnalysis a = live.analysis({0}).controllers.front();
        QVERIFY(!a.options.fixed && a.baselineEnd && a.limits);
        // Still remembered (it may be mended), until the user forgets it.
        QVERIFY(readFile(config_).find("LIMITS=" + limits_.string() + "\r\n") != std::string::npos);
        QVERIFY(w.stopLimitsButton()->isEnabled());
        QTest::mouseClick(w.stopLimitsButton(), Qt::LeftButton);
        QVERIFY(readFile(config_).find("LIMITS=\r\n") != std::string::npos);
        QVERIFY(!w.stopLimitsButton()->isEnabled());
    }

    // Against the simulator: the file remembered in the configuration is in
    // force when the screen opens, and a step beyond its UCL is the violation found.
    void theRememberedFileJudgesTheSimulatorsValues()
    {
        // Limits from two values taking turns around 0.3458.
        QVERIFY(writeLimits(limits_, 1, 30, [](int i) { return i % 2 ? 0.3460 : 0.3456; }));
        std::string error;
        saved_ = report::readLimitsFile(limits_, error).value();
        const double ucl = saved_.of(0)->fixed.limits.location.upper;
        QVERIFY(ucl < 0.4);
        testkit::MeasureWindowsFixture f;
        LiveDataPanel* panel = testkit::openSpcScreen(f, "RULES=we\r\nBASELINE=4\r\nLIMITS=" + limits_.string() + "\r\n");
        QVERIFY(panel);
        SpcWindow* w = panel->spcWindow();
        QCOMPARE(w->limitsLabel()->text(), inForceText(0));
        const auto& points = panel->spc().history().points(0);
        f.sim->withController(0, [](sim::ControllerState& c) { c.signal.frozen = 0.3458; });
        QTRY_VERIFY_WITH_TIMEOUT(!points.empty() && points.back().location == 0.3458, 20000);
        f.sim->withController(0, [](sim::ControllerState& c) { c.signal.frozen = 0.4; });
        QTRY_VERIFY_WITH_TIMEOUT(points.back().location == 0.4, 20000);
        w->refresh();
        compareLines(*w);
        // The first point of the step flagged by rule 1; no baseline frozen
        // (ID3, not in the file, froze its own of 4 subgroups meanwhile).
        std::size_t step = 0;
        for (const auto& p : points)
            if (p.location == 0.4) {
                step = p.index;
                break;
            }
        const spc::ControllerAnalysis a = panel->spc().analysis({0}).controllers.front();
        QVERIFY(a.options.fixed && !a.baselineEnd);
        bool flagged = false;
        for (const auto& v : a.violations) {
            QVERIFY(v.chart != spc::ChartSide::Location || v.rule != 1 || v.value == 0.4);
            flagged = flagged || (v.index == step && v.rule == 1 && v.chart == spc::ChartSide::Location);
        }
        QVERIFY(flagged);
        QTRY_VERIFY_WITH_TIMEOUT(panel->spc().sink().analysis(3).baselineEnd, 20000);
        w->controllerBox()->setCurrentIndex(1);
        QCOMPARE(w->limitsLabel()->text(), inForceText(3));
    }
};

QTEST_MAIN(SpcSavedLimitsTest)
#include "spc_saved_limits_test.moc"
