// What a service says on standard error, one line per event. Under the
// journal (JOURNAL_STREAM names this process's standard error) each line
// begins with its priority ("<3>" error, "<4>" warning, "<5>" an output's
// notice, "<6>" information)
// and carries no time of its own; elsewhere each line begins with
// "tavimo-cli:" and the local time.
#pragma once

#include <string_view>

namespace tavimo::cli {

class ServiceLog {
public:
    ServiceLog(); // looks at JOURNAL_STREAM and standard error
    bool journal() const { return journal_; }

    void info(std::string_view text) const { say(6, text); }
    void warning(std::string_view text) const { say(4, text); }
    // What an output tells (a broker reached or lost, lines that cannot be written).
    void notice(std::string_view text) const { say(5, text); }
    void error(std::string_view text) const { say(3, text); }

private:
    void say(int priority, std::string_view text) const;
    bool journal_ = false;
};

} // namespace tavimo::cli
