// A raw TCP connection to a serial device server ("tcp://HOST:PORT"): the
// server holds the line settings, the bytes are the same frames. The
// connection (name lookup, bounded connect, socket options) and the purge are
// also those of the ports that talk to a server in a protocol of their own.
#pragma once

#include "link/fd_io.h"

namespace tavimo::link {

// How long a connection may take to be accepted.
inline constexpr int kTcpConnectMs = 3000;

// The longest purge() reads stale bytes: a peer that sends without pause
// cannot hold the line in it.
inline constexpr int kTcpPurgeMs = 50;

class TcpPort : public DescriptorPort {
public:
    TcpPort() : DescriptorPort(true, "the connection was closed by the other end") {}
    // Connects to the HOST:PORT of any network port name.
    bool open(const std::string& name, const LineSettings& line, bool rtsHandshake) override;
    bool configure(const LineSettings&, bool) override { return fd_ >= 0; }
    bool appliesLineSettings() const override { return false; }
    void purge() override;
    void close() override;

protected:
    // Bytes the purge read and dropped, for a port whose stream holds more
    // than data.
    virtual void dropped(char* /*bytes*/, int /*count*/) {}
    // "HOST:PORT" of the open connection, for messages.
    const std::string& where() const { return where_; }

private:
    std::string where_;
};

} // namespace tavimo::link
