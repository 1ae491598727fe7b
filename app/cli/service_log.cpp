#include "cli/service_log.h"

#include "recording/record_format.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo::cli {

ServiceLog::ServiceLog()
{
    // "DEVICE:INODE" of the stream the journal gave this process.
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat st {};
    if (!stream || ::fstat(STDERR_FILENO, &st) != 0) return;
    const std::string ours = std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
                             std::to_string(static_cast<unsigned long long>(st.st_ino));
    journal_ = ours == stream;
}

void ServiceLog::say(int priority, std::string_view text) const
{
    // One line each: a newline inside a text would start a line without its priority.
    std::string line;
    line.reserve(text.size() + 48);
    if (journal_) line = "<" + std::to_string(priority) + ">";
    else line = "tavimo-cli: " + sinks::isoLocalTime(std::chrono::system_clock::now()) + " ";
    for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    std::cerr << line << std::flush;
}

} // namespace tavimo::cli
