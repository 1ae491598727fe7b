#include "cli/watch_sinks.h"

#include "cli/spc_output.h"
#include "cli/stats_table.h"

#include "plant/modbus_server.h"
#include "sinks/judgement_limits.h"
#include "sinks/mqtt_publisher.h"
#include "sinks/recorder.h"
#include "sinks/record_target.h"

#include "text/decimal_text.h"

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
    auto* stats = watch.add_flag("--stats", a.stats, "Print the statistics per controller at the end (also on Ctrl-C)");
    watch.add_option("--stats-last", a.statsLast, "Statistics over the newest N values only (default: all)")
        ->check(CLI::PositiveNumber);
    // Process control is part of --stats; each of its options but --subgroup
    // asks for --subgroup.
    const auto spcOptions = addSpcOptions(watch, a.spc, "default: the judgement limits");
    for (CLI::Option* o : spcOptions) o->needs(stats);
    for (std::size_t i = 1; i < spcOptions.size(); ++i) spcOptions[i]->needs(spcOptions[0]);
    // Both servers listen where one rule says: [ADDR:]PORT, 127.0.0.1 unless given.
    const CLI::Validator listenAddress(
        [](std::string& text) {
            std::string error;
            return plant::parseListenAddress(text, error) ? std::string() : error;
        },
        "[ADDR:]PORT");
    watch.add_option("--modbus", a.modbus,
                     "Serve the live values to Modbus TCP clients on [ADDR:]PORT (address 127.0.0.1 unless given)")
        ->check(listenAddress);
    auto* http = watch.add_option("--http", a.http,
                                  "Serve a live web page, REST, WebSocket and Prometheus metrics at [ADDR:]PORT "
                                  "(default address 127.0.0.1)")
                     ->check(listenAddress);
    watch.add_option("--http-host", a.httpHosts,
                     "A name the web server may be reached by besides its address and localhost (repeatable)")
        ->check(CLI::Validator(
            [](std::string& name) { return plant::isHostName(name) ? std::string() : "not a host name: " + name; },
            "NAME"))
        ->allow_extra_args(false) // one name per --http-host
        ->needs(http);
}

bool WatchSinks::prepare(const SinkArgs& a, sinks::LiveSinks& outputs)
{
    args_ = a;
    sinks_ = &outputs;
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
        sinks_->add(std::make_unique<sinks::Recorder>(o));
    }
    if (!a.publish.empty()) {
        std::string why;
        const auto target = sinks::parseMqttUrl(a.publish, why);
        if (!target) {
            std::cerr << "tavimo-cli: --publish: " << why << "\n";
            return false;
        }
        std::string error;
        auto publisher = sinks::MqttPublisher::started(*target, error);
        if (!publisher) {
            std::cerr << "tavimo-cli: " << error << "\n";
            return false;
        }
        publisher_ = sinks_->add(std::move(publisher));
        publisher_->waitConnected(kFirstConnectWait);
    }
    if (!a.modbus.empty()) {
        std::string error;
        plant::ModbusServerOptions o;
        o.address = plant::parseListenAddress(a.modbus, error).value(); // checked when parsed
        auto server = plant::ModbusServer::started(o, error);
        if (!server) {
            std::cerr << "tavimo-cli: --modbus: " << error << "\n";
            return false;
        }
        std::cerr << "tavimo-cli: Modbus server on " << link::hostPortText(o.address.host, server->port()) << "\n";
        sinks_->add(std::move(server));
    }
    // The web server serves the statistics too; the table comes with --stats only.
    if (a.stats || !a.http.empty()) stats_ = sinks_->add(std::make_unique<sinks::LiveStats>(a.statsLast));
    if (!a.http.empty()) {
        std::string why;
        const auto address = plant::parseListenAddress(a.http, why);
        if (!address) {
            std::cerr << "tavimo-cli: --http: " << why << "\n";
            return false;
        }
        // After the statistics: it reads them as they are after each tick.
        auto server = std::make_unique<plant::HttpServer>(*address, stats_, a.httpHosts);
        if (!server->running()) {
            std::cerr << "tavimo-cli: HTTP: " << server->error() << "\n";
            return false;
        }
        std::cerr << "tavimo-cli: HTTP: serving on http://" << address->host << ":" << server->port() << "/\n"
                  << std::flush;
        http_ = sinks_->add(std::move(server));
    }
    if (a.stats && a.spc.subgroup) prepareSpc(a);
    return true;
}

void WatchSinks::prepareSpc(const SinkArgs& a)
{
    const spc::SpcOptions o = spcOptions(a.spc);
    spc_ = sinks_->add(std::make_unique<sinks::SpcSink>(o));
    if (o.spec)
        for (int id = 0; id < 8; ++id) spc_->setUserSpec(id, o.spec);
}

void WatchSinks::online(OnlineSession& session)
{
    if (!stats_) return;
    auto ctx = session.context();
    if (!sinks::readJudgementLimits(ctx, *stats_))
        std::cerr << "tavimo-cli: the judgement limits could not be read: no Cp / Cpk\n";
    // The process control judges against the same limits (the user's own win).
    if (spc_)
        for (int id = 0; id < 8; ++id) spc_->setJudgementLimits(id, stats_->limits(id));
}

void WatchSinks::lineCounters(const link::LinkCounters& counters)
{
    if (http_) http_->setLineCounters(&counters);
}

void WatchSinks::tell(const std::vector<sinks::LiveSinks::Notice>& notices) const
{
    for (const auto& notice : notices) std::cerr << "tavimo-cli: " << notice.from << ": " << notice.text << "\n";
}

void WatchSinks::ticked(const sinks::LiveTick& tick)
{
    if (last_.ids.empty()) first_ = tick.time;
    last_ = tick;
}

bool WatchSinks::finish(CommandOutput& out, std::ostream& err)
{
    if (stats_ && args_.stats) reportStats(out, *stats_, last_);
    if (spc_) {
        // As for a recording read back: a run shorter than the baseline
        // still gets limits from what it has.
        spc_->freezeNow();
        reportSpc(out, spcAnalysis(), ViolationListing::Newest);
    }
    stats_ = nullptr;
    spc_ = nullptr;
    publisher_ = nullptr;
    http_ = nullptr;
    bool whole = true;
    if (!sinks_) return true;
    for (const auto& summary : sinks_->finish()) {
        if (!summary.text.empty()) err << "tavimo-cli: " << summary.text << "\n";
        whole = whole && !summary.lostData;
    }
    return whole;
}

spc::SpcAnalysis WatchSinks::spcAnalysis() const
{
    spc::SpcAnalysis a;
    if (!spc_) return a;
    if (!last_.ids.empty()) {
        a.first = first_;
        a.last = last_.time;
    }
    for (int id : last_.ids) a.controllers.push_back(spc_->analysis(id));
    return a;
}

} // namespace tavimo::cli
