// A datagram socket bound by the test where a service manager's would be:
// the service under test finds it in NOTIFY_SOCKET and sends its states
// there; each datagram is kept with the time it arrived.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavimo::testkit {

class NotifySocket {
public:
    struct Message {
        std::string text;
        std::chrono::steady_clock::time_point at;
    };

    explicit NotifySocket(std::string path); // binds and starts receiving
    ~NotifySocket();
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    const std::string& path() const { return path_; }
    bool bound() const { return fd_ >= 0; }
    std::vector<Message> messages() const;
    // The index of the first message from `from` on holding `text` as one
    // of its lines (or, with a trailing '=', beginning a line), or -1.
    long find(const std::string& text, std::size_t from = 0) const;
    // Waits for such a message (up to `limitSeconds`): its index, or -1.
    long waitFor(const std::string& text, std::size_t from = 0, int limitSeconds = 30) const;

private:
    void receive();

    std::string path_;
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    mutable std::mutex lock_;
    std::vector<Message> messages_;
    std::thread thread_;
};

} // namespace tavimo::testkit
