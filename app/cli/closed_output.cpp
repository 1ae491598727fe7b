#include "cli/closed_output.h"

#include <poll.h>
#include <unistd.h>

namespace tavimo::cli {

bool outputClosed()
{
    // The write end of a pipe whose read end is closed reports an error
    // without waiting (SIGPIPE is ignored, so a write would only fail).
    pollfd p{STDOUT_FILENO, 0, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

} // namespace tavimo::cli
