#include "cli/watch_sinks.h"

#include "cli/stats_table.h"

#include "link/host_port.h"
#include "sinks/judgement_limits.h"
#include "sinks/record_target.h"

#include <iostream>

namespace tavimo::cli {

namespace {

constexpr auto kFirstConnectWait = std::chrono::seconds(2);

} // namespace

void addSinkOptions(CLI::App& watch, SinkArgs& a)
{
    watch.add_option("--out", a.out,
                     "Also record every line to this CSV file (appended to when it is a recording of the same columns)");
    watch.add_option("--encoding", a.encoding, "Encoding of the recording: utf8 (default) or cp932")
        ->check(CLI::IsMember({"utf8", "cp932"}));
    watch.add_option("--rotate", a.rotate, "A new recording file: hourly, daily or every SIZE megabytes (0.1 or more)")
        ->check(CLI::Validator(
            [](std::string& text) {
                return sinks::parseRotation(text) ? std::string()
                                                  : "hourly, daily or a size in megabytes from 0.1 on, not " + text;
            },
            "hourly|daily|MB"));
    addCsvOptions(watch, a.csv);
    watch.add_option("--publish", a.publish, "Publish every value to an MQTT broker: mqtt://HOST[:PORT]/PREFIX")
        ->check(CLI::Validator(
            [](std::string& url) {
                std::string error;
                return sinks::parseMqttUrl(url, error) ? std::string() : error;
            },
            "URL"));
    watch.add_flag("--stats", a.stats, "Print the statistics per controller at the end (also on Ctrl-C)");
    watch.add_option("--stats-last", a.statsLast, "Statistics over the newest N values only (default: all)")
        ->check(CLI::PositiveNumber);
}

bool WatchSinks::prepare(const SinkArgs& a)
{
    args_ = a;
    if (!a.out.empty()) {
        sinks::RecorderOptions o;
        o.path = a.out;
        o.encoding = a.encoding == "cp932" ? sinks::RecordEncoding::Cp932 : sinks::RecordEncoding::Utf8;
        const CsvChoice csv = configuredCsvChoice(a.csv);
        o.language = csv.language;
        o.format = csv.format;
        if (!a.rotate.empty()) o.rotation = sinks::parseRotation(a.rotate).value(); // checked when parsed
        const std::filesystem::path parent = std::filesystem::path(a.out).parent_path();
        std::error_code ec;
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
            std::cerr << "tavimo-cli: " << a.out << ": no such folder\n";
            return false;
        }
        // Without rotation the file named is appended to: it must be a recording (or new).
        if (o.rotation.kind == sinks::Rotation::Kind::None) {
            const sinks::RecordTarget target = sinks::checkRecordTarget(o.path);
            if (target.kind == sinks::RecordTarget::Kind::Refused) {
                std::cerr << "tavimo-cli: --out: " << target.error << "\n";
                return false;
            }
        }
        sinks_.startRecording(o);
    }
    if (!a.publish.empty()) {
        std::string why;
        const auto target = sinks::parseMqttUrl(a.publish, why);
        if (!target) {
            std::cerr << "tavimo-cli: --publish: " << why << "\n";
            return false;
        }
        std::string error;
        if (!sinks_.startPublishing(*target, error)) {
            std::cerr << "tavimo-cli: " << error << "\n";
            return false;
        }
        sinks_.publisher()->waitConnected(kFirstConnectWait);
    }
    if (a.stats) sinks_.startStats(a.statsLast);
    return true;
}

void WatchSinks::online(OnlineSession& session)
{
    if (!sinks_.stats()) return;
    auto ctx = session.context();
    if (!sinks::readJudgementLimits(ctx, *sinks_.stats()))
        std::cerr << "tavimo-cli: the judgement limits could not be read: no Cp / Cpk\n";
}

void WatchSinks::tick(const sinks::LiveTick& tick)
{
    sinks_.tick(tick);
    if (auto* recorder = sinks_.recorder())
        if (const auto notice = recorder->takeNotice(std::chrono::steady_clock::now()))
            std::cerr << "tavimo-cli: recording: " << *notice << "\n";
    if (auto* publisher = sinks_.publisher()) {
        const auto counts = publisher->counts();
        const bool connected = counts.connected;
        const auto& t = publisher->target();
        if (connected != brokerConnected_) {
            std::cerr << "tavimo-cli: MQTT: " << (connected ? "connected to " : "lost the broker ")
                      << link::hostPortText(t.host, t.port)
                      << (connected ? "" : "; messages are dropped until it is back") << "\n";
            brokerConnected_ = connected;
        }
        if (!counts.everConnected && counts.state == sinks::BrokerState::Retrying && !unreachableSaid_) {
            std::cerr << "tavimo-cli: MQTT: cannot reach the broker " << link::hostPortText(t.host, t.port) << " within "
                      << sinks::kBrokerUnreachableAfter.count()
                      << " s; still trying, messages are dropped until it is there\n";
            unreachableSaid_ = true;
        }
    }
    last_ = tick;
}

bool WatchSinks::finish(CommandOutput& out, std::ostream& err)
{
    bool whole = true;
    if (auto* stats = sinks_.stats()) reportStats(out, *stats, last_);
    if (auto* recorder = sinks_.recorder()) {
        recorder->close();
        err << "tavimo-cli: " << recorder->linesWritten() << " lines recorded";
        if (!recorder->currentFile().empty()) err << " (last file " << recorder->currentFile().string() << ")";
        if (recorder->linesLost() > 0) {
            err << ", " << recorder->linesLost() << " lines lost";
            whole = false;
        }
        err << "\n";
    }
    if (auto* publisher = sinks_.publisher()) {
        publisher->stop();
        const auto c = publisher->counts();
        err << "tavimo-cli: MQTT: " << c.sent << " messages published, " << c.dropped << " dropped\n";
    }
    return whole;
}

} // namespace tavimo::cli
