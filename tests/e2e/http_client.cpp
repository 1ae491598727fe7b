#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tavimo::testkit {

int connectLoopback(int port, const char* from, int receiveBuffer)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // With this receive timeout, a silent server makes recv fail after 30 s instead of blocking
    // the test.
    timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // Binding before connect chooses the source address; port 0 in `own` lets the kernel pick the
    // source port.
    if (from) {
        sockaddr_in own{};
        own.sin_family = AF_INET;
        if (::inet_pton(AF_INET, from, &own.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

void sendAll(int fd, const std::string& request)
{
    // send may take only part of the request, so the loop continues from `sent`. MSG_NOSIGNAL
    // turns a closed peer into an error return instead of a SIGPIPE to the test process.
    for (std::size_t sent = 0; sent < request.size();) {
        const auto n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
}

HttpReply parsed(const std::string& all)
{
    HttpReply reply;
    const auto end = all.find("\r\n\r\n");
    // Both the blank line and the "HTTP/1.1 " prefix are required; otherwise status stays 0,
    // meaning no answer.
    if (end == std::string::npos || all.compare(0, 9, "HTTP/1.1 ") != 0) return reply;
    // The three characters after the prefix are the code: "HTTP/1.1 404 Not Found" gives 404. The
    // head excludes the blank line.
    reply.status = std::stoi(all.substr(9, 3));
    reply.head = all.substr(0, end);
    reply.body = all.substr(end + 4);
    return reply;
}

} // namespace

HttpReply httpExchange(int port, const std::string& request)
{
    const int fd = connectLoopback(port);
    if (fd < 0) return {};
    sendAll(fd, request);
    std::string all;
    char buffer[4096];
    // The loop ends when the server closes, on an error, or when the 30 s receive timeout expires.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return parsed(all);
}

HttpReply httpHandshake(int port, const std::string& request, int& fd, const char* from)
{
    fd = connectLoopback(port, from);
    if (fd < 0) return {};
    sendAll(fd, request);
    std::string all;
    char c = 0;
    while (all.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) all += c; // nothing after the head
    const HttpReply reply = parsed(all);
    // Without a parsable head, the socket is closed here so the caller never holds a dead
    // descriptor.
    if (reply.status == 0) {
        ::close(fd);
        fd = -1;
    }
    return reply;
}

HttpReply httpGet(int port, const std::string& path)
{
    return httpExchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

} // namespace tavimo::testkit
