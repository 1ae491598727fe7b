/*
 * Points a chosen path at the pty through a symbolic link, and removes it later only while it
 * still leads to the same target.
 */
#include "sim/port_link.h"

#include <filesystem>
#include <unistd.h>

namespace tavimo::sim {

namespace fs = std::filesystem;

PortLink::~PortLink()
{
    remove();
}

bool PortLink::create(const std::string& target, const std::string& path, std::string& error)
{
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (fs::exists(status) && !fs::is_symlink(status)) {
        error = path + " exists and is not a symbolic link";
        return false;
    }
    // A new link beside it, renamed over the old one: the path never vanishes.
    const std::string temporary = path + ".tavimo-sim." + std::to_string(::getpid());
    fs::remove(temporary, ec);
    fs::create_symlink(target, temporary, ec);
    if (!ec) fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        error = path + ": " + ec.message();
        return false;
    }
    target_ = target;
    path_ = path;
    return true;
}

void PortLink::remove()
{
    if (path_.empty()) return;
    std::error_code ec;
    // A link repointed elsewhere since is left alone; path_ is cleared either way, so a second
    // remove, as from the destructor, does nothing.
    if (fs::read_symlink(path_, ec) == target_) fs::remove(path_, ec);
    path_.clear();
}

} // namespace tavimo::sim
