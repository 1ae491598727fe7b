/*
 * Builds the waveform CSV in memory and saves it through the atomic file save. The header comes
 * from the catalog and is converted to CP932 for Japanese. The records of every block are then
 * appended line by line. Separator and decimal substitution run on each line after it is built, so
 * the numbers are first formatted in the fixed ", " form.
 */
#include "waveform/wave_csv.h"

#include "files/atomic_file.h"
#include "catalog/catalog.h"
#include "catalog/cp932.h"

#include <algorithm>
#include <charconv>

namespace tavimo::waveform {

namespace {

void appendNumber(std::string& line, std::uint64_t n)
{
    // 24 bytes hold any 64-bit unsigned number (at most 20 digits), so to_chars cannot run out of
    // room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    line.append(buf, r.ptr);
}

} // namespace

std::optional<std::string> waveCsvBytes(const WaveArchive& archive, shell::Language language, const CsvFormat& format)
{
    std::string header = shell::Catalog::instance().text(shell::Msg::CsvHeaderWaveform, language);
    // The header gets only the separator substitution, not the decimal substitution.
    applyCsvSeparator(header, format);
    if (language == shell::Language::Japanese) {
        auto converted = shell::utf8ToCp932(header);
        if (!converted) return std::nullopt;
        header = std::move(*converted);
    }

    std::string out = std::move(header);
    // The 64 bytes per record is only a capacity estimate; longer lines still fit.
    out.reserve(out.size() + archive.size() * measure::kWaveRecordsPerBlock * 64);
    std::string line;
    std::uint64_t lineNumber = 0;
    for (const WaveBlock& block : archive) {
        // A stored count outside 0 to kWaveRecordsPerBlock is clamped, so records beyond the array
        // are never read.
        const int count = std::clamp(block.count, 0, measure::kWaveRecordsPerBlock);
        for (int i = 0; i < count; ++i) {
            const WaveRecord& rec = block.records[static_cast<std::size_t>(i)];
            line.clear();
            // Line numbers start at 1 and keep counting across blocks.
            appendNumber(line, ++lineNumber);
            for (const WaveSlot& slot : rec.slot) {
                line += ", ";
                line += formatCsvNumber(slot.valid ? slot.value : 0.0);
            }
            line += ", ";
            appendNumber(line, rec.elapsed);
            applyCsvSeparator(line, format);
            applyCsvDecimal(line, format);
            line += "\r\n";
            out += line;
        }
    }
    return out;
}

WaveFileError saveWaveCsv(const std::filesystem::path& path, const WaveArchive& archive, shell::Language language,
                          const CsvFormat& format, std::string* detail)
{
    // The empty check comes first, so an empty archive never reaches the header conversion.
    if (archive.empty()) {
        if (detail) *detail = "no waveform blocks to save";
        return WaveFileError::CannotWrite;
    }
    const auto bytes = waveCsvBytes(archive, language, format);
    if (!bytes) {
        if (detail) *detail = "the header cannot be written in CP932";
        return WaveFileError::CannotWrite;
    }
    // The true argument asks the atomic save to keep the previous file as a backup; its FileError
    // is mapped to the waveform code.
    return fromFileError(files::saveFile(path, *bytes, true, detail));
}

} // namespace tavimo::waveform
