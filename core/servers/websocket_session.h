// One stream client's connection once civetweb has made the WebSocket: its
// socket is read and written here, not by civetweb, which would hold a
// client's message whole however long it says it is. What a client sends is
// read frame by frame and let go (the stream takes nothing from clients):
// a message over kMaxIncoming bytes closes the connection with 1009 before
// its payload is read, a frame that breaks the protocol with 1002. Ticks
// are written only as whole frames and only while the kernel holds less
// than kMaxUnsent bytes for the client, so that a closing frame always has
// room and a client that stops reading is seen within a few ticks' bytes.
// The descriptor stays civetweb's: the connection is shut down or swapped
// out of it here, the descriptor never closed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace tavimo::plant {

class WebSocketSession {
public:
    static constexpr std::size_t kMaxIncoming = 4096;  // bytes of one client message
    static constexpr std::size_t kMaxUnsent = 8192;    // bytes queued in the kernel for the client
    static constexpr int kLingerMs = 1000;             // reading on after a closing frame

    explicit WebSocketSession(int fd);
    WebSocketSession(const WebSocketSession&) = delete;
    WebSocketSession& operator=(const WebSocketSession&) = delete;

    // Reads the client's frames until the connection ends: the client
    // closes or breaks the rules, close() or end() is called, or `stopping`
    // becomes true. On the thread civetweb gave the connection; when it
    // returns the connection is closed and the descriptor holds a socket on
    // which civetweb's next read fails, so it ends its part at once.
    void run(const std::atomic<bool>& stopping);

    // Sends a text message as one frame, waiting while the client has
    // kMaxUnsent bytes unread; false once the connection is ending.
    bool sendText(const std::string& text);
    // Makes a sendText() waiting for the client return false (never waits).
    void giveUp() { givenUp_ = true; }
    // Sends the closing frame with its code and reason (when it fits) and
    // ends the connection.
    void close(int code, const std::string& reason);
    // Ends the connection at once, without a closing frame.
    void end();

private:
    enum class Step { More, Ended };
    Step readFrames(std::string& buffer);
    // A control frame, left out when the client has not read what is
    // queued (`always`: also while closing, for the closing frame itself).
    bool writeFrame(int opcode, const std::string& payload, bool always);
    // Writes the frame whole; the connection ends if that fails.
    bool sendWhole(const std::string& frame);
    void closeWith(int code, const std::string& reason);
    void linger(const std::atomic<bool>& stopping);

    const int fd_;
    std::mutex writing_;           // one frame at a time on the socket
    std::atomic<bool> ended_{false};
    std::atomic<bool> closing_{false};
    std::atomic<bool> givenUp_{false}; // a closing frame went out: read on briefly, then end
    // Only run()'s thread reads these.
    std::uint64_t skip_ = 0;          // payload bytes of a data frame still to let go
    std::uint64_t messageBytes_ = 0;  // of the client's message being received
    bool inMessage_ = false;
};

} // namespace tavimo::plant
