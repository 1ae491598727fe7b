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

// The same for any file of this program that carries `mark` near its start
// (`what` names the kind in the messages: "report", "limits file").
bool writeOwnFile(const std::filesystem::path& path, std::string_view bytes, std::string_view mark,
                  std::string_view what, std::string& error);

// False with a message naming the file and the reason.
bool writeSpcReport(const std::filesystem::path& path, std::string_view html, std::string& error);

} // namespace tavimo::report
