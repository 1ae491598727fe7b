/*
 * Serves the newest tick over HTTP through civetweb. tick() renders each tick's values JSON once,
 * stores it with the stats text and metrics state under mutex_, and pushes the same shared string
 * to the WebSocket clients. request() runs on civetweb's worker threads and answers GET on a fixed
 * set of paths from those stored copies. The stream path is instead upgraded into a client that
 * clients_ reserves, adds and removes through the connect, ready and close callbacks. stop() ends
 * civetweb and is reached from the destructor and finish().
 */
#include "plant/http_server.h"

#include "plant/values_json.h"
#include "plant/web_page.h"

#include "sinks/stats_json.h"

#include <civetweb.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <strings.h>
#include <mutex>
#include <thread>

namespace tavimo::plant {

namespace {

constexpr const char* kValuesPath = "/api/v1/values";
constexpr const char* kStatsPath = "/api/v1/stats";
constexpr const char* kStreamPath = "/api/v1/stream";
constexpr const char* kMetricsPath = "/metrics";

// Reason phrases for the codes this file sends; any other code gets a generic word.
const char* reasonOf(int code)
{
    switch (code) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    case 426: return "Upgrade Required";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    }
    return "Error";
}

// Writes a whole response with its length; each extra header must end in CRLF, as they sit just
// before Connection. Every response closes its connection, in line with keep-alive being off, and
// the returned status tells civetweb the request is handled.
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

// The constructor stores this server as the context's user data, so every callback finds its
// server from the connection.
HttpServer* serverOf(const mg_connection* conn)
{
    return static_cast<HttpServer*>(mg_get_user_data(mg_get_context(conn)));
}

int onRequest(mg_connection* conn) { return serverOf(conn)->request(conn); }

// 0 lets civetweb go on with the handshake; 1 refuses the WebSocket when no client slot is free.
int onConnect(const mg_connection* conn, void*) { return serverOf(conn)->websocketConnect(); }

void onReady(mg_connection* conn, void*) { serverOf(conn)->websocketReady(conn); }

int onData(mg_connection*, int, char*, std::size_t, void*) { return 1; } // what clients send is ignored

void onClose(const mg_connection* conn, void*) { serverOf(conn)->websocketClosed(conn); }

int onLog(const mg_connection*, const char*) { return 1; } // civetweb's own log stays quiet

// mg_init_library runs once per process, however many servers are made.
std::once_flag libraryReady;

// Connects to the listening socket and closes again.
void pokeListener(const std::string& host, int port)
{
    // Non-blocking, so the connect only starts and the close follows at once without waiting for
    // the handshake.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    // A host that is not an IPv4 literal is never contacted; the socket is only closed.
    if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) == 1)
        (void)::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    ::close(fd);
}

// The kernel would otherwise grow a connection's send buffer to megabytes
// for a client that does not read, and the stream's own limit (ticks
// queued) would take hours to see it. civetweb does not give out its
// sockets: the one with this peer is found among the process's files.
void limitSendBuffer(const char* peerAddress, int peerPort, int localPort)
{
    constexpr int kSendBuffer = 4096; // the kernel doubles it
    in_addr peer{};
    if (::inet_pton(AF_INET, peerAddress, &peer) != 1) return;
    std::error_code ec;
    // The error_code overload leaves the loop empty when the directory cannot be read, so the
    // buffer keeps its size.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_in a{};
        socklen_t size = sizeof a;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0 || a.sin_family != AF_INET) continue;
        // Matched on peer address and port, then on the local port, so a socket of another
        // listener with the same peer is not taken.
        if (a.sin_addr.s_addr != peer.s_addr || ntohs(a.sin_port) != peerPort) continue;
        size = sizeof a;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0 || ntohs(a.sin_port) != localPort) continue;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
        // Only the first matching socket is changed.
        return;
    }
}

} // namespace

