// One value, every front end: the same reading goes through each front end's
// own output path (watch's text and JSON lines, the web server's /values and
// /metrics, the MQTT message, the recording, the statistics table, the SPC
// window, the SPC report, the spc command's text and JSON) and every one
// writes it by the one number rule: rounded from the shortest decimal text,
// half away from zero, at its quantity's decimals (a value 4, a mean 6); no
// "-0"; "nan" in text, null in JSON. The files whose number form is fixed
// (the waveform CSV's general notation, the settings file's shortest text)
// keep that form.
#include "cli/command_output.h"
#include "cli/spc_output.h"
#include "cli/watch_output.h"
#include "files/ini_document.h"
#include "files/ini_values.h"
#include "servers/metrics_text.h"
#include "servers/values_json.h"
#include "report/spc_report.h"
#include "stats/controller_stats.h"
#include "tick/live_sinks.h"
#include "publish/mqtt_publisher.h"
#include "recording/record_format.h"
#include "stats/spc_cells.h"
#include "stats/stats_cells.h"
#include "ui/measure/spc_live.h"
#include "ui/measure/spc_window.h"
#include "waveform/csv_text.h"

#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <fstream>
#include <limits>
#include <sstream>

using namespace tavimo;

namespace {

sinks::LiveTick tickOf(double v)
{
    sinks::LiveTick t;
    t.time = std::chrono::system_clock::time_point{} + std::chrono::seconds(1700000000);
    t.number = 1;
    t.ids = {0};
    t.readings[0] = sinks::freshReading(v, sinks::Judgement::Go);
    return t;
}

// The text between `from` (after it) and the next `to`; "(missing)" when
// `from` is not there.
std::string between(const std::string& s, const std::string& from, const std::string& to)
{
    const auto a = s.find(from);
    if (a == std::string::npos) return "(missing)";
    const auto b = s.find(to, a + from.size());
    return s.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

std::string printed(bool json, const std::function<void(cli::CommandOutput&)>& write)
{
    std::ostringstream out;
    auto o = cli::makeCommandOutput(json, out);
    write(*o);
    return out.str();
}

// The front ends, in the order of the table's columns.
enum FrontEnd {
    kWatch, kWatchJson, kValues, kMetrics, kMqtt, kRecord, kStatsMin, kStatsMean, kWindow, kReport, kSpcText,
    kSpcJson, kWaveCsv, kIni, kFrontEnds
};
constexpr const char* kNames[kFrontEnds] = {
    "watch",     "watch --json", "/values",    "/metrics",   "MQTT", "recording",  "stats min",
    "stats mean", "SPC window",  "SPC report", "spc",        "spc --json", "waveform CSV", "settings file"};

// The number each front end writes for one reading of `v`.
using Texts = std::array<std::string, kFrontEnds>;

Texts frontEnds(double v)
{
    Texts x;
    const sinks::LiveTick tick = tickOf(v);
    x[kWatch] = between(printed(false, [&](cli::CommandOutput& o) { cli::WatchOutput(o, false).line(tick, 0, ""); }),
                      "0.0,", ",GO");
    x[kWatchJson] = between(printed(true, [&](cli::CommandOutput& o) { cli::WatchOutput(o, false).line(tick, 0, ""); }),
                          "\"value\":", ",");
    x[kValues] = between(plant::valuesJson(tick, true, sinks::ReadingView::State), "\"value\":", ",");
    plant::MetricsState metrics;
    metrics.last = tick;
    x[kMetrics] = between(plant::metricsText(metrics), "tavimo_value{id=\"0\",unit=\"mm\"} ", "\n");
    x[kMqtt] = between(sinks::mqttMessage(tick, 0), "\"value\":", ",");
    x[kRecord] = between(sinks::recordLine(tick, {}), ",", ",GO");

    sinks::LiveSinks sinks;
    sinks::LiveStats stats;
    stats.add(tick);
    const auto cells = sinks::statsCells(stats, 0);
    x[kStatsMin] = cells[sinks::kMin];
    x[kStatsMean] = cells[sinks::kMean];

    QTemporaryDir dir;
    const std::filesystem::path config = dir.path().toStdString() + "/Tavimo.INI";
    std::ofstream(config, std::ios::binary) << "[SPC]\r\nBASELINE=25\r\n";
    ui::SpcLive live(sinks, config);
    sinks.tick(tick);
    live.tick(tick);
    ui::SpcWindow window(live, [] { return std::vector<int>{0}; }, nullptr);
    window.refresh();
    const auto* item = window.capabilityTable()->item(sinks::kSpcMean, 0);
    x[kWindow] = item ? item->text().toStdString() : "(none)";
    const spc::SpcAnalysis analysis = live.analysis({0});
    x[kReport] = between(report::spcReportHtml(analysis, {}), "data-key=\"mean\"><th>", "</td>");
    x[kReport] = between(x[kReport], "<td class=\"num\">", "\n");
    x[kSpcText] = between(printed(false, [&](cli::CommandOutput& o) {
                            cli::reportSpc(o, analysis, cli::ViolationListing::First);
                        }),
                        "  mean ", " ");
    x[kSpcJson] = between(printed(true, [&](cli::CommandOutput& o) {
                            cli::reportSpc(o, analysis, cli::ViolationListing::First);
                        }),
                        "\"mean\":", ",");

    x[kWaveCsv] = waveform::formatCsvNumber(v);
    files::IniDocument ini;
    ini.setValue("MEMORY", "HI_TH_LEVEL", "0.8");
    files::writeDecimal(ini, "MEMORY", "HI_TH_LEVEL", v);
    x[kIni] = std::string(ini.value("MEMORY", "HI_TH_LEVEL").value_or("(none)"));
    return x;
}

} // namespace

class NumberTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFrontEndWritesTheTieCasesByTheOneRule()
    {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        struct Case {
            double value;
            Texts texts;
        };
        // watch, watch --json, /values, /metrics, MQTT, recording, stats min,
        // stats mean, SPC window mean, SPC report mean, spc mean, spc --json
        // mean, waveform CSV, settings file (held 0.8 before).
        const Case cases[] = {
            {2.00005,
             {"2.0001", "2.0001", "2.0001", "2.0001", "2.0001", "2.0001", "2.0001", "2.000050", "2.000050",
              "2.000050", "2.000050", "2.00005", "2.00005", "2.00005"}},
            {0.00035,
             {"0.0004", "0.0004", "0.0004", "0.0004", "0.0004", "0.0004", "0.0004", "0.000350", "0.000350",
              "0.000350", "0.000350", "0.00035", "0.00035", "0.00035"}},
            {0.0000035,
             {"0.0000", "0.0000", "0.0000", "0.0000", "0.0000", "0.0000", "0.0000", "0.000004", "0.000004",
              "0.000004", "0.000004", "3.5e-06", "3.5E-6", "3.5E-6"}},
            {-0.0,
             {"0.0000", "0.0000", "0.0000", "0.0000", "0.0000", "0.0000", "0.0000", "0.000000", "0.000000",
              "0.000000", "0.000000", "0", "0", "0"}},
            // (The line's parser never gives a reading that is not a number;
            // fed one, every front end still writes it as the rule says.)
            {nan,
             {"nan", "null", "null", "nan", "null", "nan", "nan", "nan", "nan", "nan", "nan", "null", "nan", "0.8"}},
            {123456789.00005,
             {"123456789.0001", "123456789.0001", "123456789.0001", "123456789.0001", "123456789.0001",
              "123456789.0001", "123456789.0001", "123456789.000050", "123456789.000050", "123456789.000050",
              "123456789.000050", "123456789.00005", "123456789.00005", "123456789.00005"}},
        };
        QStringList wrong;
        for (const Case& c : cases) {
            const Texts got = frontEnds(c.value);
            for (std::size_t i = 0; i < kFrontEnds; ++i)
                if (got[i] != c.texts[i])
                    wrong << QStringLiteral("%1 of %2: \"%3\", wanted \"%4\"")
                                 .arg(kNames[i])
                                 .arg(c.value, 0, 'g', 17)
                                 .arg(QString::fromStdString(got[i]))
                                 .arg(QString::fromStdString(c.texts[i]));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
    }
};

QTEST_MAIN(NumberTextsTest)
#include "number_texts_test.moc"
