// The live web server (civetweb): the page at "/", the last tick at
// /api/v1/values, the statistics at /api/v1/stats, every tick as it happens
// on the WebSocket /api/v1/stream and the Prometheus metrics at /metrics.
// One live sink: the ticking thread only copies what it serves under a
// mutex and queues the tick for the WebSocket writers; civetweb's threads
// answer the requests. Nothing is served from the file system, and nothing
// received is ever sent to a controller.
#pragma once

#include "servers/connection_guard.h"
#include "servers/listen_address.h"
#include "servers/metrics_text.h"
#include "servers/websocket_clients.h"

#include "link/link_counters.h"
#include "spc/run_rules.h"
#include "stats/controller_stats.h"
#include "tick/live_sink.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

struct mg_context;
struct mg_connection;

namespace tavimo::sinks {
class Recorder;
} // namespace tavimo::sinks

namespace tavimo::plant {

class HttpServer : public sinks::LiveSink {
public:
    static constexpr std::size_t kMaxClients = 32;     // WebSocket clients at once
    static constexpr std::size_t kMaxBehind = 100;     // ticks a client may be behind
    static constexpr std::size_t kMaxUri = 2048;       // longer: 414
    static constexpr std::size_t kMaxHeaderBytes = 8192; // more: 431
    static constexpr int kHeadDeadlineMs = 3000;       // for a request's whole head
    static constexpr std::size_t kMaxPerAddress = 8;   // connections from one client address
    // Clients turned away at a limit are said at most this often.
    static constexpr auto kLimitNoticeEvery = std::chrono::seconds(10);

    // Starts listening at once. `stats` (may be null: no /api/v1/stats) is
    // read on the ticking thread only, in tick(), so give the sink after the
    // statistics to the front end's sinks. A request's Host must name the
    // listening address (any IPv4 address when it listens on 0.0.0.0),
    // localhost or one of `hostNames` (for a name in the plant's DNS):
    // anything else is a page of another site reaching this server through
    // its own name (DNS rebinding) and gets 421.
    HttpServer(const ListenAddress& address, const sinks::LiveStats* stats,
               std::vector<std::string> hostNames = {});
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // False when it could not listen (error() says why).
    bool running() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    // The port listened on (the free one taken for port 0).
    int port() const { return port_; }
    // The address host it listens on.
    const std::string& host() const { return host_; }
    std::size_t clients() const { return clients_.count(); }
    // The line's counters for /metrics (read from any thread); without them
    // the transaction and failure counters are left out.
    void setLineCounters(const link::LinkCounters* counters) { counters_ = counters; }
    // The recording whose lost lines /metrics counts (null: none). Read on
    // the ticking thread only (here and in tick()), as the statistics are:
    // give the sink after the recorder, and give it the next one (or null)
    // before the recorder is finished.
    void setRecorder(const sinks::Recorder* recorder);
    // The process control's rules (none: off): /metrics shows each
    // controller's violation counters of them from 0 on. Violations reach
    // event() in any case and are counted.
    void setProcessControl(std::optional<spc::RuleSet> rules);

    const char* name() const override { return "HTTP"; }
    void tick(const sinks::LiveTick& tick) override;
    void status(sinks::LineStatus status) override;
    void event(const sinks::SpcEvent& event) override;
    std::optional<std::string> takeNotice(std::chrono::steady_clock::time_point now) override;
    sinks::SinkSummary finish() override;

    // What civetweb's threads call.
    int request(mg_connection* conn);
    int websocketConnect();
    void websocketReady(mg_connection* conn);
    void websocketClosed(const mg_connection* conn);

private:
    void stop();
    std::string metrics() const;
    bool hostAllowed(const char* host) const;

    mg_context* context_ = nullptr;
    std::string error_;
    std::string host_;
    std::vector<std::string> hostNames_; // in lower case, with localhost
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<ConnectionGuard> guard_;
    const sinks::LiveStats* stats_;
    const sinks::Recorder* recorder_ = nullptr;
    std::atomic<const link::LinkCounters*> counters_{nullptr};
    WebSocketClients clients_{kMaxClients, kMaxBehind};

    mutable std::mutex mutex_; // held only to copy what follows
    Message values_;           // the last tick's JSON; null before the first
    std::string statsJson_ = "[]";
    MetricsState metrics_;

    bool lineUp_ = false; // the ticking thread's own
    std::uint64_t droppedTotal_ = 0;
    // Clients turned away at a limit, not yet said (takeNotice's thread).
    std::uint64_t refusedSince_ = 0;
    std::size_t shutSince_ = 0, shutSeen_ = 0;
    bool limitTold_ = false;
    std::chrono::steady_clock::time_point limitToldAt_{};
};

} // namespace tavimo::plant
