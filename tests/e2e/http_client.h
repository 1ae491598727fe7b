// A plain HTTP/1.1 client for the tests: one request over a loopback socket,
// the whole answer read until the server closes.
#pragma once

#include <string>

namespace tavimo::testkit {

struct HttpReply {
    int status = 0; // 0: no answer
    std::string head; // the status line and the headers
    std::string body;
};

// A TCP connection to 127.0.0.1:port whose reads give up after 30 s; -1
// when refused. `from`: the loopback address it comes from (127.0.0.2 ...),
// for a test that needs clients of several addresses; `receiveBuffer`: a
// small receive buffer (bytes) for a client that stops reading.
int connectLoopback(int port, const char* from = nullptr, int receiveBuffer = 0);

// Sends `request` as it is (request line, headers and blank line).
HttpReply httpExchange(int port, const std::string& request);
// Sends `request` and reads the answer's head only (a WebSocket's
// handshake); the connection is left open as `fd` (-1 without an answer).
HttpReply httpHandshake(int port, const std::string& request, int& fd, const char* from = nullptr);
HttpReply httpGet(int port, const std::string& path);

} // namespace tavimo::testkit
