// Control limits saved from one analysis to judge later data against (phase
// II): a small JSON file per analysis with, per controller, its chart,
// subgroup size, centre lines and limits, within sigma, the subgroups they
// came from and those left out, and the recording's files and time span.
// Read back strictly: a file that is not such a file, is cut short, edited
// into something that does not hold together or too large is refused with a
// message saying what is wrong.
#pragma once

#include "spc/spc_analysis.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::report {

inline constexpr std::string_view kLimitsFormat = "tavimo-spc-limits";
inline constexpr int kLimitsVersion = 1;
// Larger files are refused unread.
inline constexpr std::size_t kMaxLimitsFileBytes = 1u << 20;
// The excluded subgroups written per controller (their number is written whole).
inline constexpr std::size_t kListedExclusions = 1000;

struct SavedControllerLimits {
    int id = 0;
    bool volt = false;
    spc::FixedLimits fixed; // chart kind and subgroup size in fixed.limits
};

struct SavedLimits {
    std::vector<std::string> files;
    std::string first, last; // as written (local time with offset), or empty
    std::vector<SavedControllerLimits> controllers; // in ID order

    const SavedControllerLimits* of(int id) const;
};

// The limits of every controller of the analysis that has them, as the file's text.
std::string limitsJson(const spc::SpcAnalysis& analysis);

// Writes the file; an existing file is replaced only when it is a limits
// file of this program, and none is written when no controller has limits.
// False with a message naming the file.
bool writeLimitsFile(const std::filesystem::path& path, const spc::SpcAnalysis& analysis, std::string& error);

// The file read back, or nothing and `error` naming the file and what is wrong.
std::optional<SavedLimits> readLimitsFile(const std::filesystem::path& path, std::string& error);

// The same from the file's text (`name` for the messages).
std::optional<SavedLimits> parseLimits(std::string_view text, const std::string& name, std::string& error);

// Why the saved limits cannot judge subgroups of `subgroup` (none: of the
// file's own size), naming the file as `name`: a controller's limits for
// another size, of a chart its size is not charted with, or the
// controllers' limits for different sizes. Nothing when they can.
std::optional<std::string> limitsMismatch(const SavedLimits& saved, const std::string& name,
                                          std::optional<int> subgroup);

// The file read back and checked so for subgroups of `subgroup`, or nothing
// and `error` saying what is wrong (`spc` and `watch --limits`, the window's
// saved limits).
std::optional<SavedLimits> readLimitsFileFor(const std::filesystem::path& path, std::optional<int> subgroup,
                                             std::string& error);

} // namespace tavimo::report
