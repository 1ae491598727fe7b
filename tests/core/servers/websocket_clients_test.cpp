// The stream's clients: a client whose socket does not take what it is sent
// is closed with a reason once it is more than the allowed ticks behind,
// while another gets every tick; the pushing thread never waits.
#include "servers/websocket_clients.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using tavimo::plant::Message;
using tavimo::plant::WebSocketClients;

struct FakeSocket {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> sent;
    bool stuck = false; // send() blocks until unstuck
    int entered = 0;
    int closeCode = 0;
    std::string reason;

    WebSocketClients::Socket socket()
    {
        return {[this](const std::string& text) {
                    std::unique_lock lock(mutex);
                    ++entered;
                    changed.notify_all();
                    changed.wait(lock, [this] { return !stuck; });
                    sent.push_back(text);
                    changed.notify_all();
                    return true;
                },
                [this](int code, const std::string& why) {
                    std::lock_guard lock(mutex);
                    closeCode = code;
                    reason = why;
                    changed.notify_all();
                },
                {},
                {}};
    }

    template <class Done>
    void waitFor(Done done)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, done);
    }
};

TEST(WebSocketClients, AStuckClientIsClosedPastTheLimitWhileAnotherGetsEveryTick)
{
    FakeSocket stuck, reader;
    stuck.stuck = true;
    WebSocketClients clients(4, 5);
    ASSERT_TRUE(clients.reserve());
    clients.add(&stuck, stuck.socket());
    ASSERT_TRUE(clients.reserve());
    clients.add(&reader, reader.socket());
    // The stuck one takes the first tick into its send and holds 5 more.
    clients.push(std::make_shared<const std::string>("1"));
    stuck.waitFor([&] { return stuck.entered == 1; });
    for (int i = 2; i <= 20; ++i) {
        clients.push(std::make_shared<const std::string>(std::to_string(i)));
        reader.waitFor([&] { return reader.sent.size() == static_cast<std::size_t>(i); });
    }
    EXPECT_EQ(clients.takeDropped(), 1u);
    EXPECT_EQ(clients.takeDropped(), 0u);
    {
        std::lock_guard lock(stuck.mutex);
        stuck.stuck = false;
    }
    stuck.changed.notify_all();
    stuck.waitFor([&] { return stuck.closeCode != 0; });
    EXPECT_EQ(stuck.closeCode, 1008);
    EXPECT_EQ(stuck.reason, "more than 5 ticks behind: dropped");
    EXPECT_EQ(stuck.sent, std::vector<std::string>{"1"}); // what was queued is not sent after the drop
    std::vector<std::string> all;
    for (int i = 1; i <= 20; ++i) all.push_back(std::to_string(i));
    EXPECT_EQ(reader.sent, all);
    EXPECT_EQ(clients.count(), 2u); // until their connections close
    EXPECT_TRUE(clients.remove(&stuck));
    EXPECT_FALSE(clients.remove(&stuck));
    EXPECT_EQ(clients.count(), 1u);
}

TEST(WebSocketClients, NoMoreThanTheLimitAtOnce)
{
    WebSocketClients clients(2, 5);
    FakeSocket a;
    EXPECT_TRUE(clients.reserve());
    EXPECT_TRUE(clients.reserve());
    EXPECT_FALSE(clients.reserve());
    clients.add(&a, a.socket());
    EXPECT_FALSE(clients.reserve());
    clients.release(); // the second one never became a client
    EXPECT_TRUE(clients.reserve());
    EXPECT_TRUE(clients.remove(&a));
    EXPECT_TRUE(clients.reserve());
    EXPECT_EQ(clients.served(), 1u);
    EXPECT_EQ(clients.takeRefused(), 2u); // each one turned away, counted once
    EXPECT_EQ(clients.takeRefused(), 0u);
}

} // namespace
