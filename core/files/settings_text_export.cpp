/*
 * Builds a readable INI-style text of the whole settings model and writes it as a CP932 file.
 * ExportWriter collects rows into an IniDocument: first one section per calculation, then one per
 * controller, in index order. Labels, section names and list item texts are looked up in the
 * catalog for the chosen language. Each decimal item is formatted at four decimals, and the first
 * one that cannot be is recorded with its controller and memory. Each entry point runs a fresh
 * build(). exportSettingsText first builds in English only to find such a value, then builds again
 * for the bytes of the file.
 */
#include "files/settings_text_export.h"

#include "files/atomic_file.h"
#include "files/ini_document.h"
#include "link/encoding.h"
#include "settings/field_table.h"
#include "catalog/catalog.h"
#include "catalog/cp932.h"
#include "catalog/screen_keys.h"
#include "catalog/text_lists.h"
#include "text/decimal_text.h"
#include "text/four_decimals.h"

#include <charconv>

namespace tavimo::files {

using settings::ControllerSettings;
using settings::MemorySettings;
using shell::Language;
using shell::Msg;

namespace {

// The settings-file key of a per-memory decimal item.
std::string_view keyOf(double MemorySettings::*member)
{
    // Matches the pointer-to-member against the decimal entries of the field table; a member no
    // decimal entry uses gives "?", so a message still reads.
    for (const auto& f : settings::memoryFields())
        if (f.kind == settings::MemoryFieldKind::Decimal && f.decimalMember == member)
            return f.name;
    return "?";
}

// Shortest text that gives the value back, for messages.
std::string plainNumber(double v)
{
    return text::shortestText(v);
}

// One "?" for each character outside ASCII (a UTF-8 lead byte with its
// continuation bytes, or a stray byte).
std::string asciiOnly(std::string_view text)
{
    std::string out;
    bool inCharacter = false;
    // A lead byte (0xC0 and up) emits one "?" and starts a character, so its continuation bytes
    // emit nothing; e.g. "é" (C3 A9) gives "?", and "aé" gives "a?".
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
            inCharacter = false;
        } else if (b >= 0xC0 || !inCharacter) {
            // A continuation byte with no lead before it (inCharacter false) gets its own "?"; it
            // does not start a character, so a run of such bytes gives one "?" each.
            out.push_back('?');
            inCharacter = b >= 0xC0;
        }
    }
    return out;
}

// The rows of one scaling (display or voltage): the same pattern with its
// own labels, lists and fields.
struct ScalingRows {
    Msg title;
    std::string_view modeList;
    // scaling() reads this mode: 1 writes the one-point rows, 2 the two-point rows, 3 the reverse
    // row, and any other value only the title row.
    std::int32_t MemorySettings::*mode;
    Msg offsetBefore, offsetAfter;
    double MemorySettings::*sense1;
    double MemorySettings::*offset;
    std::string_view slopeList;
    std::int32_t MemorySettings::*slope;
    Msg pointA, pointB, valueA, valueB;
    double MemorySettings::*senseA;
    double MemorySettings::*senseB;
    double MemorySettings::*scaleA;
    double MemorySettings::*scaleB;
    Msg reverse;
    std::string_view reverseList;
    std::int32_t MemorySettings::*direct;
};

using MS = MemorySettings;
// Positional aggregate initialization: the order here must follow the field order of ScalingRows,
// or labels land on the wrong members.
constexpr ScalingRows kDisplayScaling{
    Msg::ExportDisplayScaling, "DSCRadioG", &MS::D_SCALE_MODE,
    Msg::ExportOffsetBefore, Msg::ExportOffsetAfter, &MS::D_SENSE_VALUE_1, &MS::D_SCALE_OFFSET,
    "DSCSlopeRadioG", &MS::D_SCALE_SLOPE,
    Msg::ExportPointADisplacement, Msg::ExportPointBDisplacement, Msg::ExportPointAIndication,
    Msg::ExportPointBIndication, &MS::D_SENSE_VALUE_A, &MS::D_SENSE_VALUE_B, &MS::D_SCALE_VALUE_A,
    &MS::D_SCALE_VALUE_B, Msg::ExportReverseDisplay, "DSCComboB11", &MS::D_SCALE_DIRECT};
