/*
 * Builds a line service's configuration from a parsed INI document. The [RS232C] section is read
 * into a ServiceLine first. Then each registered output kind that has a configure hook reads its
 * own keys into the plan, and every problem the reader collected is returned with the result.
 * loadServeConfig reads the file's bytes under the shared size bound and, when that fails, returns
 * one line-0 problem with default settings instead of parsing. describeServe turns the line and
 * each wanted output into one text line each.
 */
#include "service/serve_config.h"

#include "files/file_bytes.h"
#include "link/line_settings.h"
#include "link/port_kind.h"
#include "live/output_kinds.h"

namespace tavimo::service {

namespace {

constexpr const char* kPort = "RS232C";
constexpr int kLastTimeoutRow = 8;

// An index key of the window's line lists, as its text.
template <std::size_t N>
std::string choice(files::ConfigReader& file, const char* key, const std::array<std::string_view, N>& list,
                   int fallback)
{
    // The list is indexed with no check of its own, so this relies on integer() keeping the value
    // within 0..N-1, N being the list's length; a key left out yields the fallback, e.g. list[1]
    // for SPEED.
    const auto i = file.integer(kPort, key, 0, static_cast<long long>(N) - 1, fallback);
    return std::string(list[static_cast<std::size_t>(i)]);
}

ServiceLine readLine(files::ConfigReader& file)
{
    ServiceLine line;
    line.port = file.text(kPort, "PORT_NAME", "");
    // An empty PORT_NAME means no port and is not checked; a rejected name is recorded against the
    // key, but the text still stays in line.port.
    if (!line.port.empty())
        if (const std::string why = link::portNameProblem(line.port); !why.empty()) file.problem(kPort, "PORT_NAME", why);
    line.speed = choice(file, "SPEED", link::kSpeedChoices, 1);
    line.parity = choice(file, "PARITY", link::kParityChoices, 2);
    line.stop = choice(file, "STOP_BIT", link::kStopChoices, 0);
    // TIMEOUT stays a row index in 0..8 (default row 2) rather than being turned into a time.
    line.timeoutIndex = static_cast<int>(file.integer(kPort, "TIMEOUT", 0, kLastTimeoutRow, 2));
    // BCC takes any 32-bit value, so no mode number is refused here.
    line.bcc = static_cast<int>(file.integer(kPort, "BCC", INT32_MIN, INT32_MAX, 0));
    return line;
}

} // namespace

ServeConfig readServeConfig(const files::IniDocument& doc)
{
    files::ConfigReader file(doc);
    ServeConfig config;
    config.line = readLine(file);
    for (const live::OutputKind& kind : live::outputKinds())
        if (kind.configure) kind.configure(file, config.plan);
    config.problems = file.problems();
    return config;
}

ServeConfig loadServeConfig(const std::filesystem::path& path)
{
    std::string bytes, detail;
    if (const files::FileError e = files::readFileBytes(path, files::kMaxIniFileBytes, bytes, &detail);
        e != files::FileError::None) {
        ServeConfig config;
        config.problems.push_back({0, "", "", "cannot be read" + (detail.empty() ? std::string() : ": " + detail)});
        return config;
    }
    return readServeConfig(files::IniDocument::parse(bytes));
}

std::string describeLine(const ServiceLine& line)
{
    // Only a stop value of exactly "1" is singular. With the defaults and port /dev/ttyUSB0 this
    // gives "line /dev/ttyUSB0 at 19200 baud, parity O, 1 stop bit, answer timeout row 2,
    // check-code mode 0".
    return "line " + (line.port.empty() ? std::string("(no port)") : line.port) + " at " + line.speed +
           " baud, parity " + line.parity + ", " + line.stop + " stop bit" + (line.stop == "1" ? "" : "s") +
           ", answer timeout row " + std::to_string(line.timeoutIndex) + ", check-code mode " + std::to_string(line.bcc);
}

std::vector<std::string> describeServe(const ServiceLine& line, const live::OutputPlan& plan)
{
    std::vector<std::string> lines{describeLine(line)};
    // A wanted output kind without a describe hook adds no line.
    for (const live::OutputKind& kind : live::outputKinds())
        if (kind.wanted(plan) && kind.describe) lines.push_back(kind.describe(plan));
    return lines;
}

} // namespace tavimo::service
