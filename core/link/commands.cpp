/*
 * Builds the controller commands on top of Link::sendCommand. Each method checks the controller ID
 * and its arguments locally, encodes the request data, and for a read sets its outputs only after
 * the answer has passed a parser. Reads go through readParsed: its parser both decodes the answer
 * and tells the link whether it is valid, so a malformed or out-of-range answer never becomes a
 * value. Writes go through sendWrite and report only success. Composite commands (UC, BT, LO, PC,
 * WT, teach, scaling, head code, block) each build and parse their own fixed data layout.
 */
#include "link/commands.h"

#include "link/answer_fields.h"
#include "link/head_code.h"
#include "text/four_decimals.h"

#include <chrono>
#include <optional>
#include <tuple>
#include <thread>

namespace tavimo::link {

namespace {

std::string_view scalingMnemonic(Scaling s)
{
    return s == Scaling::Display ? "SD" : "SV";
}

// Sends a read and takes its answer through `parse`: an answer that does not
// parse is an invalid answer (next attempt, then failure), never a value.
template <class Parse>
auto readParsed(Link& link, Direction dir, std::string_view mnemonic, int id, std::string_view data, bool report,
                Parse parse) -> decltype(parse(std::string_view{}))
{
    // The callback stores each parse in value and returns its validity to the link; value is
    // handed back only when the link reports the command as ok.
    decltype(parse(std::string_view{})) value;
    const CommandResult r = link.sendCommand(dir, mnemonic, id, data, report, [&](std::string_view d) {
        value = parse(d);
        return value.has_value();
    });
    if (!r.ok()) return std::nullopt;
    return value;
}

// Two one-digit fields, each at most its maximum.
auto twoFieldsUpTo(int firstMax, int secondMax)
{
    // Returns a parser for two one-digit hex fields; a field above its maximum clears the result,
    // making the answer invalid. Example: twoFieldsUpTo(2, 7) accepts "13" but not "38".
    return [firstMax, secondMax](std::string_view d) {
        auto v = twoFieldAnswer(d, 1, 1);
        if (v && (v->first > firstMax || v->second > secondMax)) v.reset();
        return v;
    };
}

// The bounds of the limits and scaling parameters, in both directions.
constexpr double kLimitMax = 99.9999;
constexpr double kSenseMax = 99.9999;
constexpr double kScaleMax = 99.9999;

// A command with a value range (every writable one): an answer outside it
// is no value the controller can hold, so it is an invalid answer.
template <class Command>
bool hasRange(const Command& c)
{
    // A command whose min and max are both zero counts as having no range, so its read answers are
    // not range-checked.
    return c.min != 0 || c.max != 0;
}

bool allInRange4(const std::vector<double>& values, std::initializer_list<std::pair<double, double>> bounds)
{
    std::size_t i = 0;
    // Fails when there are fewer values than bounds; bounds are checked in order, one per value,
    // and any extra values are not looked at.
    for (const auto& [lo, hi] : bounds)
        if (i >= values.size() || !text::inRange4(values[i++], lo, hi)) return false;
    return true;
}

} // namespace

bool validControllerId(int id)
{
    // The same eight IDs, 0 to 7, that kMaxControllers counts.
    return id >= 0 && id <= 7;
}

CommandResult CommandSet::send(Direction dir, std::string_view mnemonic, int id, std::string_view data, bool report)
{
    return link_.sendCommand(dir, mnemonic, id, data, report);
}

bool CommandSet::sendWrite(std::string_view mnemonic, int id, std::string_view data, bool report)
{
    return send(Direction::Write, mnemonic, id, data, report).ok();
}

bool CommandSet::access(const IntCommand& c, Direction dir, int id, long long& value, bool report, int selector)
{
    if (!validControllerId(id)) return false;
    if (dir == Direction::Read && c.canRead) {
        // A selector out of range is refused before anything is sent.
        if (c.hasSelector && (selector < 0 || selector > c.selectorMax)) return false;
        // Zeroed first so that a failed read leaves 0, not an earlier value.
        value = 0;
        // The request data is the first character of the selector's decimal text, or "0" for a
        // command without a selector.
        std::string data = std::to_string(c.hasSelector ? selector : 0).substr(0, 1);
        const auto v = readParsed(link_, Direction::Read, c.mnemonic, id, data, report,
                                  [&c](std::string_view d) -> std::optional<long long> {
                                      const auto n = integerAnswer(d, c.encoding);
                                      // An answer that parses but falls outside the command's
                                      // min..max is invalid, just like a malformed one.
                                      if (n && hasRange(c) && (*n < c.min || *n > c.max)) return std::nullopt;
                                      return n;
                                  });
        if (!v) return false;
        value = *v;
        return true;
    }
    if (dir == Direction::Write && c.canWrite) {
        // The range is checked on the long long before encode, which takes the value as a double.
        if (value < c.min || value > c.max) return false;
        return sendWrite(c.mnemonic, id, encode(c.encoding, static_cast<double>(value)), report);
    }
    return false;
}

bool CommandSet::access(const RealCommand& c, Direction dir, int id, double& value, bool report)
{
    if (!validControllerId(id)) return false;
    if (dir == Direction::Read && c.canRead) {
        value = 0;
        const auto v = readParsed(link_, Direction::Read, c.mnemonic, id, "0", report,
                                  [&c](std::string_view d) -> std::optional<double> {
                                      // MD answers get the stricter whole-form parse; every other
                                      // decimal command uses its encoding's form.
                                      const auto x = c.mnemonic == cmd::MD.mnemonic
                                                         ? measuredValueAnswer(d)
                                                         : decimalAnswer(d, c.encoding);
                                      if (x && hasRange(c) && !text::inRange4(*x, c.min, c.max)) return std::nullopt;
                                      return x;
                                  });
        if (!v) return false;
        value = *v;
        return true;
    }
    if (dir == Direction::Write && c.canWrite) {
        if (!text::inRange4(value, c.min, c.max)) return false;
        return sendWrite(c.mnemonic, id, encode(c.encoding, value), report);
    }
    return false;
}

bool CommandSet::read(const IntCommand& c, int id, int& value, bool report, int selector)
{
    long long v = 0;
    bool ok = access(c, Direction::Read, id, v, report, selector);
    // The cast keeps the value, since integerAnswer rejects anything beyond the int range; a
    // failed read yields the 0 stored before sending.
    value = static_cast<int>(v);
    return ok;
}

bool CommandSet::write(const IntCommand& c, int id, long long value, bool report)
{
    return access(c, Direction::Write, id, value, report);
}

bool CommandSet::read(const RealCommand& c, int id, double& value, bool report)
{
    return access(c, Direction::Read, id, value, report);
}

bool CommandSet::write(const RealCommand& c, int id, double value, bool report)
{
    return access(c, Direction::Write, id, value, report);
}

bool CommandSet::readCalculation(int id, int& mode, int& partner, bool report)
{
    if (!validControllerId(id)) return false;
    mode = 0;
    partner = 0;
    const auto v = readParsed(link_, Direction::Read, "UC", id, "0", report, twoFieldsUpTo(2, 7));
    // The wait follows every UC read, successful or not, before the result is looked at.
    std::this_thread::sleep_for(std::chrono::milliseconds(kCalcWaitMs));
    if (!v) return false;
    std::tie(mode, partner) = *v;
    return true;
}

bool CommandSet::writeCalculation(int id, int mode, int partner, bool report)
{
    if (!validControllerId(id) || mode < 0 || mode > 2) return false;
    if (mode == 0) partner = 0; // "no calculation" names no partner
    else if (partner < 0 || partner > 7 || partner == id) return false;
    bool ok = sendWrite("UC", id, encodeHex(mode) + encodeHex(partner), report);
    // The wait runs even when the write failed.
    std::this_thread::sleep_for(std::chrono::milliseconds(kCalcWaitMs));
    return ok;
}

bool CommandSet::readBufferMode(int id, int& enable, int& type, bool report)
{
    if (!validControllerId(id)) return false;
    enable = 0;
    type = 0;
    const auto v = readParsed(link_, Direction::Read, "BT", id, "0", report, twoFieldsUpTo(1, 1));
    if (!v) return false;
    std::tie(enable, type) = *v;
    return true;
}

bool CommandSet::writeBufferMode(int id, int enable, int type, bool report)
{
    if (!validControllerId(id) || enable < 0 || enable > 1 || type < 0 || type > 1) return false;
    return sendWrite("BT", id, encodeHex(enable) + encodeHex(type), report);
}

bool CommandSet::readSlope(int id, int selector, int& slope, bool report)
{
    if (!validControllerId(id) || selector < 0 || selector > 1) return false;
    slope = 0;
    // The selector is sent as the data and must be echoed back at the head of the answer.
    const auto v = readParsed(link_, Direction::Read, "LO", id, encodeHex(selector), report,
                              [selector](std::string_view d) { return selectedDigitAnswer(d, selector); });
    if (!v) return false;
    slope = *v;
    return true;
}

bool CommandSet::writeSlope(int id, int selector, int slope, bool report)
{
    if (!validControllerId(id) || selector < 0 || selector > 1 || slope < 0 || slope > 1) return false;
    return sendWrite("LO", id, encodeHex(selector) + encodeHex(slope), report);
}

bool CommandSet::readHeadType(int id, int& headType, int& controllerCode, bool report)
{
    if (!validControllerId(id)) return false;
    headType = 0;
    controllerCode = 0;
    const auto v = readParsed(link_, Direction::Read, "PC", id, "0", report,
                              [](std::string_view d) { return twoFieldAnswer(d, 1, 2); });
    if (!v) return false;
    std::tie(headType, controllerCode) = *v;
    return true;
}

bool CommandSet::readLimits(int id, JudgementLimits& limits, bool report)
{
    if (!validControllerId(id)) return false;
    const auto v = readParsed(link_, Direction::Read, "WT", id, "0", report, [](std::string_view d) {
        auto f = decimalFieldsAnswer(d, 0, 3);
        // Upper and lower may be negative; the hysteresis must lie in 0..99.9999.
        if (f && !allInRange4(*f, {{-kLimitMax, kLimitMax}, {-kLimitMax, kLimitMax}, {0, kLimitMax}})) f.reset();
        return f;
    });
    if (!v) return false;
    limits = {(*v)[0], (*v)[1], (*v)[2]};
    return true;
}

bool CommandSet::writeLimits(int id, const JudgementLimits& l, bool report)
{
    if (!validControllerId(id) || !text::inRange4(l.upper, -kLimitMax, kLimitMax) ||
        !text::inRange4(l.lower, -kLimitMax, kLimitMax) || !text::inRange4(l.hysteresis, 0, kLimitMax))
        return false;
    // Data is "0:" then upper and lower as signed fields and the hysteresis unsigned,
    // blank-separated: the same layout readLimits parses back.
    return sendWrite("WT", id,
                     "0:" + encodeSigned9(l.upper) + " " + encodeSigned9(l.lower) + " " + encodeUnsigned9(l.hysteresis),
                     report);
}

bool CommandSet::teach(std::string_view mnemonic, int id, double& newLimit, bool report)
{
    if (!validControllerId(id)) return false;
    // Teaching is sent as a write but still parses an answer: the newly taught limit, read as an
    // S9 value and kept within ±99.9999.
    const auto v = readParsed(link_, Direction::Write, mnemonic, id, "0", report, [](std::string_view d) {
        auto x = decimalAnswer(d, Encoding::S9);
        if (x && !text::inRange4(*x, -kLimitMax, kLimitMax)) x.reset();
        return x;
    });
    if (!v) return false;
    newLimit = *v;
    return true;
}

bool CommandSet::teachUpper(int id, double& newLimit, bool report)
{
    return teach("HC", id, newLimit, report);
}

bool CommandSet::teachLower(int id, double& newLimit, bool report)
{
    return teach("LC", id, newLimit, report);
}

bool CommandSet::calibrationStep(int id, int step, bool report)
{
    // Only steps 0 to 4 and 9 are sent; 5 to 8 are refused.
    if (!validControllerId(id) || !((step >= 0 && step <= 4) || step == 9)) return false;
    return sendWrite("CG", id, encodeHex(step), report);
}

bool CommandSet::clearAlarm(int id, bool report)
{
    if (!validControllerId(id)) return false;
    return sendWrite("CA", id, "0", report);
}

bool CommandSet::readScalingMode(Scaling s, int id, int& mode, bool report)
{
    if (!validControllerId(id)) return false;
    mode = 0;
    // Selector 3 asks for the scaling mode, answered as one hex digit.
    const auto v = readParsed(link_, Direction::Read, scalingMnemonic(s), id, "3", report,
                              [](std::string_view d) { return integerAnswer(d, Encoding::H); });
    if (!v) return false;
    mode = static_cast<int>(*v);
    return true;
}

bool CommandSet::readOnePoint(Scaling s, int id, OnePointScaling& p, bool report)
{
    if (!validControllerId(id)) return false;
    const auto v = readParsed(link_, Direction::Read, scalingMnemonic(s), id, "1", report, [](std::string_view d) {
        // The answer echoes 1 and carries the sense, then the offset.
        auto f = decimalFieldsAnswer(d, 1, 2);
        if (f && !allInRange4(*f, {{0, kSenseMax}, {-kScaleMax, kScaleMax}})) f.reset();
        return f;
    });
    if (!v) return false;
    p = {(*v)[0], (*v)[1]};
    return true;
}

bool CommandSet::writeOnePoint(Scaling s, int id, const OnePointScaling& p, bool report)
{
    if (!validControllerId(id) || !text::inRange4(p.sense, 0, kSenseMax) ||
        !text::inRange4(p.offset, -kScaleMax, kScaleMax))
        return false;
    // Writes use other selectors than reads: one-point data starts "2:", while the one-point read
    // asks with "1".
    return sendWrite(scalingMnemonic(s), id, "2:" + encodeUnsigned9(p.sense) + " " + encodeSigned9(p.offset), report);
}

bool CommandSet::readTwoPoint(Scaling s, int id, TwoPointScaling& p, bool report)
{
    if (!validControllerId(id)) return false;
    const auto v = readParsed(link_, Direction::Read, scalingMnemonic(s), id, "2", report, [](std::string_view d) {
        auto f = decimalFieldsAnswer(d, 2, 4);
        if (f && !allInRange4(*f, {{0, kSenseMax}, {-kScaleMax, kScaleMax}, {0, kSenseMax}, {-kScaleMax, kScaleMax}}))
            f.reset();
        return f;
    });
    if (!v) return false;
    p = {(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
    return true;
}

bool CommandSet::writeTwoPoint(Scaling s, int id, const TwoPointScaling& p, bool report)
{
    if (!validControllerId(id) || !text::inRange4(p.senseA, 0, kSenseMax) || !text::inRange4(p.senseB, 0, kSenseMax) ||
        !text::inRange4(p.scaleA, -kScaleMax, kScaleMax) || !text::inRange4(p.scaleB, -kScaleMax, kScaleMax))
        return false;
    // Two-point data starts "3:" (the read asks with "2"), fields in the order sense A, scale A,
    // sense B, scale B.
    return sendWrite(scalingMnemonic(s), id,
                     "3:" + encodeUnsigned9(p.senseA) + " " + encodeSigned9(p.scaleA) + " " +
                         encodeUnsigned9(p.senseB) + " " + encodeSigned9(p.scaleB),
                     report);
}

bool CommandSet::readInversion(Scaling s, int id, int& flag, bool report)
{
    if (!validControllerId(id)) return false;
    flag = 0;
    const auto v = readParsed(link_, Direction::Read, scalingMnemonic(s), id, "4", report,
                              [](std::string_view d) { return selectedDigitAnswer(d, 4); });
    if (!v) return false;
    flag = *v;
    return true;
}

bool CommandSet::writeInversion(Scaling s, int id, int flag, bool report)
{
    if (!validControllerId(id) || flag < 0 || flag > 1) return false;
    // The inversion write is selector 7 followed by the flag digit with no colon; the read asks
    // with 4.
    return sendWrite(scalingMnemonic(s), id, "7" + encodeHex(flag), report);
}

bool CommandSet::writeNoScaling(Scaling s, int id, bool report)
{
    if (!validControllerId(id)) return false;
    // Selector 9 alone, with no fields, switches scaling off.
    return sendWrite(scalingMnemonic(s), id, "9", report);
}

bool CommandSet::readHeadCode(int id, int index, std::string& answer, bool report)
{
    if (!validControllerId(id) || index < 0 || index > 2) return false;
    // The answer echoes the index: another index is an invalid answer.
    const auto v = readParsed(link_, Direction::Raw, "RGD", id, encodeHex(index), report,
                              [index](std::string_view d) -> std::optional<std::string> {
                                  if (!selectedTextAnswer(d, index)) return std::nullopt;
                                  // The whole answer, echoed index included, is returned as the
                                  // head code text.
                                  return std::string(d);
                              });
    if (!v) return false;
    answer = *v;
    return true;
}

bool CommandSet::writeHeadCode(int id, int index, const std::string& code, bool report)
{
    if (!validControllerId(id) || index < 0 || index > 2 || !validHeadCode(code)) return false;
    // The code is sent in its normalised form after the index digit, not as typed.
    return send(Direction::Raw, "WGD", id, encodeHex(index) + *normalisedHeadCode(code), report).ok();
}

bool CommandSet::readBlock(int id, long long first, long long second, std::string& answer, bool report)
{
    // The bounds travel as six digits each; a wider number would be cut and
    // ask for the wrong block.
    if (!validControllerId(id) || first < 0 || first > 999999 || second < 0 || second > 999999) return false;
    // Each bound becomes six decimal digits, so the data is twelve characters.
    CommandResult r = send(Direction::Raw, "RBB", id, encodeDecimal(first, 6) + encodeDecimal(second, 6), report);
    if (!r.ok()) return false;
    // The block text is returned unparsed; only the link's own result decides success.
    answer = r.data;
    return true;
}

bool CommandSet::reboot(int id, bool report)
{
    if (!validControllerId(id)) return false;
    // Reboot and initialise carry fixed words, RESET and SYSINIT, as their raw data.
    return send(Direction::Raw, "INT", id, "RESET", report).ok();
}

bool CommandSet::initialize(int id, bool report)
{
    if (!validControllerId(id)) return false;
    return send(Direction::Raw, "WIT", id, "SYSINIT", report).ok();
}

} // namespace tavimo::link