constexpr ScalingRows kVoltageScaling{
    Msg::ExportVoltageScaling, "VSCRadioG", &MS::V_SCALE_MODE,
    Msg::ExportOffsetBeforeVoltage, Msg::ExportOffsetAfterVoltage, &MS::V_SENSE_VALUE_1, &MS::V_SCALE_OFFSET,
    "VSCSlopeRadioG", &MS::V_SCALE_SLOPE,
    Msg::ExportPointADisplacementVoltage, Msg::ExportPointBDisplacementVoltage, Msg::ExportPointAVoltage,
    Msg::ExportPointBVoltage, &MS::V_SENSE_VALUE_A, &MS::V_SENSE_VALUE_B, &MS::V_SCALE_VALUE_A,
    &MS::V_SCALE_VALUE_B, Msg::ExportReverseDisplayVoltage, "VSCComboB11", &MS::V_SCALE_DIRECT};

class ExportWriter {
public:
    ExportWriter(Language language, bool asciiCodes) : language_(language), asciiCodes_(asciiCodes) {}

    // The catalog text serves as the INI key and section name too, so two Msg ids with the same
    // translation write to one entry.
    const std::string& label(Msg id) const { return shell::Catalog::instance().text(id, language_); }

    // Item `index` of a main-window list; the index itself when the list
    // has no such item (a value from a hand-edited file).
    std::string listText(std::string_view control, int index) const
    {
        // A null item text (control unknown to the catalog), a negative index or one past the
        // list's end all fall back to the number; e.g. index 7 of a three-item list gives "7".
        const std::string* items =
            shell::Catalog::instance().screenText(shell::form::kMain, control, shell::property::kItems, language_);
        if (items && index >= 0) {
            const std::vector<std::string> list = shell::splitItems(*items);
            if (static_cast<std::size_t>(index) < list.size())
                return list[static_cast<std::size_t>(index)];
        }
        return std::to_string(index);
    }

    void put(const std::string& section, Msg key, const std::string& value) { doc_.setValue(section, label(key), value); }
    void list(const std::string& section, Msg key, std::string_view control, int index)
    {
        // List, number and code rows are indented by two spaces; rows written through put()
        // directly, as in calculations(), are not.
        put(section, key, "  " + listText(control, index));
    }
    // A decimal item at four decimals ("0.0000" whatever the locale). One
    // that cannot be written so (not finite, or far beyond every setting) is
    // kept as the export's problem, named by its key and value.
    void number(const std::string& section, Msg key, const MemorySettings& v, double MemorySettings::*member)
    {
        const double value = v.*member;
        const auto shown = text::fourDecimalText(value);
        // Only the first problem is kept, and the row is still written with the shortest text, so
        // the text stays whole even when a problem is recorded.
        if (!shown && problem_.empty())
            problem_ = "ID" + std::to_string(id_) + " memory " + std::to_string(memory_) + " " +
                       std::string(keyOf(member)) + " = " + plainNumber(value) +
                       ": not a value that can be written with four decimals";
        put(section, key, "  " + shown.value_or(plainNumber(value)));
    }
    void code(const std::string& section, Msg key, const std::string& text)
    {
        // asciiCodes_ changes only these head-code rows; every other row is written as the catalog
        // and the numbers give it.
        put(section, key, "  " + (asciiCodes_ ? asciiOnly(text) : text));
    }

    void scaling(const std::string& section, const ScalingRows& rows, const MemorySettings& v);
    void calculations(const settings::SettingsModel& model);
    void controller(int id, const ControllerSettings& c);

    std::string text() const { return doc_.serialize(); }
    const std::string& problem() const { return problem_; }

private:
    Language language_;
    bool asciiCodes_;
    IniDocument doc_;
    // Read only to name a problem in number(); controller() sets them before writing any row.
    int id_ = 0;
    int memory_ = 0;
    std::string problem_;
};

