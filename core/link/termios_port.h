// A serial device on POSIX termios: exclusive open, raw mode, line settings,
// low latency where the driver offers it, close with the old settings put
// back.
#pragma once

#include "link/fd_io.h"

#include <termios.h>

namespace tavimo::link {

class TermiosPort final : public DescriptorPort {
public:
    TermiosPort() : DescriptorPort(false, "the device is gone") {}
    bool open(const std::string& name, const LineSettings& line, bool rtsHandshake) override;
    bool configure(const LineSettings& line, bool rtsHandshake) override;
    bool appliesLineSettings() const override { return true; }
    void purge() override;
    void close() override;

private:
    termios saved_{};
};

// Sets a baud rate that has no Bxxx constant (14400, 56000). Linux only.
bool setCustomBaud(int fd, int baud);

} // namespace tavimo::link
