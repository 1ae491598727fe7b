// One line to the controllers, whatever carries it: a serial device on
// termios or a raw TCP connection to a serial device server. The frame, the
// transaction, its two attempts and the alarm clearing sit above this, once.
#pragma once

#include "link/line_settings.h"

#include <string>
#include <string_view>

namespace tavimo::link {

// Results of writePort and readPort.
inline constexpr int kPortOk = 0;
inline constexpr int kPortTimeout = 1;
inline constexpr int kPortError = 9;

class Port {
public:
    virtual ~Port() = default;

    // Opens the line; false with error() saying why in words.
    virtual bool open(const std::string& name, const LineSettings& line, bool rtsHandshake) = 0;
    // Applies line settings to an open line. A line that has none of its own
    // (a device server holds them) accepts any.
    virtual bool configure(const LineSettings& line, bool rtsHandshake) = 0;
    // Whether configure() sets anything on the line.
    virtual bool appliesLineSettings() const = 0;
    // Drops what was received and not yet read, and what waits to be sent.
    virtual void purge() = 0;
    // All `count` bytes within `timeoutMs`: kPortOk; fewer: kPortTimeout;
    // error: kPortError.
    virtual int write(const char* bytes, int count, int timeoutMs) = 0;
    // What is there, waiting at most `timeoutMs` for the first byte: the
    // number of bytes (> 0), 0 on timeout, -1 on an error.
    virtual int readAvailable(char* buffer, int capacity, int timeoutMs) = 0;
    virtual void close() = 0;
    // The line settings the driver refused at the last configure() although
    // the line works without them ("parity"); empty when it took them all.
    virtual const std::string& refused() const
    {
        static const std::string none;
        return none;
    }

    // A WaitBreaker's descriptor that ends every wait of this line at once
    // (-1: none).
    void setBreakFd(int fd) { breakFd_ = fd; }
    int breakFd() const { return breakFd_; }

    // The last failure in words; empty while nothing failed.
    const std::string& error() const { return error_; }
    // The last failure means the device or connection is gone (an unplugged
    // adapter, a connection the other end closed): only reopening helps.
    bool gone() const { return gone_; }

protected:
    void fail(std::string words, bool gone)
    {
        error_ = std::move(words);
        gone_ = gone;
    }
    void clearError()
    {
        error_.clear();
        gone_ = false;
    }

private:
    std::string error_;
    bool gone_ = false;
    int breakFd_ = -1;
};

} // namespace tavimo::link
