#include "cli/watch_sinks.h"

#include "cli/stats_table.h"

#include "sinks/judgement_limits.h"
#include "sinks/mqtt_publisher.h"
#include "sinks/recorder.h"
#include "sinks/record_target.h"

#include "text/decimal_text.h"

#include <iostream>

namespace tavimo::cli {

namespace {

constexpr auto kFirstConnectWait = std::chrono::seconds(2);

void addSpcOptions(CLI::App& watch, SinkArgs& a, CLI::Option* stats)
{
    auto* subgroup =
        watch
            .add_option("--subgroup", a.subgroup,
                        "Also statistical process control, in subgroups of N values (1: individuals and moving range)")
            ->check(CLI::Range(1, 25))
            ->needs(stats);
    auto spcOption = [&](CLI::Option* o) { o->needs(stats)->needs(subgroup); return o; };
    spcOption(watch.add_option("--rules", a.rules,
                               "Run rules: we (Western Electric 1-4, default), nelson (1-8) or none"))
        ->check(CLI::IsMember({"we", "nelson", "none"}));
    spcOption(watch.add_option("--baseline", a.baseline,
                               "Control limits frozen from the first K subgroups (default 25, at least 2)"))
        ->check(CLI::Range(std::size_t{2}, std::size_t{1000000}));
    auto* lsl = spcOption(watch.add_option("--lsl", a.lsl, "Lower specification limit (default: the judgement limits)"));
    auto* usl = spcOption(watch.add_option("--usl", a.usl, "Upper specification limit (with --lsl)"));
    lsl->needs(usl);
    usl->needs(lsl);
    spcOption(watch.add_option("--target", a.target, "Target value, for Cpm (with --lsl and --usl)"))->needs(lsl);
}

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
    addSpcOptions(watch, a, stats);
}

std::optional<std::string> spcUsageError(const SinkArgs& a)
{
    if (a.lsl && a.usl && !(*a.lsl < *a.usl))
        return "--lsl must be below --usl, not " + text::shortestText(*a.lsl) + " and " + text::shortestText(*a.usl);
    return std::nullopt;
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
        sinks_.add(std::make_unique<sinks::Recorder>(o));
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
        publisher_ = sinks_.add(std::move(publisher));
        publisher_->waitConnected(kFirstConnectWait);
    }
    if (a.stats) stats_ = sinks_.add(std::make_unique<sinks::LiveStats>(a.statsLast));
    if (a.stats && a.subgroup) prepareSpc(a);
    return true;
}

void WatchSinks::prepareSpc(const SinkArgs& a)
{
    spc::SpcOptions o;
    o.subgroupSize = *a.subgroup;
    o.baseline = a.baseline;
    o.rules = a.rules == "nelson" ? spc::RuleSet::all()
              : a.rules == "none" ? spc::RuleSet::none()
                                  : spc::RuleSet::westernElectric();
    spc_ = sinks_.add(std::make_unique<sinks::SpcSink>(o));
    if (a.lsl && a.usl)
        for (int id = 0; id < 8; ++id) spc_->setUserSpec(id, spc::SpecLimits{*a.lsl, *a.usl, a.target});
}

void WatchSinks::online(OnlineSession& session)
{
    sinks_.status(sinks::LineStatus::Online);
    if (!stats_) return;
    auto ctx = session.context();
    if (!sinks::readJudgementLimits(ctx, *stats_))
        std::cerr << "tavimo-cli: the judgement limits could not be read: no Cp / Cpk\n";
    // The process control judges against the same limits (the user's own win).
    if (spc_)
        for (int id = 0; id < 8; ++id) spc_->setJudgementLimits(id, stats_->limits(id));
}

void WatchSinks::tick(const sinks::LiveTick& tick)
{
    sinks_.tick(tick);
    if (spc_) {
        // Violations go out as events; without a broker they are let go (the
        // analysis keeps the newest).
        for (const auto& e : spc_->takeEvents())
            if (publisher_) publisher_->publishEvent(e);
    }
    for (const auto& notice : sinks_.takeNotices(std::chrono::steady_clock::now()))
        std::cerr << "tavimo-cli: " << notice.from->name() << ": " << notice.text << "\n";
    if (last_.ids.empty()) first_ = tick.time;
    last_ = tick;
}

bool WatchSinks::finish(CommandOutput& out, std::ostream& err)
{
    if (stats_) reportStats(out, *stats_, last_);
    stats_ = nullptr;
    spc_ = nullptr;
    publisher_ = nullptr;
    bool whole = true;
    for (const auto& summary : sinks_.finish()) {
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
