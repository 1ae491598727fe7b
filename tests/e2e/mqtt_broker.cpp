/*
 * Runs Mosquitto as a child process for a test. The constructor writes a configuration file, start
 * forks and execs the broker, then polls the port until it accepts connections. stop, freeze and
 * thaw act on the stored pid through signals. start calls stop first, so a second start replaces
 * the running broker.
 */
#include "mqtt_broker.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavimo::testkit {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A successful connect is the readiness probe; the connection is closed at once.
bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const sockaddr_in a = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Binding to port 0 makes the kernel choose a free port, which getsockname reads back; -1 when
// either call fails.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

MqttBroker::MqttBroker(const std::filesystem::path& folder, int port, bool alsoIpv6)
    : config_(folder / "mosquitto.conf"), port_(port)
{
    std::ofstream out(config_);
    out << "listener " << port << " 127.0.0.1\n";
    if (alsoIpv6) out << "listener " << port << " ::1\n";
    out << "allow_anonymous true\npersistence false\n";
}

MqttBroker::~MqttBroker()
{
    stop();
}

bool MqttBroker::start()
{
    stop();
    const pid_t pid = ::fork();
    // In the child, stdout and stderr go to /dev/null. If execl fails, _exit(127) keeps the child
    // from running on in the test's code.
    if (pid == 0) {
        // Its log would only clutter the test's output.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl("/usr/sbin/mosquitto", "mosquitto", "-c", config_.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) return false;
    pid_ = pid;
    // 500 tries at 20 ms allow about 10 s. waitpid with WNOHANG notices a child that has already
    // exited and fails early instead of waiting out the whole time.
    for (int i = 0; i < 500; ++i) {
        if (accepts(port_)) return true;
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        ::usleep(20000);
    }
    return false;
}

void MqttBroker::stop()
{
    // waitpid blocks until the broker has exited and reaps it, so no zombie is left and the port
    // can be used again.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::kill(pid_, SIGCONT); // a frozen one ends too
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void MqttBroker::freeze()
{
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void MqttBroker::thaw()
{
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

std::string MqttBroker::url(const std::string& prefix) const
{
    return "mqtt://127.0.0.1:" + std::to_string(port_) + "/" + prefix;
}

} // namespace tavimo::testkit
