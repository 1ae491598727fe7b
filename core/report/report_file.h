// Writing a report file. A report replaces only a report this program wrote
// (its generator mark near the start); any other file, a folder or a
// symbolic link at the path is refused and left exactly as it was. The bytes
// go to a temporary file in the same folder that is then renamed over the
// target (files/atomic_file).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavimo::report {

// How far into an existing file the generator mark is looked for.
inline constexpr std::size_t kMarkWithin = 1024;

// False with a message naming the file and the reason.
bool writeSpcReport(const std::filesystem::path& path, std::string_view html, std::string& error);

} // namespace tavimo::report
