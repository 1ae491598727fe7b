// ser2net serving a pty as an RFC 2217 server on a free loopback port, for
// tests of the rfc2217:// port; ended with SIGTERM when the object goes.
#pragma once

#include "run_program.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tavimo::testkit {

class Ser2netServer {
public:
    // ser2net's path, or empty when it is not installed.
    static std::string program();

    // Writes the configuration into `folder` and starts ser2net in front of
    // `pty`; true once it listens, false with `why` otherwise.
    bool start(const std::string& pty, const std::filesystem::path& folder, std::string& why);
    // Ends it; false if it did not end.
    bool stop();
    ~Ser2netServer() { stop(); }
    std::string address() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

private:
    int port_ = 0;
    std::unique_ptr<StartedProgram> process_;
};

} // namespace tavimo::testkit
