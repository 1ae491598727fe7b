// For a test of a full disk that runs as root and unprivileged alike: while
// one of these lives, files of this process can grow to `bytes` only, and a
// write beyond fails (EFBIG) instead of raising SIGXFSZ. Write nothing else
// meanwhile (the limit holds for every file of the process).
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace tavimo::files::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

} // namespace tavimo::files::testing
