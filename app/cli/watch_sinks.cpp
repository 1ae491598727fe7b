/*
 * Declares and checks watch's output options, starts the outputs they ask for, and reports on them
 * at the end. addSinkOptions validates each option while it is parsed. outputPlan turns the
 * checked texts into a live::OutputPlan. WatchSinks needs a fixed call order: prepare starts the
 * outputs into the pump's LiveSinks before going online, online hands the judgement limits to the
 * statistics and the process control, and ticked keeps the run's first time and the newest tick.
 * finish then prints the tables from what prepare started and ticked kept, and gathers each sink's
 * summary.
 */
#include "cli/watch_sinks.h"

#include "cli/spc_output.h"
#include "cli/stats_table.h"

#include "servers/modbus_server.h"
#include "stats/judgement_limits.h"
#include "publish/mqtt_publisher.h"
#include "recording/recorder.h"
#include "recording/record_target.h"

#include "text/decimal_text.h"

#include <iostream>

namespace tavimo::cli {

namespace {

// The first broker connection may take up to 2 s; prepare passes this as context.brokerWait.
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
                // A validator accepts by returning an empty string and otherwise returns the
                // message. outputPlan runs parseRotation again to get the value.
                return sinks::parseRotation(text) ? std::string()
                                                  : "hourly, daily or a size in megabytes from 0.1 on, not " + text;
            },
            "hourly|daily|MB"));
    addCsvOptions(watch, a.csv);
    watch.add_option("--publish", a.publish, "Publish every value to an MQTT broker: mqtt://HOST[:PORT]/PREFIX")
        ->check(CLI::Validator(
            [](std::string& url) {
                std::string error;
                // parseMqttUrl fills error with the reason it rejects the URL, and that reason
                // becomes the parse error.
                return sinks::parseMqttUrl(url, error) ? std::string() : error;
            },
            "URL"));
    auto* stats = watch.add_flag("--stats", a.stats, "Print the statistics per controller at the end (also on Ctrl-C)");
    // At most 10 million values (23 days at 5 ticks a second), kept per controller.
    watch.add_option("--stats-last", a.statsLast, "Statistics over the newest N values only (default: all)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{10000000}));
    // Process control is part of --stats; each of its options but --subgroup
    // asks for --subgroup.
    const auto spcOptions = addSpcOptions(watch, a.spc, "default: the judgement limits");
    // Every process-control option requires --stats, and the next loop makes each one after the
    // first require the first (spcOptions[0]). Giving a later one alone is therefore a parse
    // error.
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
    // The needs(http) makes --http-host without --http a usage error. allow_extra_args(false)
    // keeps each occurrence to a single name.
    watch.add_option("--http-host", a.httpHosts,
                     "A name the web server may be reached by besides its address and localhost (repeatable)")
        ->check(CLI::Validator(
            [](std::string& name) { return plant::isHostName(name) ? std::string() : "not a host name: " + name; },
            "NAME"))
        ->allow_extra_args(false) // one name per --http-host
        ->needs(http);
}

live::OutputPlan outputPlan(const SinkArgs& a)
{
    // Every value was checked when the options were parsed.
    live::OutputPlan plan;
    // An empty option leaves its entry in the plan unset, so that output is never started. The
    // same holds for --publish, --modbus and --http below.
    if (!a.out.empty()) {
        sinks::RecorderOptions o;
        o.path = a.out;
        o.encoding = a.encoding == "cp932" ? sinks::RecordEncoding::Cp932 : sinks::RecordEncoding::Utf8;
        const CsvChoice csv = configuredCsvChoice(a.csv);
        o.language = csv.language;
        o.format = csv.format;
        // This text already passed the --rotate validator, so parseRotation yields a value for it
        // here.
        if (!a.rotate.empty()) o.rotation = sinks::parseRotation(a.rotate).value();
        plan.record = o;
    }
    std::string error;
    if (!a.publish.empty()) plan.publish = sinks::parseMqttUrl(a.publish, error);
    plan.stats = a.stats;
    plan.statsLast = a.statsLast;
    // Process control is planned only when both --stats and --subgroup are given.
    if (a.stats && a.spc.subgroup) plan.spc = spcOptions(a.spc);
    if (!a.modbus.empty()) plan.modbus = plant::parseListenAddress(a.modbus, error);
    if (!a.http.empty()) plan.http = plant::parseListenAddress(a.http, error);
    plan.httpHosts = a.httpHosts;
    return plan;
}

