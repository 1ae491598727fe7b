// A stable name for the simulator's pty: a symbolic link at a path the user
// chose, as /dev/serial/by-id names an adapter whatever tty it became. It is
// removed when the simulator ends.
#pragma once

#include <string>

namespace tavimo::sim {

class PortLink {
public:
    PortLink() = default;
    ~PortLink(); // removes the link if it still leads to our pty
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    // Makes `path` lead to `target`, replacing a symbolic link left there
    // (by a simulator that was killed); never replaces anything else.
    bool create(const std::string& target, const std::string& path, std::string& error);
    void remove();

private:
    std::string target_;
    std::string path_;
};

} // namespace tavimo::sim
