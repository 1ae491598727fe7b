/*
 * Produces the text lines of a recording. The header names a time column and then two columns per
 * controller, in tick.ids order. Each data line holds the local timestamp, then each fresh value
 * written with the format's decimal character and each judgement. Fields are joined by the
 * format's separator, and every line ends in CR LF.
 */
#include "recording/record_format.h"

#include "text/quantity_text.h"

#include <cstdio>
#include <ctime>

namespace tavimo::sinks {

std::string isoLocalTime(std::chrono::system_clock::time_point t)
{
    using namespace std::chrono;
    // The milliseconds are split into whole seconds and a fraction kept in 0..999. Before the
    // epoch, -1 ms first gives secs 0 and frac -1, which is corrected to secs -1 and frac 999.
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    long frac = static_cast<long>(ms % 1000);
    if (frac < 0) {
        frac += 1000;
        --secs;
    }
    std::tm local{};
    ::localtime_r(&secs, &local);
    // tm_gmtoff is the local offset in seconds east of UTC. An offset of -03:30 gives -210
    // minutes, written as '-' followed by 03 and 30, taken from absOffset 210.
    const long offset = local.tm_gmtoff / 60; // minutes east of UTC
    const long absOffset = offset < 0 ? -offset : offset;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ld%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, frac,
                  offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
    return buf;
}

std::string recordValue(double value, const waveform::CsvFormat& format)
{
    std::string shown = text::quantityText(value, text::Quantity::Value);
    const char decimal = waveform::csvDecimal(format);
    // Only the decimal point changes, so a ',' format turns 0.1234 into 0,1234.
    for (char& c : shown)
        if (c == '.') c = decimal;
    return shown;
}

RecordColumns recordColumns(int id, bool volt, shell::Language language)
{
    const bool ja = language == shell::Language::Japanese;
    const std::string name = "ID" + std::to_string(id);
    const char* unit = volt ? "V" : "mm";
    return {name + (ja ? " 測定値 [" : " value [") + unit + "]", name + (ja ? " 判定" : " judgement")};
}

const char* recordTimeColumn(shell::Language language)
{
    return language == shell::Language::Japanese ? "日時" : "time";
}

std::string recordHeader(const LiveTick& tick, shell::Language language, const waveform::CsvFormat& format)
{
    const char sep = waveform::csvSeparator(format);
    std::string line = recordTimeColumn(language);
    for (int id : tick.ids) {
        const RecordColumns names = recordColumns(id, tick.at(id).volt, language);
        line += sep;
        line += names.value;
        line += sep;
        line += names.judgement;
    }
    return line + "\r\n";
}

std::string recordLine(const LiveTick& tick, const waveform::CsvFormat& format)
{
    const char sep = waveform::csvSeparator(format);
    std::string line = isoLocalTime(tick.time);
    for (int id : tick.ids) {
        const LiveReading& r = tick.at(id);
        line += sep;
        // A reading that is not fresh leaves the value field empty, while its judgement is still
        // written.
        if (r.fresh()) line += recordValue(r.value, format);
        line += sep;
        line += streamJudgement(r);
    }
    return line + "\r\n";
}

} // namespace tavimo::sinks
