/*
 * Turns the link layer's and the CLI's message values into terminal text, and passes a termination
 * request on. requestTermination records the request before handing it to the operator that
 * forwardTo last set, so the request is kept even while no command is running.
 */
#include "cli/terminal_reporter.h"

#include "link/line_status.h"

#include <iostream>

namespace tavimo::cli {

std::string linkMessageText(link::LinkMessage m)
{
    switch (m) {
    case link::LinkMessage::ProgramError: return "Error of program operation.\nFinish a program forcibly.";
    case link::LinkMessage::AlarmNotCleared: return "Alarm occurred.\nCannot remove alarm.\nReset a controller.";
    }
    // A message value with no case above gives an empty string, so an empty line is printed.
    return {};
}

std::string messageText(CliMessage m)
{
    switch (m) {
    case CliMessage::PortNotOpened: return "A communication port did not open out.\nCannot chage to On-line.";
    case CliMessage::NoController: return "Could not confirm connection of a controller.";
    }
    return {};
}

void TerminalReporter::showLinkMessage(link::LinkMessage message)
{
    std::cerr << linkMessageText(message) << "\n";
}

void TerminalReporter::requestTermination()
{
    requested_ = true;
    if (sink_) sink_->requestTermination();
}

std::string statusText(link::LinkStatus s)
{
    return link::statusWords(s);
}

} // namespace tavimo::cli