void ExportWriter::calculations(const settings::SettingsModel& model)
{
    // Each section name is the label followed by the index, e.g. the label plus "0", so each
    // calculation gets its own section; a disabled one holds only its on/off row.
    for (int i = 0; i < settings::kCalculationCount; ++i) {
        const settings::CalculationSetting& c = model.calculations[static_cast<std::size_t>(i)];
        const std::string s = label(Msg::ExportCalculationSetting) + std::to_string(i);
        put(s, Msg::ExportCalculationSetting, label(c.ENABLED ? Msg::ExportOn : Msg::ExportOff));
        if (!c.ENABLED)
            continue;
        // A mode outside the list (from a hand-edited file) shows as its
        // number, never as "None".
        const bool known = c.MODE >= 0 && c.MODE < settings::kCalculationModeCount;
        // Mode 0, and any other in-range mode but 1 and 2, shows as None; the two controller IDs
        // are written only for modes 1 and 2.
        const Msg mode = c.MODE == 1 ? Msg::ExportAPlusB : c.MODE == 2 ? Msg::ExportAMinusB : Msg::ExportNone;
        put(s, Msg::ExportCalculation, known ? label(mode) : std::to_string(c.MODE));
        if (c.MODE == 1 || c.MODE == 2) {
            put(s, Msg::ExportControllerAId, std::to_string(c.ID_A));
            put(s, Msg::ExportControllerBId, std::to_string(c.ID_B));
        }
    }
}

void ExportWriter::scaling(const std::string& s, const ScalingRows& r, const MemorySettings& v)
{
    // The mode value itself picks the list item for the title row, so an out-of-range mode shows
    // as its number.
    const int mode = v.*r.mode;
    list(s, r.title, r.modeList, mode);
    if (mode == 1) {
        number(s, r.offsetBefore, v, r.sense1);
        number(s, r.offsetAfter, v, r.offset);
        // Both scalings use the key "Slope": with both one-point, the entry
        // stays where the display slope put it and shows the voltage slope.
        list(s, Msg::ExportSlope, r.slopeList, v.*r.slope);
    }
    if (mode == 2) {
        number(s, r.pointA, v, r.senseA);
        number(s, r.pointB, v, r.senseB);
        number(s, r.valueA, v, r.scaleA);
        number(s, r.valueB, v, r.scaleB);
    }
    if (mode == 3)
        list(s, r.reverse, r.reverseList, v.*r.direct);
}

void ExportWriter::controller(int id, const ControllerSettings& c)
{
    // The section is the label followed by the controller tab's item for `id`, or by the number
    // when the tab has no such item.
    const std::string s = label(Msg::ExportSettingOf) + listText("ControlerTab", id);
    // The memory the controller works in; an impossible number shows as it
    // is and memory 0 supplies the items.
    const int memory = settings::isValidMemory(c.MEMORY_NO) ? c.MEMORY_NO : 0;
    // Set before the first number() call, so a problem found in this controller names its ID and
    // the memory actually read.
    id_ = id;
    memory_ = memory;
    // Safe to index only because an invalid MEMORY_NO was replaced by 0 above.
    const MemorySettings& v = c.memories[static_cast<std::size_t>(memory)];
    // APPLI_MODE 0 and TRIG_MODE 2 gate most of the trigger rows below; other modes skip them.
    const bool manual = v.APPLI_MODE == 0;
    const bool internal = v.TRIG_MODE == 2;

    // The raw MEMORY_NO is shown, even when it was invalid and memory 0 supplied the items.
    list(s, Msg::ExportMemoryNumber, "MNSComboB", c.MEMORY_NO);
    list(s, Msg::ExportMeasurementMode, "MDEComboB1", v.APPLI_MODE);
    if (manual) {
        list(s, Msg::ExportHoldMode, "HLDRadioG", v.HOLD_MODE);
        list(s, Msg::ExportTriggerKind, "TRGRadioG", v.TRIG_MODE);
    }
    if (internal && manual)
        list(s, Msg::ExportTriggerEdge, "TRGComboB11", v.INT_TRIG_EDG);
    // The trigger level is skipped for APPLI_MODE 2 even with the internal trigger, while the
    // hysteresis below is written for every application mode.
    if (internal && v.APPLI_MODE != 2)
        number(s, Msg::ExportTriggerLevel, v, &MS::INT_TRIG_THR);
    if (internal)
        number(s, Msg::ExportTriggerHysteresis, v, &MS::INT_TRIG_HYS);
    if (internal && manual) {
        number(s, Msg::ExportTriggerDelay, v, &MS::INT_TRIG_DRY);
        number(s, Msg::ExportTriggerSampling, v, &MS::INT_TRIG_SMP);
    }
    // The period row depends only on TRIG_MODE 3, whatever the application mode.
    if (v.TRIG_MODE == 3)
        number(s, Msg::ExportTriggerPeriod, v, &MS::FLK_TRIG_TIME);
    if (v.HOLD_MODE == 2 && internal)
        list(s, Msg::ExportLastValueComparison, "CMPRadioG", v.COMP_MODE);
    list(s, Msg::ExportDetectionObject, "MTTComboB", v.METAL_TYPE);
    list(s, Msg::ExportAverageFrequency, "AVGComboB", v.AVERAGE);
    number(s, Msg::ExportHiThreshold, v, &MS::HI_TH_LEVEL);
    number(s, Msg::ExportLoThreshold, v, &MS::LO_TH_LEVEL);
    number(s, Msg::ExportHysteresis, v, &MS::HYS_LEVEL);

    scaling(s, kDisplayScaling, v);
    scaling(s, kVoltageScaling, v);

    list(s, Msg::ExportSensorModel, "STSComboB", c.SENSOR_TYPE);
    list(s, Msg::ExportMutualInterference, "SKBComboB", c.INTERFERENCE_PREVENTION);
    list(s, Msg::ExportOutputForm, "OUTComboB", c.OUT_TYPE);
    list(s, Msg::ExportOffDelayTime, "OFDComboB", c.OFF_DELAY);
    list(s, Msg::ExportHeadCharacteristicMode, "HIDComboB1", c.HEAD_ID_MODE);
    // The three head codes appear only with HEAD_ID_MODE 1; they are the only free text from the
    // model, so only they pass through code().
    if (c.HEAD_ID_MODE == 1) {
        code(s, Msg::ExportSusIdCode, c.SUS_ID);
        code(s, Msg::ExportFeIdCode, c.FE_ID);
        code(s, Msg::ExportAlIdCode, c.AL_ID);
    }
}

