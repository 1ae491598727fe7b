/*
 * Turns stop signals into calls on the event loop through a socket pair. The handler writes the
 * signal number as one byte into one end, and a QSocketNotifier on the other end reads it and runs
 * the handler on the UI thread. A byte written before onStopSignal waits in the socket.
 */
#include "stop_signals.h"

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tavimo::gui {

namespace {

// [0] written by the signal handler, [1] read on the event loop.
int pipeEnds[2] = {-1, -1};

extern "C" void passOn(int signal)
{
    const char byte = static_cast<char>(signal);
    (void)!::write(pipeEnds[0], &byte, 1); // async-signal-safe
}

} // namespace

void catchStopSignals()
{
    if (pipeEnds[0] >= 0) return;
    // If this fails, no signal is caught and onStopSignal does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) return;
    struct sigaction action {};
    action.sa_handler = passOn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr); // Ctrl-C in the terminal that started it
}

void onStopSignal(QObject* owner, std::function<void()> handler)
{
    if (pipeEnds[1] < 0) return;
    auto* notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [handler = std::move(handler)] {
        // Up to 16 bytes are read at once, so signals that arrive together run the handler once.
        char bytes[16];
        (void)!::read(pipeEnds[1], bytes, sizeof bytes);
        handler();
    });
}

} // namespace tavimo::gui
