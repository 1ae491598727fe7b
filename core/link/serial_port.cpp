#include "link/serial_port.h"

#include "link/port_kind.h"

namespace tavimo::link {

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    if (portOpen_) closePort();
}

void SerialPort::noteFailure()
{
    if (!port_) return;
    std::lock_guard lock(errorLock_);
    // Once the device is gone, what fails after it says less than the
    // failure that showed it: keep that one until the port opens again.
    if (gone_) return;
    lastError_ = port_->error();
    gone_ = port_->gone();
}

std::string SerialPort::lastError() const
{
    std::lock_guard lock(errorLock_);
    return lastError_;
}

bool SerialPort::openPort(const std::string& name, const std::string& speed, const std::string& parity,
                          int timeoutIndex, bool rtsHandshake, bool dtrHandshake, const std::string& stop,
                          const std::string& data)
{
    if (portOpen_) return true;
    // POSIX has no DTR handshake; the line holds DTR on.
    (void)dtrHandshake;
    // A closed port keeps its object until the kind changes: a thread that
    // still holds a reference to it then meets a closed line, not freed memory.
    const PortKind kind = portKindOf(name);
    if (!port_ || kind != kind_) {
        port_ = makePort(kind);
        kind_ = kind;
        port_->setBreakFd(breaker_.fd());
    }
    working_ = resolveLineSettings(speed, parity, data, stop);
    if (!port_->open(name, working_, rtsHandshake)) {
        noteFailure();
        return false;
    }
    appliesLineSettings_ = port_->appliesLineSettings();
    name_ = name;
    {
        std::lock_guard lock(errorLock_);
        lastError_.clear();
        gone_ = false;
    }
    portOpen_ = true; // applyTimeout needs an open port
    applyTimeout(timeoutIndex);
    return true;
}

bool SerialPort::configurePort(const std::string& speed, const std::string& parity, const std::string& data,
                               const std::string& stop, bool rtsHandshake, bool dtrHandshake)
{
    (void)dtrHandshake;
    if (!port_) return false;
    working_ = resolveLineSettings(speed, parity, data, stop);
    return port_->configure(working_, rtsHandshake);
}

bool SerialPort::applyTimeout(int index)
{
    if (!portOpen_) return false;
    timeoutIndex_ = index;
    timeoutMs_ = timeoutMsForIndex(index);
    return true;
}

bool SerialPort::applyTimeoutMs(int ms)
{
    if (!portOpen_) return false;
    timeoutMs_ = ms < 1 ? 1 : ms;
    return true;
}

void SerialPort::purgePort()
{
    if (port_) port_->purge();
}

int SerialPort::writePort(const char* bytes, int count)
{
    if (count < 0) count = 0;
    if (!portOpen_) return kPortError;
    int r = port_->write(bytes, count, timeoutMs_.load());
    if (r == kPortError) {
        noteFailure();
        purgePort();
    }
    return r;
}

int SerialPort::readAvailable(char* buffer, int capacity, int timeoutMs)
{
    if (!portOpen_) return -1;
    int n = port_->readAvailable(buffer, capacity, timeoutMs);
    if (n < 0) noteFailure();
    return n;
}

int SerialPort::readPort(char* buffer, int count)
{
    if (count < 0) count = 0;
    int done = 0;
    while (done < count) {
        int n = readAvailable(buffer + done, count - done, timeoutMs_.load());
        if (n < 0) {
            purgePort();
            return kPortError;
        }
        if (n == 0) return kPortTimeout;
        done += n;
    }
    return kPortOk;
}

LineSettings SerialPort::lineSettings() const
{
    return working_;
}

void SerialPort::closePort()
{
    portOpen_ = false;
    if (port_) port_->close();
}

} // namespace tavimo::link
