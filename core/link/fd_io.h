// Reading and writing a non-blocking descriptor with deadlines, shared by the
// termios and the TCP line.
#pragma once

#include "link/port.h"

#include <chrono>
#include <string>

namespace tavimo::link::fdio {

using Clock = std::chrono::steady_clock;

// Milliseconds left before `deadline`, never negative.
int remainingMs(Clock::time_point deadline);

// Ends the waits of one line at once, from any thread: while it is
// triggered, every wait given its descriptor fails with ECANCELED (until
// clear()). Used to stop a reconnecting attempt that a slow peer holds.
class WaitBreaker {
public:
    WaitBreaker();
    ~WaitBreaker();
    WaitBreaker(const WaitBreaker&) = delete;
    WaitBreaker& operator=(const WaitBreaker&) = delete;
    void trigger();
    void clear();
    // True while triggered (and not cleared).
    bool triggered() const;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Waits for `events` on the descriptor: 1 ready, 0 timeout, -1 error or hang-up
// without data (errno then says why where the system gave a reason).
// `breakFd`: a WaitBreaker's descriptor (or -1): when it fires, -1 with
// errno ECANCELED.
int waitFor(int fd, short events, int timeoutMs, int breakFd = -1);

enum class IoResult { Ok, Timeout, Error, Closed };

// Writes all `count` bytes within `timeoutMs`. `socket` sends without raising
// SIGPIPE. On Error, `err` holds the errno.
IoResult writeAll(int fd, const char* bytes, int count, int timeoutMs, bool socket, int& err, int breakFd = -1);

// Reads what is there, waiting at most `timeoutMs` for the first byte; `got`
// is the count on Ok. Closed: the other end is gone (end of file).
IoResult readSome(int fd, char* buffer, int capacity, int timeoutMs, int& got, int& err, int breakFd = -1);

// Whether an errno from a read or write means the device is gone for good
// (an adapter pulled, a connection reset) rather than a passing fault.
bool meansGone(int err);
// An errno in words, as the status bar and the command line show it.
std::string errorWords(int err);

} // namespace tavimo::link::fdio

namespace tavimo::link {

// A line on one non-blocking descriptor: writes and reads with deadlines,
// failures kept in words.
class DescriptorPort : public Port {
public:
    int write(const char* bytes, int count, int timeoutMs) override;
    int readAvailable(char* buffer, int capacity, int timeoutMs) override;

protected:
    DescriptorPort(bool socket, std::string endOfFileWords)
        : socket_(socket), endOfFileWords_(std::move(endOfFileWords))
    {
    }
    void failWith(int err);
    int fd_ = -1;

private:
    bool socket_;
    std::string endOfFileWords_; // what the other end closing means
};

} // namespace tavimo::link
