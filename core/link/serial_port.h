// The line's port as the rest of the program sees it: it opens the port of
// the name's kind (a serial device on termios, or a connection to a serial
// device server, see port_kind), and adds what all share: the timeout table,
// the per-byte read deadline, and the last failure in words.
#pragma once

#include "link/fd_io.h"
#include "link/line_settings.h"
#include "link/port.h"
#include "link/port_kind.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tavimo::link {

class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens and configures the port. True also when it is open already (then
    // nothing changes). On failure, lastError() says why.
    bool openPort(const std::string& name, const std::string& speed, const std::string& parity, int timeoutIndex,
                  bool rtsHandshake, bool dtrHandshake, const std::string& stop, const std::string& data);
    bool configurePort(const std::string& speed, const std::string& parity, const std::string& data,
                       const std::string& stop, bool rtsHandshake, bool dtrHandshake);
    bool applyTimeout(int index);
    // A wait of `ms` outside the table (a polling read's); the row stays
    // what it was, for applyTimeout to put back.
    bool applyTimeoutMs(int ms);
    void purgePort();
    // All `count` bytes within T: 0; fewer before the deadline: 1; port error: 9.
    int writePort(const char* bytes, int count);
    // `count` bytes, each within T of the one before: 0; a byte missing: 1; error: 9.
    int readPort(char* buffer, int count);
    // Reads what is there, waiting at most `timeoutMs` for the first byte.
    // Returns the number of bytes (> 0), 0 on timeout, -1 on a port error.
    int readAvailable(char* buffer, int capacity, int timeoutMs);
    void closePort();

    bool isOpen() const { return portOpen_.load(); }
    int timeoutMs() const { return timeoutMs_.load(); }
    int timeoutIndex() const { return timeoutIndex_.load(); }
    LineSettings lineSettings() const;
    const std::string& name() const { return name_; }
    // False for a raw TCP port: the device server holds the line settings.
    bool appliesLineSettings() const { return appliesLineSettings_.load(); }

    // The line settings the driver refused when the port opened although the
    // line works without them ("parity"); empty when it took them all.
    std::string refusedLineSettings() const { return port_ && portOpen_ ? port_->refused() : std::string(); }

    // From any thread: every wait of the line (name lookup, connect, read,
    // write) ends at once and fails, now and until clearInterrupt().
    void interrupt() { breaker_.trigger(); }
    void clearInterrupt() { breaker_.clear(); }
    // True between interrupt() and clearInterrupt(): a failure met meanwhile
    // was the interruption, not the port's.
    bool interrupted() const { return breaker_.triggered(); }

    // The last failure of the port in words (empty: none since it opened);
    // safe to call from any thread.
    std::string lastError() const;
    // The last failure means the device or the connection is gone.
    bool deviceGone() const { return gone_.load(); }

private:
    void noteFailure();

    fdio::WaitBreaker breaker_;
    std::unique_ptr<Port> port_;
    PortKind kind_ = PortKind::SerialDevice; // of port_
    std::atomic<bool> portOpen_{false};
    std::atomic<bool> appliesLineSettings_{true};
    std::atomic<bool> gone_{false};
    std::atomic<int> timeoutMs_{2000};
    std::atomic<int> timeoutIndex_{2};
    LineSettings working_;
    std::string name_;
    mutable std::mutex errorLock_;
    std::string lastError_;
};

} // namespace tavimo::link