struct Built {
    std::string text;
    std::string problem; // the first value that could not be written
};

// The problem reported is the first in writing order: calculations, then controllers 0 upward,
// each through its rows from top to bottom.
Built build(const settings::SettingsModel& model, Language language, bool asciiCodes)
{
    ExportWriter w(language, asciiCodes);
    w.calculations(model);
    for (int id = 0; id < settings::kControllerCount; ++id)
        w.controller(id, model.controllers[static_cast<std::size_t>(id)]);
    return {w.text(), w.problem()};
}

} // namespace

std::string settingsTextUtf8(const settings::SettingsModel& model, Language language)
{
    return build(model, language, false).text;
}

std::string unwritableValue(const settings::SettingsModel& model)
{
    // Language does not affect the message, which is built from keys and numbers only; ASCII codes
    // leave the decimal checks untouched.
    return build(model, Language::English, true).problem;
}

std::optional<std::string> settingsTextFileBytes(const settings::SettingsModel& model, Language language)
{
    // The first try keeps the head codes as they are; only InvalidInput triggers a second build
    // with them reduced to ASCII.
    shell::Cp932Conversion c = shell::toCp932(build(model, language, false).text);
    // Only a head code can hold a character CP932 lacks (or malformed UTF-8).
    if (c.status == shell::Cp932Status::InvalidInput)
        c = shell::toCp932(build(model, language, true).text);
    // Any other failing status, or a second failure after the ASCII retry, gives nothing, which
    // the caller reports as no converter.
    if (c.ok())
        return std::move(c.text);
    return std::nullopt;
}

FileError exportSettingsText(const std::filesystem::path& path, const settings::SettingsModel& model,
                             Language language, std::string* detail)
{
    // A value the export cannot show is refused before anything is written.
    if (std::string problem = unwritableValue(model); !problem.empty()) {
        if (detail)
            *detail = std::move(problem);
        return FileError::CannotWrite;
    }
    // The model is built again here, this time in the requested language; the check above already
    // ruled out a problem value.
    const auto bytes = settingsTextFileBytes(model, language);
    if (!bytes) {
        if (detail)
            *detail = "no Shift JIS (CP932) converter";
        return FileError::CannotWrite;
    }
    // `detail` is passed on, so a save failure fills it as the refusals above do.
    return saveFile(path, *bytes, true, detail);
}

} // namespace tavimo::files
