// How long a thread that ticks every 10 ms (the window's event loop, watch's
// tick loop) stalls while a device server misbehaves and the lost line is
// reopened every second:
//   before: each attempt runs on the ticking thread (as the window did);
//   after:  the online runtime makes the attempts on its own thread and the
//           ticking thread only reads its state.
// Device servers on loopback: "unreachable" (a listener whose backlog is
// full: the connect waits for its 3 s limit), "silent" (connects, never
// answers: the scan's timeouts), "trickle" (one byte every 90 ms, never a
// CR: an attempt that never times out). Also the time stop() takes with an
// attempt under way (what a SIGTERM waits for).
//
// Usage: bench-line-stall [seconds per run, default 8]
#include "link/commands.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "measure/polling_worker.h"
#include "online/online_runtime.h"

#include <arpa/inet.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tavimo;
using Clock = std::chrono::steady_clock;

namespace {

enum class Peer { Unreachable, Silent, Trickle };

const char* peerName(Peer p)
{
    switch (p) {
    case Peer::Unreachable: return "unreachable";
    case Peer::Silent: return "silent";
    case Peer::Trickle: return "trickle";
    }
    return "";
}

// A misbehaving device server on a loopback port, ended with the object.
class FakeServer {
public:
    explicit FakeServer(Peer peer) : peer_(peer)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::listen(listener_, peer == Peer::Unreachable ? 0 : 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            std::perror("listener");
            std::exit(1);
        }
        port_ = ntohs(a.sin_port);
        if (peer == Peer::Unreachable) {
            // Fill the accept queue: later connects get no answer at all.
            for (int i = 0; i < 3; ++i) {
                int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                (void)::connect(c, reinterpret_cast<sockaddr*>(&a), len);
                fillers_.push_back(c);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return;
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeServer()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : fillers_) ::close(fd);
        ::close(listener_);
    }
    std::string address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

private:
    void serve()
    {
        std::vector<int> clients;
        auto nextByte = Clock::now();
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) clients.push_back(::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            char sink[256];
            for (int c : clients) while (::recv(c, sink, sizeof sink, MSG_DONTWAIT) > 0) {}
            if (peer_ == Peer::Trickle && Clock::now() >= nextByte) {
                nextByte += std::chrono::milliseconds(90);
                for (int c : clients) (void)::send(c, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        for (int c : clients) ::close(c);
    }

    Peer peer_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Result {
    double longestStallMs = 0;
    double stopMs = 0;
};

// Ticks every 10 ms for `seconds`; `step` runs on each tick. The longest
// gap between two ticks beyond their period.
double tickFor(double seconds, const std::function<void()>& step)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    double longest = 0;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        step();
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count() - 10);
        last = now;
    }
    return longest;
}

Result run(Peer peer, bool onRuntime, double seconds)
{
    FakeServer server(peer);
    link::SerialPort port;
    link::Link lnk(port);
    link::CommandSet commands(lnk);
    link::ActiveControllers active;
    std::array<int, link::kMaxControllers> ids{0, -1, -1, -1, -1, -1, -1, -1};
    active.setScanned(ids, 1);
    active.setOnline(true);
    measure::SharedData shared;
    measure::TSdrvThread worker(commands, active, shared, 40, 2);
    link::WorkerControlFor<measure::TSdrvThread> control(worker);
    const online::LineParts parts{commands, active, control, shared};
    link::OnlineLine line;
    line.port = server.address();
    Result r;
    if (!onRuntime) {
        // A watchdog ends an attempt that would hold the thread for minutes.
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            const auto end = Clock::now() + std::chrono::duration<double>(seconds + 2);
            while (!done && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) port.interrupt();
        });
        auto next = Clock::now();
        r.longestStallMs = tickFor(seconds, [&] {
            if (Clock::now() < next) return;
            next = Clock::now() + std::chrono::milliseconds(online::kReopenEveryMs);
            (void)online::reopenLine(parts, line);
        });
        done = true;
        watchdog.join();
    } else {
        online::OnlineRuntime runtime(parts);
        shared.line.portGone = true; // lost from the start: the runtime reopens
        runtime.start(true, line);
        r.longestStallMs = tickFor(seconds, [&] { (void)runtime.state(); });
        const auto t = Clock::now();
        runtime.stop();
        r.stopMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    }
    worker.terminate();
    port.closePort();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 8.0;
    std::printf("Longest stall of a thread ticking every 10 ms while the line is reopened every second (%.0f s)\n",
                seconds);
    std::printf("%-12s %28s %28s %18s\n", "device server", "attempts on the ticking thread", "online runtime's thread",
                "runtime stop()");
    for (Peer p : {Peer::Unreachable, Peer::Silent, Peer::Trickle}) {
        const Result before = run(p, false, seconds);
        const Result after = run(p, true, seconds);
        std::printf("%-12s %25.0f ms %25.0f ms %15.0f ms\n", peerName(p), before.longestStallMs, after.longestStallMs,
                    after.stopMs);
        std::fflush(stdout);
    }
    return 0;
}
