// A raw TCP connection to a serial device server ("tcp://HOST:PORT"): the
// server holds the line settings, the bytes are the same frames.
#pragma once

#include "link/fd_io.h"

namespace tavimo::link {

// How long a connection may take to be accepted.
inline constexpr int kTcpConnectMs = 3000;

// The longest purge() reads stale bytes: a peer that sends without pause
// cannot hold the line in it.
inline constexpr int kTcpPurgeMs = 50;

class TcpPort final : public DescriptorPort {
public:
    TcpPort() : DescriptorPort(true, "the connection was closed by the other end") {}
    bool open(const std::string& name, const LineSettings& line, bool rtsHandshake) override;
    bool configure(const LineSettings&, bool) override { return fd_ >= 0; }
    bool appliesLineSettings() const override { return false; }
    void purge() override;
    void close() override;
};

} // namespace tavimo::link
