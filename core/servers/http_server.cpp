/*
 * Runs civetweb with this object as its user data: the free callbacks find it through serverOf and
 * hand each request or WebSocket event to a member. request() checks the head's size, Host, path
 * and method, then answers from copies that tick() leaves under mutex_. The stream path goes back
 * to civetweb for the upgrade, and websocketReady gives the raw socket to a WebSocketSession
 * registered with clients_. stop() ends the guard and the sessions, then keeps shutting
 * connections down until mg_stop returns.
 */
#include "servers/http_server.h"

#include "servers/values_json.h"
#include "servers/web_page.h"
#include "servers/websocket_session.h"

#include "recording/recorder.h"
#include "stats/stats_json.h"

#include <civetweb.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <thread>

namespace tavimo::plant {

namespace {

// The stream path is also given to civetweb as the WebSocket handler's, so a GET there that
// request() passes on with 0 becomes a WebSocket.
constexpr const char* kValuesPath = "/api/v1/values";
constexpr const char* kStatsPath = "/api/v1/stats";
constexpr const char* kStreamPath = "/api/v1/stream";
constexpr const char* kMetricsPath = "/metrics";

const char* reasonOf(int code)
{
    switch (code) {
    case 200: return "OK";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    case 421: return "Misdirected Request";
    case 426: return "Upgrade Required";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    }
    return "Error";
}

// Writes the whole answer at once with Content-Length and Connection: close; each of extraHeaders
// must end in CRLF. The code returned is nonzero, which tells civetweb the request was answered.
int reply(mg_connection* conn, int code, const char* type, const std::string& body, const char* extraHeaders = "")
{
    mg_printf(conn,
              "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n"
              "X-Content-Type-Options: nosniff\r\n%sConnection: close\r\n\r\n",
              code, reasonOf(code), type, body.size(), extraHeaders);
    mg_write(conn, body.data(), body.size());
    return code;
}

int replyError(mg_connection* conn, int code, const char* extraHeaders = "")
{
    return reply(conn, code, "text/plain; charset=utf-8", std::to_string(code) + " " + reasonOf(code) + "\n",
                 extraHeaders);
}

// The context's user data is the HttpServer put in init.user_data by the constructor.
HttpServer* serverOf(const mg_connection* conn)
{
    return static_cast<HttpServer*>(mg_get_user_data(mg_get_context(conn)));
}

int onRequest(mg_connection* conn) { return serverOf(conn)->request(conn); }

// Nonzero from websocketConnect, when no client slot is free, makes civetweb refuse the upgrade.
int onConnect(const mg_connection* conn, void*) { return serverOf(conn)->websocketConnect(); }

void onReady(mg_connection* conn, void*) { serverOf(conn)->websocketReady(conn); }

// Only when a stream connection's socket was not found: ends it.
int onData(mg_connection*, int, char*, std::size_t, void*) { return 0; }

void onClose(const mg_connection* conn, void*) { serverOf(conn)->websocketClosed(conn); }

int onLog(const mg_connection*, const char*) { return 1; } // civetweb's own log stays quiet

// mg_init_library runs once per process however many servers are made.
std::once_flag libraryReady;

// Connects to the listening socket and closes again.
void pokeListener(const std::string& host, int port)
{
    // Non-blocking, so connect returns at once; the attempt alone is meant to wake the listener's
    // poll.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) == 1)
        (void)::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    ::close(fd);
}

// The Host header's name without its port, in lower case.
std::string hostName(const char* host)
{
    std::string name = host;
    // "[::1]:8080" keeps "[::1]" and "Host.Lan.:80" becomes "host.lan"; a '[' with no ']' gives
    // npos + 1, which is 0, so an empty name.
    if (!name.empty() && name.front() == '[') name = name.substr(0, name.find(']') + 1);
    else name = name.substr(0, name.find(':'));
    while (!name.empty() && name.back() == '.') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool isIpv4(const std::string& name)
{
    in_addr a{};
    return ::inet_pton(AF_INET, name.c_str(), &a) == 1;
}

} // namespace

HttpServer::HttpServer(const ListenAddress& address, const sinks::LiveStats* stats, std::vector<std::string> hostNames)
    : host_(address.host), hostNames_(std::move(hostNames)), stats_(stats)
{
    hostNames_.push_back("localhost");
    // The given names go through the same trimming as a request's Host, so a port, trailing dot or
    // upper case in them still matches.
    for (std::string& name : hostNames_) name = hostName(name.c_str());
    std::call_once(libraryReady, [] { mg_init_library(0); });
    const std::string ports = address.host + ":" + std::to_string(address.port);
    // 32 + 8 = 40 threads: one held by each WebSocket client and eight left for plain requests.
    const std::string threads = std::to_string(kMaxClients + 8); // a WebSocket holds a thread
    // 2048 + 8192 + 16384 = 26624 bytes, room above both limits so that a head just past either
    // still reaches request(), which answers 414 or 431.
    const std::string maxRequest = std::to_string(kMaxUri + kMaxHeaderBytes + 16384);
    const std::string deadline = std::to_string(kHeadDeadlineMs);
    // The request timeout bounds a request's whole head (and each answer's
    // write); the stream's connections are read and written by
    // WebSocketSession, not by civetweb.
    const char* options[] = {"listening_ports", ports.c_str(), "num_threads", threads.c_str(),
                             "request_timeout_ms", deadline.c_str(), "enable_keep_alive", "no",
                             "max_request_size", maxRequest.c_str(), nullptr};
    mg_callbacks callbacks{};
    callbacks.begin_request = onRequest;
    callbacks.log_message = onLog;
    mg_init_data init{};
    init.callbacks = &callbacks;
    init.user_data = this;
    init.configuration_options = options;
    char text[256] = "";
    unsigned code = 0;
    mg_error_data error{&code, text, sizeof text};
    context_ = mg_start2(&init, &error);
    if (!context_) {
        // mg_start2 may leave the text empty; then the message names only the address.
        error_ = text[0] ? serverText(address.language, shell::Msg::ServerCannotListen, {ports, text})
                         : serverText(address.language, shell::Msg::ServerCannotListenAt, {ports});
        return;
    }
    mg_set_websocket_handler(context_, kStreamPath, onConnect, onReady, onData, onClose, nullptr);
    mg_server_port bound[4]{};
    // With port 0 the kernel's choice is read back here; the guard needs the real port to find
    // sockets.
    if (mg_get_server_ports(context_, 4, bound) > 0) port_ = bound[0].port;
    guard_ = std::make_unique<ConnectionGuard>(port_, kMaxPerAddress);
}

HttpServer::~HttpServer() { stop(); }

void HttpServer::stop()
{
    // Nothing to do when listening failed or stop() already ran: context_ is null in both cases.
    if (!context_) return;
    stopping_ = true;
    // Resetting the guard joins its sweeping thread before the connections are ended.
    guard_.reset();
    clients_.endAll();
    // mg_stop waits for civetweb's threads, which see the stop only when
    // their poll ends (every two seconds): every connection is shut down,
    // those a client left half-sent too, and the listening thread woken by
    // a connection of our own, until it has stopped.
    std::atomic<bool> stopped{false};
    std::thread stopping([this, &stopped] {
        mg_stop(context_);
        stopped = true;
    });
    // A listener on every address is reached through the loopback address.
    const std::string host = host_ == "0.0.0.0" ? "127.0.0.1" : host_;
    // Repeated every 20 ms until the stopping thread sees mg_stop return, catching connections
    // made meanwhile.
    while (!stopped) {
        shutDownConnections(port_);
        pokeListener(host, port_);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stopping.join();
    context_ = nullptr;
}

void HttpServer::tick(const sinks::LiveTick& tick)
{
    // Two renderings of one tick: State answers GET /api/v1/values, Stream goes to the WebSocket
    // clients; both are shared and immutable, so readers copy only the pointer.
    auto values = std::make_shared<const std::string>(valuesJson(tick, lineUp_, sinks::ReadingView::State));
    auto stream = std::make_shared<const std::string>(valuesJson(tick, lineUp_, sinks::ReadingView::Stream));
    // Built before the lock so that requests wait only for the swaps; stats_ is read on this
    // thread only.
    std::string stats = stats_ ? sinks::statsJson(*stats_, tick) : std::string();
    {
        std::lock_guard lock(mutex_);
        values_ = values;
        statsJson_.swap(stats);
        metrics_.last = tick;
        countJudgements(metrics_.judgements, tick);
        metrics_.lineUp = lineUp_;
        if (recorder_) metrics_.recordingLost = recorder_->linesLost();
    }
    clients_.push(stream);
}

void HttpServer::status(sinks::LineStatus status)
{
    // Written only by the ticking thread; tick() reads it without the lock.
    lineUp_ = status != sinks::LineStatus::Lost;
    std::lock_guard lock(mutex_);
    metrics_.lineUp = lineUp_;
}

void HttpServer::event(const sinks::SpcEvent& event)
{
    std::lock_guard lock(mutex_);
    countViolation(metrics_.violations, event);
}

void HttpServer::setProcessControl(std::optional<spc::RuleSet> rules)
{
    std::lock_guard lock(mutex_);
    metrics_.spcRules = rules;
}

void HttpServer::setRecorder(const sinks::Recorder* recorder)
{
    recorder_ = recorder;
    std::lock_guard lock(mutex_);
    metrics_.recordingLost.reset();
    if (recorder_) metrics_.recordingLost = recorder_->linesLost();
}

std::optional<std::string> HttpServer::takeNotice(std::chrono::steady_clock::time_point now)
{
    const std::uint64_t dropped = clients_.takeDropped();
    droppedTotal_ += dropped;
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (dropped > 0)
        add(std::to_string(dropped) + " WebSocket client(s) more than " + std::to_string(kMaxBehind) +
            " ticks behind dropped");
    // Clients turned away at a limit: said at once, then at most every
    // kLimitNoticeEvery with the count meanwhile, however hard they knock.
    refusedSince_ += clients_.takeRefused();
    const std::size_t shut = guard_ ? guard_->refused() : 0;
    // refused() only grows, so the difference from the last call is the new ones: 5 then 7 adds 2.
    shutSince_ += shut - shutSeen_;
    shutSeen_ = shut;
    // The first limit notice goes out at once; after it, counts pile up in refusedSince_ and
    // shutSince_ until 10 seconds have passed since the last one.
    if ((refusedSince_ > 0 || shutSince_ > 0) && (!limitTold_ || now - limitToldAt_ >= kLimitNoticeEvery)) {
        if (refusedSince_ > 0)
            add(std::to_string(refusedSince_) + " WebSocket client(s) refused: " + std::to_string(kMaxClients) +
                " at once is the limit");
        if (shutSince_ > 0)
            add(std::to_string(shutSince_) + " connection(s) shut: " + std::to_string(kMaxPerAddress) +
                " at once from one address is the limit");
        refusedSince_ = shutSince_ = 0;
        limitTold_ = true;
        limitToldAt_ = now;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

sinks::SinkSummary HttpServer::finish()
{
    // Read before stop(), which ends every client.
    const std::uint64_t served = clients_.served();
    droppedTotal_ += clients_.takeDropped();
    stop();
    return {"HTTP: " + std::to_string(served) + " WebSocket client(s) served, " + std::to_string(droppedTotal_) +
                " dropped for falling behind",
            false};
}

std::string HttpServer::metrics() const
{
    MetricsState state;
    {
        std::lock_guard lock(mutex_);
        state = metrics_;
    }
    // The counters' pointer is atomic and their fields are atomics, so this runs on civetweb's
    // threads without the mutex.
    if (const auto* c = counters_.load()) state.line = LineCounts{c->transactions.load(), c->failed.load()};
    return metricsText(state);
}

int HttpServer::request(mg_connection* conn)
{
    const mg_request_info* info = mg_get_request_info(conn);
    std::size_t uri = std::strlen(info->request_uri);
    // The '?' counts too: "/a" with "x=1" is 2 + 1 + 3 = 6 characters.
    if (info->query_string) uri += 1 + std::strlen(info->query_string);
    if (uri > kMaxUri) return replyError(conn, 414);
    std::size_t headers = 0;
    // Each header counts as its name, ": ", its value and CRLF, hence the 4.
    for (int i = 0; i < info->num_headers; ++i)
        headers += std::strlen(info->http_headers[i].name) + std::strlen(info->http_headers[i].value) + 4;
    if (headers > kMaxHeaderBytes) return replyError(conn, 431);

    // A request without Host passes; one whose Host is not allowed gets 421 before its path is
    // looked at.
    if (const char* host = mg_get_header(conn, "Host"); host && !hostAllowed(host)) return replyError(conn, 421);

    const std::string path = info->local_uri ? info->local_uri : "";
    const bool known = path == "/" || path == kValuesPath || path == kMetricsPath || path == kStreamPath ||
                       (path == kStatsPath && stats_);
    if (!known) return replyError(conn, 404);
    // The path is checked first, so an unknown path gets 404 whatever its method.
    if (std::strcmp(info->request_method, "GET") != 0) return replyError(conn, 405, "Allow: GET\r\n");

    if (path == kStreamPath) {
        const char* upgrade = mg_get_header(conn, "Upgrade");
        if (!upgrade || strcasecmp(upgrade, "websocket") != 0) return replyError(conn, 426, "Upgrade: websocket\r\n");
        // A browser says which page opens the stream: only this server's
        // own may (a client without a browser sends no Origin).
        const char* origin = mg_get_header(conn, "Origin");
        const char* host = mg_get_header(conn, "Host");
        if (origin && (!host || strcasecmp(origin, ("http://" + std::string(host)).c_str()) != 0))
            return replyError(conn, 403);
        return 0; // civetweb makes the WebSocket
    }
    if (path == "/") return reply(conn, 200, "text/html; charset=utf-8", webPage());
    if (path == kMetricsPath) return reply(conn, 200, "text/plain; version=0.0.4; charset=utf-8", metrics());
    Message values;
    std::string stats;
    {
        std::lock_guard lock(mutex_);
        // Only the shared pointer and the stats string are copied under the lock; the body is
        // written after it.
        values = values_;
        if (path == kStatsPath) stats = statsJson_;
    }
    if (!values) // before the first tick
        return reply(conn, 503, "application/json", "{\"error\":\"no tick yet\"}", "Retry-After: 1\r\n");
    return reply(conn, 200, "application/json", path == kStatsPath ? stats : *values);
}

bool HttpServer::hostAllowed(const char* host) const
{
    const std::string name = hostName(host);
    if (name == host_ || (host_ == "0.0.0.0" && isIpv4(name))) return true;
    return std::find(hostNames_.begin(), hostNames_.end(), name) != hostNames_.end();
}

// Takes one of kMaxClients slots before the upgrade; websocketClosed calls release() for a
// connection that was never added.
int HttpServer::websocketConnect() { return clients_.reserve() ? 0 : 1; }

void HttpServer::websocketReady(mg_connection* conn)
{
    const mg_request_info* info = mg_get_request_info(conn);
    // civetweb keeps the socket to itself, so it is found from the peer's address and port through
    // /proc.
    const int fd = connectionSocket(info->remote_addr, info->remote_port, port_);
    if (fd < 0) return; // not found: civetweb closes it on its first message
    const auto session = std::make_shared<WebSocketSession>(fd);
    WebSocketClients::Socket socket;
    socket.send = [session](const std::string& text) { return session->sendText(text); };
    socket.close = [session](int code, const std::string& reason) { session->close(code, reason); };
    socket.giveUp = [session] { session->giveUp(); };
    socket.end = [session] { session->end(); };
    clients_.add(conn, std::move(socket));
    // Blocks this civetweb thread for the client's whole life, which is why each client takes a
    // worker thread.
    session->run(stopping_); // returns with the socket shut down: civetweb ends the connection
}

void HttpServer::websocketClosed(const mg_connection* conn)
{
    if (!clients_.remove(conn)) clients_.release(); // refused or failed before it was ready
}

} // namespace tavimo::plant
