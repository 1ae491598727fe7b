/*
 * Maps the settings model to INI sections and back. The write and read functions walk the same
 * field tables through pointers to members, so each field is written and read under the same key
 * name. Section names come only from the three name builders, which the checker also uses. When a
 * key is missing, reading takes defaults from calculationResetValue, a default-constructed
 * ControllerSettings or missingKeyMemoryDefaults, not from the model's current values.
 */
#include "files/settings_sections.h"

#include "files/ini_values.h"
#include "settings/field_table.h"
#include "settings/head_initialization.h"

namespace tavimo::files {

using namespace tavimo::settings;

std::string calculationSectionName(int entry) { return "CALCULATE" + std::to_string(entry); }
std::string controllerSectionName(int id) { return "CONTROLLER" + std::to_string(id); }
// memorySectionName(3, 2) gives "CONTROLLER3-2"; entry and id are printed unchanged, negative
// values included.
std::string memorySectionName(int id, int memory)
{
    return "CONTROLLER" + std::to_string(id) + "-" + std::to_string(memory);
}

MemorySettings missingKeyMemoryDefaults()
{
    MemorySettings m = initialMemorySettings(kDefaultHeadRange);
    // Set after initialMemorySettings, so it overrides whatever that gives for HI_TH_LEVEL.
    m.HI_TH_LEVEL = 0.8;
    return m;
}

namespace {

// List fields are written as integers; the rest go through writeDecimal, so a non-finite value
// leaves that key's existing text unchanged.
void writeMemory(IniDocument& doc, const std::string& section, const MemorySettings& values)
{
    for (const MemoryField& f : memoryFields()) {
        if (f.kind == MemoryFieldKind::List)
            writeInteger(doc, section, f.name, values.*f.listMember);
        else
            writeDecimal(doc, section, f.name, values.*f.decimalMember);
    }
}

void readMemory(const IniDocument& doc, const std::string& section, const MemorySettings& defaults,
                MemorySettings& values)
{
    // Every field is assigned, so a value the memory held before is replaced either by the file's
    // value or by the default.
    for (const MemoryField& f : memoryFields()) {
        if (f.kind == MemoryFieldKind::List)
            values.*f.listMember = readInteger(doc, section, f.name, defaults.*f.listMember);
        else
            values.*f.decimalMember = readDecimal(doc, section, f.name, defaults.*f.decimalMember);
    }
}

void writeCommon(IniDocument& doc, const std::string& section, const ControllerSettings& c)
{
    for (const CommonField& f : commonFields()) {
        switch (f.kind) {
        case CommonFieldKind::List: writeInteger(doc, section, f.name, c.*f.listMember); break;
        case CommonFieldKind::Flag: writeBool(doc, section, f.name, c.*f.flagMember); break;
        // setValue drops CR and LF, so a code containing them is saved without them.
        case CommonFieldKind::Code: writeText(doc, section, f.name, c.*f.codeMember); break;
        }
    }
}

void readCommon(const IniDocument& doc, const std::string& section, ControllerSettings& c)
{
    // The defaults come from a default-constructed record, so a key missing from the file resets
    // the field rather than keeping its current value.
    const ControllerSettings defaults;
    for (const CommonField& f : commonFields()) {
        switch (f.kind) {
        case CommonFieldKind::List:
            c.*f.listMember = readInteger(doc, section, f.name, defaults.*f.listMember);
            break;
        case CommonFieldKind::Flag:
            c.*f.flagMember = readBool(doc, section, f.name, defaults.*f.flagMember);
            break;
        case CommonFieldKind::Code:
            c.*f.codeMember = readText(doc, section, f.name, defaults.*f.codeMember);
            break;
        }
    }
}

} // namespace

void writeCalculationSections(IniDocument& doc, const SettingsModel& model)
{
    // model.calculations is indexed directly and needs at least kCalculationCount entries;
    // controllers and memories likewise below.
    for (int i = 0; i < kCalculationCount; ++i) {
        const std::string s = calculationSectionName(i);
        const CalculationSetting& c = model.calculations[static_cast<std::size_t>(i)];
        writeBool(doc, s, "ENABLED", c.ENABLED);
        writeInteger(doc, s, "MODE", c.MODE);
        writeInteger(doc, s, "ID_A", c.ID_A);
        writeInteger(doc, s, "ID_B", c.ID_B);
    }
}

void writeControllerSections(IniDocument& doc, const SettingsModel& model)
{
    // On a fresh document each controller's common section is followed by its memory sections 0 to
    // kMemoryCount-1 in that order.
    for (int id = 0; id < kControllerCount; ++id) {
        const ControllerSettings& c = model.controllers[static_cast<std::size_t>(id)];
        writeCommon(doc, controllerSectionName(id), c);
        for (int m = 0; m < kMemoryCount; ++m)
            writeMemory(doc, memorySectionName(id, m), c.memories[static_cast<std::size_t>(m)]);
    }
}

void readSettingsSections(const IniDocument& doc, SettingsModel& model)
{
    for (int i = 0; i < kCalculationCount; ++i) {
        const std::string s = calculationSectionName(i);
        const CalculationSetting def = calculationResetValue(i);
        CalculationSetting& c = model.calculations[static_cast<std::size_t>(i)];
        c.ENABLED = readBool(doc, s, "ENABLED", def.ENABLED);
        c.MODE = readInteger(doc, s, "MODE", def.MODE);
        c.ID_A = readInteger(doc, s, "ID_A", def.ID_A);
        c.ID_B = readInteger(doc, s, "ID_B", def.ID_B);
    }
    // Built once and shared by every controller and memory.
    const MemorySettings memoryDefaults = missingKeyMemoryDefaults();
    for (int id = 0; id < kControllerCount; ++id) {
        ControllerSettings& c = model.controllers[static_cast<std::size_t>(id)];
        readCommon(doc, controllerSectionName(id), c);
        for (int m = 0; m < kMemoryCount; ++m)
            readMemory(doc, memorySectionName(id, m), memoryDefaults, c.memories[static_cast<std::size_t>(m)]);
    }
}

bool hasSettingsSection(const IniDocument& doc)
{
    // Returns at the first section found, checking calculations first, then each controller
    // followed by its memories.
    for (int i = 0; i < kCalculationCount; ++i)
        if (doc.hasSection(calculationSectionName(i)))
            return true;
    for (int id = 0; id < kControllerCount; ++id) {
        if (doc.hasSection(controllerSectionName(id)))
            return true;
        for (int m = 0; m < kMemoryCount; ++m)
            if (doc.hasSection(memorySectionName(id, m)))
                return true;
    }
    return false;
}

} // namespace tavimo::files
