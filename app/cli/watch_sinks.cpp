#include "cli/watch_sinks.h"

#include "cli/stats_table.h"

#include "sinks/judgement_limits.h"

#include <iostream>

namespace tavimo::cli {

void addSinkOptions(CLI::App& watch, SinkArgs& a)
{
    watch.add_option("--out", a.out, "Also record every line to this CSV file (appended to)");
    watch.add_option("--encoding", a.encoding, "Encoding of the recording: utf8 (default) or cp932")
        ->check(CLI::IsMember({"utf8", "cp932"}));
    watch.add_option("--rotate", a.rotate, "A new recording file: hourly, daily or every SIZE megabytes");
    addCsvOptions(watch, a.csv);
    watch.add_option("--publish", a.publish, "Publish every value to an MQTT broker: mqtt://HOST[:PORT]/PREFIX");
    watch.add_flag("--stats", a.stats, "Print the statistics per controller at the end (also on Ctrl-C)");
    watch.add_option("--stats-last", a.statsLast, "Statistics over the newest N values only (default: all)");
}

bool WatchSinks::prepare(const SinkArgs& a, bool json)
{
    args_ = a;
    json_ = json;
    if (!a.out.empty()) {
        sinks::RecorderOptions o;
        o.path = a.out;
        o.encoding = a.encoding == "cp932" ? sinks::RecordEncoding::Cp932 : sinks::RecordEncoding::Utf8;
        const CsvChoice csv = configuredCsvChoice(a.csv);
        o.language = csv.language;
        o.format = csv.format;
        if (!a.rotate.empty()) {
            const auto r = sinks::parseRotation(a.rotate);
            if (!r) {
                std::cerr << "tavimo-cli: --rotate: hourly, daily or a size in megabytes, not " << a.rotate << "\n";
                return false;
            }
            o.rotation = *r;
        }
        const std::filesystem::path parent = std::filesystem::path(a.out).parent_path();
        std::error_code ec;
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
            std::cerr << "tavimo-cli: " << a.out << ": no such folder\n";
            return false;
        }
        recorder_ = std::make_unique<sinks::Recorder>(o);
    }
    if (!a.publish.empty()) {
        const auto target = sinks::parseMqttUrl(a.publish);
        if (!target) {
            std::cerr << "tavimo-cli: --publish: expected mqtt://HOST[:PORT]/PREFIX, not " << a.publish << "\n";
            return false;
        }
        publisher_ = std::make_unique<sinks::MqttPublisher>(*target);
        std::string error;
        if (!publisher_->start(error)) {
            std::cerr << "tavimo-cli: " << error << "\n";
            return false;
        }
    }
    if (a.stats) stats_ = std::make_unique<sinks::LiveStats>(a.statsLast);
    return true;
}

void WatchSinks::online(OnlineSession& session)
{
    if (!stats_) return;
    auto ctx = session.context();
    if (!sinks::readJudgementLimits(ctx, *stats_))
        std::cerr << "tavimo-cli: the judgement limits could not be read: no Cp / Cpk\n";
}

void WatchSinks::tick(const sinks::LiveTick& tick)
{
    if (recorder_ && !recorder_->record(tick) && recorder_->error() != lastError_) {
        lastError_ = recorder_->error();
        std::cerr << "tavimo-cli: recording: " << lastError_ << "\n";
    }
    if (publisher_) {
        publisher_->publishTick(tick);
        const bool connected = publisher_->counts().connected;
        if (connected != brokerConnected_) {
            const auto& t = publisher_->target();
            std::cerr << "tavimo-cli: MQTT: " << (connected ? "connected to " : "lost the broker ") << t.host << ":"
                      << t.port << (connected ? "" : "; messages are dropped until it is back") << "\n";
            brokerConnected_ = connected;
        }
    }
    if (stats_) {
        stats_->add(tick);
        last_ = tick;
    }
}

bool WatchSinks::finish(std::ostream& out, std::ostream& err)
{
    bool whole = true;
    if (stats_) printStatsTable(out, *stats_, last_, json_);
    if (recorder_) {
        recorder_->close();
        err << "tavimo-cli: " << recorder_->linesWritten() << " lines recorded";
        if (!recorder_->currentFile().empty()) err << " (last file " << recorder_->currentFile().string() << ")";
        if (recorder_->linesLost() > 0) {
            err << ", " << recorder_->linesLost() << " lines lost";
            whole = false;
        }
        err << "\n";
    }
    if (publisher_) {
        publisher_->stop();
        const auto c = publisher_->counts();
        err << "tavimo-cli: MQTT: " << c.sent << " messages published, " << c.dropped << " dropped\n";
    }
    return whole;
}

} // namespace tavimo::cli
