// A serial device on POSIX termios: exclusive open, raw mode, line settings,
// low latency where the driver offers it, close with the old settings put
// back.
#pragma once

#include "link/fd_io.h"

#include <string>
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
    const std::string& refused() const override { return refused_; }

private:
    termios saved_{};
    std::string refused_;
};

// The settings of `wanted` that the driver did not keep, as read back into
// `got`, in words ("parity, stop bits"); empty when it kept them all.
std::string refusedSettings(const termios& wanted, const termios& got);
// Whether what the driver did not keep is only the parity (a pseudo-terminal
// has none): the line still carries the frames.
bool onlyParityRefused(const termios& wanted, const termios& got);

// Sets a baud rate that has no Bxxx constant (14400, 56000). Linux only.
bool setCustomBaud(int fd, int baud);

} // namespace tavimo::link