bool WatchSinks::prepare(const SinkArgs& a, sinks::LiveSinks& outputs, const link::LinkCounters& counters,
                         const report::SavedLimits* saved)
{
    // The arguments are kept because finish checks args_.stats, and the outputs are kept for their
    // summaries.
    args_ = a;
    sinks_ = &outputs;
    live::OutputContext context;
    context.counters = &counters;
    context.brokerWait = kFirstConnectWait; // the first ticks are not dropped
    std::string error;
    // startOutputs records in started_ what it made. Its messages are written to stderr and
    // flushed at once.
    const bool made = live::startOutputs(outputPlan(a), context, outputs, started_, error, [](const std::string& text) {
        std::cerr << "tavimo-cli: " << text << "\n" << std::flush;
    });
    if (!made) std::cerr << "tavimo-cli: " << error << "\n";
    // Fixed limits from --limits are applied, by controller id, only when process control was
    // started.
    if (made && saved && started_.spc)
        for (const auto& c : saved->controllers) started_.spc->setFixedLimits(c.id, c.fixed);
    return made;
}

void WatchSinks::online(OnlineSession& session)
{
    sinks::LiveStats* const stats = started_.stats;
    // Without statistics nothing is read online, and the process control gets no judgement limits
    // here.
    if (!stats) return;
    auto ctx = session.context();
    // A failed read only warns and the statistics still run. The process control is then given
    // stats->limits for ids 0 to 7, whichever of them are connected.
    if (!sinks::readJudgementLimits(ctx, *stats))
        std::cerr << "tavimo-cli: the judgement limits could not be read: no Cp / Cpk\n";
    // The process control judges against the same limits (the user's own win).
    if (started_.spc)
        for (int id = 0; id < 8; ++id) started_.spc->setJudgementLimits(id, stats->limits(id));
}

void WatchSinks::tell(const std::vector<sinks::LiveSinks::Notice>& notices) const
{
    // Each notice is printed as its source, then its text.
    for (const auto& notice : notices) std::cerr << "tavimo-cli: " << notice.from << ": " << notice.text << "\n";
}

void WatchSinks::ticked(const sinks::LiveTick& tick)
{
    // last_.ids is empty until the first kept tick, so first_ takes that tick's time.
    if (last_.ids.empty()) first_ = tick.time;
    last_ = tick;
}

bool WatchSinks::finish(CommandOutput& out, std::ostream& err)
{
    // The table needs statistics both started and asked for. It takes its controllers from the
    // newest tick.
    if (started_.stats && args_.stats) reportStats(out, *started_.stats, last_);
    if (started_.spc) {
        // As for a recording read back: a run shorter than the baseline
        // still gets limits from what it has.
        started_.spc->freezeNow();
        reportSpc(out, spcAnalysis(), ViolationListing::Newest);
    }
    // Clearing started_ drops the statistics and process-control pointers. spcAnalysis is empty
    // afterwards, and a second finish prints no tables.
    started_ = {};
    bool whole = true;
    // Without a prepare there are no outputs to finish, and the run counts as whole.
    if (!sinks_) return true;
    for (const auto& summary : sinks_->finish()) {
        if (!summary.text.empty()) err << "tavimo-cli: " << summary.text << "\n";
        // Every summary is printed, and any single sink that lost data makes the result false. For
        // example, summaries ok, lost give false.
        whole = whole && !summary.lostData;
    }
    return whole;
}

spc::SpcAnalysis WatchSinks::spcAnalysis() const
{
    spc::SpcAnalysis a;
    if (!started_.spc) return a;
    // With no tick kept, first and last keep their default values.
    if (!last_.ids.empty()) {
        a.first = first_;
        a.last = last_.time;
    }
    // The controllers follow the order of the newest tick's ids.
    for (int id : last_.ids) a.controllers.push_back(started_.spc->analysis(id));
    return a;
}

} // namespace tavimo::cli