HttpServer::HttpServer(const ListenAddress& address, const sinks::LiveStats* stats)
    : host_(address.host), stats_(stats)
{
    std::call_once(libraryReady, [] { mg_init_library(0); });
    const std::string ports = address.host + ":" + std::to_string(address.port);
    // Since each stream pins a thread, the 8 beyond kMaxClients keep plain requests served while
    // every stream slot is taken.
    const std::string threads = std::to_string(kMaxClients + 8); // a WebSocket holds a thread
    // Sized above kMaxUri plus kMaxHeaderBytes, so a request over those limits by up to 16384
    // bytes still reaches request() for its own 414 or 431 answer.
    const std::string maxRequest = std::to_string(kMaxUri + kMaxHeaderBytes + 16384);
    const char* options[] = {"listening_ports", ports.c_str(), "num_threads", threads.c_str(),
                             // Longer than a client may fall behind (100 ticks of 200 ms),
                             // so that the stream's own limit drops a stalled client with
                             // its reason before civetweb's unanswered pings close it.
                             "request_timeout_ms", "60000", "websocket_timeout_ms", "60000",
                             "enable_websocket_ping_pong", "yes", "enable_keep_alive", "no",
                             "max_request_size", maxRequest.c_str(), nullptr};
    mg_callbacks callbacks{};
    callbacks.begin_request = onRequest;
    callbacks.log_message = onLog;
    mg_init_data init{};
    init.callbacks = &callbacks;
    init.user_data = this;
    init.configuration_options = options;
    // civetweb fills text with its reason; when it stays empty the message names only the address.
    char text[256] = "";
    unsigned code = 0;
    mg_error_data error{&code, text, sizeof text};
    context_ = mg_start2(&init, &error);
    // On failure the context stays null: stop() then does nothing and error_ holds the message.
    if (!context_) {
        error_ = text[0] ? serverText(address.language, shell::Msg::ServerCannotListen, {ports, text})
                         : serverText(address.language, shell::Msg::ServerCannotListenAt, {ports});
        return;
    }
    // Registered only after a successful start; request() returns 0 for this path so that civetweb
    // goes on to the handshake.
    mg_set_websocket_handler(context_, kStreamPath, onConnect, onReady, onData, onClose, nullptr);
    mg_server_port bound[4]{};
    // port_ is what stop() connects to and what limitSendBuffer matches on.
    if (mg_get_server_ports(context_, 4, bound) > 0) port_ = bound[0].port;
}

HttpServer::~HttpServer() { stop(); }

