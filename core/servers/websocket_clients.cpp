/*
 * Fans ticks out to WebSocket clients. push copies the shared message pointer into each queue, and
 * each client's writer thread sends it with neither lock held. A place is taken in two steps,
 * reserve then add or release, so the limit holds while a connection is set up. remove unlists a
 * client before joining its writer, so push never reaches a client being torn down.
 */
#include "servers/websocket_clients.h"

#include <algorithm>
#include <vector>

namespace tavimo::plant {

// Owned by clients_ through unique_ptr, so its address stays fixed while its writer holds a
// reference; mutex guards queue, behind and closed.
struct WebSocketClients::Client {
    const void* key = nullptr;
    Socket socket;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Message> queue;
    bool behind = false; // dropped: the closing frame is next
    bool closed = false; // the connection is gone: the writer ends
    std::thread writer;
};

WebSocketClients::WebSocketClients(std::size_t maxClients, std::size_t maxBehind)
    : maxClients_(maxClients), maxBehind_(maxBehind)
{
}

WebSocketClients::~WebSocketClients()
{
    std::vector<const void*> keys;
    {
        std::lock_guard lock(mutex_);
        for (const auto& c : clients_) keys.push_back(c->key);
    }
    for (const void* key : keys) remove(key);
}

bool WebSocketClients::reserve()
{
    std::lock_guard lock(mutex_);
    // Reserved places count as taken: with maxClients 8, 6 listed and 2 reserved, the next attempt
    // is refused and counted.
    if (clients_.size() + reserved_ >= maxClients_) {
        ++refused_;
        return false;
    }
    ++reserved_;
    return true;
}

void WebSocketClients::release()
{
    std::lock_guard lock(mutex_);
    if (reserved_ > 0) --reserved_;
}

void WebSocketClients::add(const void* key, Socket socket)
{
    auto client = std::make_unique<Client>();
    client->key = key;
    client->socket = std::move(socket);
    Client& c = *client;
    std::lock_guard lock(mutex_);
    if (reserved_ > 0) --reserved_;
    ++served_;
    clients_.push_back(std::move(client));
    // The writer starts only once the client is listed, so remove can always find and join it.
    c.writer = std::thread([this, &c] { write(c); });
}

bool WebSocketClients::remove(const void* key)
{
    std::unique_ptr<Client> gone;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(clients_.begin(), clients_.end(), [key](const auto& c) { return c->key == key; });
        if (it == clients_.end()) return false;
        gone = std::move(*it);
        clients_.erase(it);
    }
    {
        std::lock_guard lock(gone->mutex);
        gone->closed = true;
    }
    gone->wake.notify_all();
    // Joined outside mutex_, so push and the counters are not blocked while the writer finishes a
    // send.
    gone->writer.join();
    return true;
}

void WebSocketClients::endAll()
{
    // Under the lock: a client still listed has a connection civetweb has
    // not closed yet.
    std::lock_guard lock(mutex_);
    for (const auto& c : clients_)
        if (c->socket.end) c->socket.end();
}

void WebSocketClients::push(const Message& message)
{
    std::lock_guard lock(mutex_);
    for (const auto& c : clients_) {
        {
            std::lock_guard clientLock(c->mutex);
            if (c->behind || c->closed) continue;
            // A full queue is emptied and the client marked behind; giveUp makes a waiting send
            // return so the writer can send the closing frame next.
            if (c->queue.size() >= maxBehind_) {
                c->queue.clear();
                c->behind = true;
                ++dropped_;
                if (c->socket.giveUp) c->socket.giveUp();
            } else {
                c->queue.push_back(message);
            }
        }
        c->wake.notify_one();
    }
}

void WebSocketClients::write(Client& c) const
{
    std::unique_lock lock(c.mutex);
    for (;;) {
        c.wake.wait(lock, [&c] { return c.closed || c.behind || !c.queue.empty(); });
        if (c.closed) return;
        if (c.behind) {
            lock.unlock();
            c.socket.close(1008, "more than " + std::to_string(maxBehind_) + " ticks behind: dropped");
            lock.lock();
            c.closed = true; // nothing more goes to it; its connection ends by itself
            return;
        }
        const Message next = c.queue.front();
        c.queue.pop_front();
        lock.unlock();
        const bool sent = c.socket.send(*next);
        lock.lock();
        // A send failed by giveUp leaves behind set, so the loop goes round and sends the closing
        // frame instead of returning.
        if (!sent && !c.behind) {
            c.closed = true;
            return;
        }
    }
}

std::size_t WebSocketClients::count() const
{
    std::lock_guard lock(mutex_);
    return clients_.size();
}

std::uint64_t WebSocketClients::takeDropped()
{
    std::lock_guard lock(mutex_);
    const auto n = dropped_;
    dropped_ = 0;
    return n;
}

std::uint64_t WebSocketClients::takeRefused()
{
    std::lock_guard lock(mutex_);
    const auto n = refused_;
    refused_ = 0;
    return n;
}

std::uint64_t WebSocketClients::served() const
{
    std::lock_guard lock(mutex_);
    return served_;
}

} // namespace tavimo::plant
