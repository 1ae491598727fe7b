// The WebSocket clients of the live stream: per client a bounded queue of the
// ticks not yet sent and a writer thread of its own that sends them, so that
// the thread that hands in the ticks never writes to a socket and a client
// that does not read holds up nobody else. A client more than `maxBehind`
// ticks behind is dropped: its queue emptied and the connection closed with
// a reason (1008, policy violation).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tavimo::plant {

using Message = std::shared_ptr<const std::string>;

class WebSocketClients {
public:
    // How a writer sends on its connection: a text message (true: sent) and
    // the closing frame with its code and reason. `giveUp` (may be empty,
    // never waits) makes a send waiting for the client return false, for
    // the closing frame to go next; `end` (may be empty) ends the
    // connection at once.
    struct Socket {
        std::function<bool(const std::string&)> send;
        std::function<void(int code, const std::string& reason)> close;
        std::function<void()> giveUp;
        std::function<void()> end;
    };

    WebSocketClients(std::size_t maxClients, std::size_t maxBehind);
    ~WebSocketClients(); // every writer ended
    WebSocketClients(const WebSocketClients&) = delete;
    WebSocketClients& operator=(const WebSocketClients&) = delete;

    // A place for one more client, or false when all are taken; each
    // reserve() that returned true is followed by add() or release().
    bool reserve();
    void release();
    // The client `key` (its connection) starts getting the ticks.
    void add(const void* key, Socket socket);
    // The client's connection has closed: its writer ended (waits for it).
    // False for a key never added.
    bool remove(const void* key);

    // Ends every client's connection at once (the server stops).
    void endAll();

    // Queues the message for every client; never waits for a socket.
    void push(const Message& message);

    std::size_t count() const;
    // Clients dropped for falling behind since the last call.
    std::uint64_t takeDropped();
    // Clients refused since the previous call because all places were taken.
    std::uint64_t takeRefused();
    std::uint64_t served() const;

private:
    struct Client;
    void write(Client& client) const;

    std::uint64_t refused_ = 0; // under mutex_
    const std::size_t maxClients_;
    const std::size_t maxBehind_;
    mutable std::mutex mutex_;
    std::list<std::unique_ptr<Client>> clients_;
    std::size_t reserved_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t served_ = 0;
};

} // namespace tavimo::plant