void HttpServer::stop()
{
    if (!context_) return;
    // mg_stop waits for civetweb's threads (every WebSocket closed); its
    // listening thread sees the stop only when its poll ends, which a
    // connection of our own makes happen at once instead of up to a
    // second or two later.
    std::atomic<bool> stopped{false};
    // mg_stop runs on its own thread so this one can keep poking the listener until it returns.
    std::thread stopping([this, &stopped] {
        mg_stop(context_);
        stopped = true;
    });
    // A listener on every address is poked through loopback.
    const std::string host = host_ == "0.0.0.0" ? "127.0.0.1" : host_;
    // Repeats every 20 ms until mg_stop has returned.
    while (!stopped) {
        pokeListener(host, port_);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stopping.join();
    context_ = nullptr;
}

void HttpServer::tick(const sinks::LiveTick& tick)
{
    // Rendered once and held as a shared const string, so the copy kept for GET and the one pushed
    // to clients need no second rendering.
    auto values = std::make_shared<const std::string>(valuesJson(tick, lineUp_));
    // Built outside the lock; empty without a stats source, a case in which the stats path answers
    // 404 and this text is never served.
    std::string stats = stats_ ? sinks::statsJson(*stats_, tick) : std::string();
    {
        std::lock_guard lock(mutex_);
        values_ = values;
        statsJson_.swap(stats);
        metrics_.last = tick;
        countJudgements(metrics_.judgements, tick);
        metrics_.lineUp = lineUp_;
    }
    // Pushed after mutex_ is released.
    clients_.push(values);
}

void HttpServer::status(sinks::LineStatus status)
{
    // Any status but Lost counts as up.
    lineUp_ = status != sinks::LineStatus::Lost;
    std::lock_guard lock(mutex_);
    metrics_.lineUp = lineUp_;
}

std::optional<std::string> HttpServer::takeNotice(std::chrono::steady_clock::time_point)
{
    // takeDropped hands each drop out once, so a notice reports only drops since the previous
    // call, and droppedTotal_ adds them up for finish().
    const std::uint64_t dropped = clients_.takeDropped();
    if (dropped == 0) return std::nullopt;
    droppedTotal_ += dropped;
    return std::to_string(dropped) + " WebSocket client(s) more than " + std::to_string(kMaxBehind) +
           " ticks behind dropped";
}

sinks::SinkSummary HttpServer::finish()
{
    // Counted before stop(); drops not yet reported by takeNotice are added to the total.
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
    // The line counters are read live at each scrape, and only when a counters source has been
    // set.
    if (const auto* c = counters_.load()) state.line = LineCounts{c->transactions.load(), c->failed.load()};
    return metricsText(state);
}

int HttpServer::request(mg_connection* conn)
{
    const mg_request_info* info = mg_get_request_info(conn);
    // The path plus '?' and the query is checked against kMaxUri before anything else;
    // '/metrics?x=1' counts 8 + 1 + 3 = 12.
    std::size_t uri = std::strlen(info->request_uri);
    if (info->query_string) uri += 1 + std::strlen(info->query_string);
    if (uri > kMaxUri) return replyError(conn, 414);
    std::size_t headers = 0;
    // Each header counts its name, its value and 4 bytes for the separator and CRLF.
    for (int i = 0; i < info->num_headers; ++i)
        headers += std::strlen(info->http_headers[i].name) + std::strlen(info->http_headers[i].value) + 4;
    if (headers > kMaxHeaderBytes) return replyError(conn, 431);

    const std::string path = info->local_uri ? info->local_uri : "";
    // The stats path exists only with a stats source; otherwise it answers 404 like any unknown
    // path.
    const bool known = path == "/" || path == kValuesPath || path == kMetricsPath || path == kStreamPath ||
                       (path == kStatsPath && stats_);
    if (!known) return replyError(conn, 404);
    // The path is checked before the method, so an unknown path answers 404 even to POST.
    if (std::strcmp(info->request_method, "GET") != 0) return replyError(conn, 405, "Allow: GET\r\n");

    if (path == kStreamPath) {
        const char* upgrade = mg_get_header(conn, "Upgrade");
        // A plain GET on the stream path gets 426 naming the upgrade it needs.
        if (!upgrade || strcasecmp(upgrade, "websocket") != 0) return replyError(conn, 426, "Upgrade: websocket\r\n");
        return 0; // civetweb makes the WebSocket
    }
    if (path == "/") return reply(conn, 200, "text/html; charset=utf-8", webPage());
    if (path == kMetricsPath) return reply(conn, 200, "text/plain; version=0.0.4; charset=utf-8", metrics());
    // Copies are taken under the lock: values shares the stored string, so a tick arriving
    // mid-reply does not change what is sent.
    Message values;
    std::string stats;
    {
        std::lock_guard lock(mutex_);
        values = values_;
        if (path == kStatsPath) stats = statsJson_;
    }
    if (!values) // before the first tick
        return reply(conn, 503, "application/json", "{\"error\":\"no tick yet\"}", "Retry-After: 1\r\n");
    return reply(conn, 200, "application/json", path == kStatsPath ? stats : *values);
}

// Reserves a slot before the handshake; when none is free the connection is refused.
int HttpServer::websocketConnect() { return clients_.reserve() ? 0 : 1; }

void HttpServer::websocketReady(mg_connection* conn)
{
    const mg_request_info* info = mg_get_request_info(conn);
    // Shrinks this connection's kernel send buffer, so that a client that stops reading falls
    // behind within a few ticks.
    limitSendBuffer(info->remote_addr, info->remote_port, port_);
    WebSocketClients::Socket socket;
    // A write counts as sent only when civetweb reports bytes written.
    socket.send = [conn](const std::string& text) {
        return mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_TEXT, text.data(), text.size()) > 0;
    };
    socket.close = [conn](int code, const std::string& reason) {
        // A close payload starts with the status code in two bytes, high byte first, then the
        // reason; 1000 gives 0x03 then 0xE8.
        std::string payload{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        payload += reason;
        mg_websocket_write(conn, MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE, payload.data(), payload.size());
    };
    clients_.add(conn, std::move(socket));
}

void HttpServer::websocketClosed(const mg_connection* conn)
{
    // remove returns false for a connection that was never added, and only then is the reservation
    // from websocketConnect handed back.
    if (!clients_.remove(conn)) clients_.release(); // refused or failed before it was ready
}

} // namespace tavimo::plant
