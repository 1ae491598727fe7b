/*
 * Runs ser2net as an RFC 2217 server in front of a pty for tests. start takes a loopback port from
 * closedLoopbackPort, writes a YAML configuration that names that port and the pty at 19200 8N1,
 * and launches ser2net as a StartedProgram whose output and pid file go into the given folder. It
 * then polls /proc/net/tcp until the port is listening. stop sends SIGTERM and waits up to 20 s,
 * and the destructor calls stop.
 */
#include "ser2net_server.h"

#include "../core/files/temp_folder.h"
#include "../core/link/loopback_port.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tavimo::testkit {

namespace {

// Whether something listens on 127.0.0.1:port (read from /proc, so that no
// connection reaches ser2net before the program's).
bool listening(int port)
{
    char local[32];
    // /proc/net/tcp gives the local address and port in hex, so port 2217 is matched as the text
    // ending in ":08A9".
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::ifstream in("/proc/net/tcp");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state;
        fields >> slot >> address >> remote >> state;
        // State 0A in /proc/net/tcp is the listening state, so a connection in any other state on
        // that port does not count.
        if (address == local && state == "0A") return true;
    }
    return false;
}

} // namespace

std::string Ser2netServer::program()
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // /usr/sbin and /usr/local/sbin are searched after every PATH entry; empty entries are
    // skipped, and the first executable ser2net found wins.
    path += ":/usr/sbin:/usr/local/sbin";
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/ser2net";
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool Ser2netServer::start(const std::string& pty, const std::filesystem::path& folder, std::string& why)
{
    port_ = closedLoopbackPort();
    const auto config = folder / "ser2net.yaml";
    std::ofstream(config) << "connection: &sim\n"
                          << "    accepter: telnet(rfc2217),tcp,127.0.0.1," << port_ << "\n"
                          << "    enable: on\n"
                          << "    connector: serialdev," << pty << ",19200n81,local\n";
    // In the foreground, without UUCP lock files, its pid file in the folder.
    process_ = std::make_unique<StartedProgram>(
        program(), std::vector<std::string>{"-n", "-u", "-c", config.string(), "-P", (folder / "ser2net.pid").string()},
        (folder / "ser2net.out").string(), (folder / "ser2net.err").string());
    // waitUntil's default limit of 30 s applies; on a timeout, why carries ser2net's stderr file.
    if (waitUntil([&] { return listening(port_); })) return true;
    why = "ser2net does not listen: " + files::testing::readAll(folder / "ser2net.err");
    return false;
}

bool Ser2netServer::stop()
{
    if (!process_) return true;
    process_->signal(SIGTERM);
    // Only -2, a kill after 20 s, counts as not ended; any exit status or signal ending counts as
    // ended.
    const bool ended = process_->wait(20) != -2;
    // wait has already set the pid to -1, so destroying the StartedProgram sends no SIGKILL here.
    process_.reset();
    return ended;
}

} // namespace tavimo::testkit
