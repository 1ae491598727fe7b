// The link layer's messages on the terminal, and the CLI's own texts.
#pragma once

#include "link/link_reporter.h"
#include "link/link_status.h"
#include "catalog/operator.h"

#include <atomic>
#include <string>

namespace tavimo::cli {

enum class CliMessage { PortNotOpened, NoController };

// A fatal port status ends the command in progress: the request is kept and
// passed on to the operator of the running command, so that the command
// stops, writes no file and ends with a failure status.
class TerminalReporter : public link::LinkReporter {
public:
    void showLinkMessage(link::LinkMessage message) override;
    void requestTermination() override;

    bool terminationRequested() const { return requested_.load(); }
    // The operator of the running command (nullptr: none).
    void forwardTo(shell::Operator* op) { sink_ = op; }

private:
    std::atomic<bool> requested_{false};
    shell::Operator* sink_ = nullptr;
};

std::string messageText(CliMessage m);
std::string linkMessageText(link::LinkMessage m);
// Why a command failed, in a few words.
std::string statusText(link::LinkStatus s);

} // namespace tavimo::cli
