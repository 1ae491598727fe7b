// A real Mosquitto broker for one test: on a free loopback port, started by
// the test and stopped by it (or by the destructor).
#pragma once

#include <filesystem>
#include <string>

namespace tavimo::testkit {

// A loopback port nobody listens on right now.
int freeLoopbackPort();

class MqttBroker {
public:
    // Writes its configuration into `folder`; start() runs it. `alsoIpv6`:
    // it listens on [::1] at the same port as well.
    MqttBroker(const std::filesystem::path& folder, int port, bool alsoIpv6 = false);
    ~MqttBroker();
    MqttBroker(const MqttBroker&) = delete;
    MqttBroker& operator=(const MqttBroker&) = delete;

    // True once it accepts connections (within 10 s).
    bool start();
    void stop();
    // Stops it where it stands (SIGSTOP): connections stay open, nothing is
    // read or answered; thaw() lets it go on.
    void freeze();
    void thaw();
    int port() const { return port_; }
    std::string url(const std::string& prefix) const;

private:
    std::filesystem::path config_;
    int port_;
    int pid_ = -1;
};

} // namespace tavimo::testkit
