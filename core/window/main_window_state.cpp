/*
 * Keeps what the window shows for one controller and one memory in shown_, copies it out of the
 * settings model with showModel, and writes it back with storeInto. Each command that changes the
 * selection first calls storeWindow, so edits reach the controller and memory they were made on.
 * It then changes controller_ or memory_, calls showModel, and usually applyModePresets. Control
 * names are matched by linear search, first against the memory field table and then against the
 * common field table. The limits of numeric fields depend on the selected controller's head range
 * and on whether a head initialisation has happened in this run.
 */
#include "window/main_window_state.h"

#include "link/head_code.h"
#include "settings/head_initialization.h"
#include "settings/mode_presets.h"

#include <algorithm>
#include <vector>

namespace tavimo::window {

using settings::CommonField;
using settings::CommonFieldKind;
using settings::MemoryField;
using settings::MemoryFieldKind;

namespace {

// These control names have their own branches in setValue and value, ahead of the field-table
// lookups; setValue refuses kHeadControl so the head type only changes through pickHeadType.
constexpr std::string_view kVersionControl = "VersionComboBox";
constexpr std::string_view kMemoryControl = "MNSComboB";
constexpr std::string_view kModeControl = "MDEComboB1";
constexpr std::string_view kHeadControl = "STSComboB";
constexpr std::string_view kDisplayScaleControl = "DSCRadioG";
constexpr std::string_view kVoltageScaleControl = "VSCRadioG";

// Returns nullptr when no memory field has this name; setValue and value then go on to the common
// fields.
const MemoryField* memoryFieldOf(std::string_view control)
{
    for (const MemoryField& f : settings::memoryFields())
        if (f.control == control) return &f;
    return nullptr;
}

// Returns nullptr for a name that is in neither table, which makes setValue return false and value
// return nothing.
const CommonField* commonFieldOf(std::string_view control)
{
    for (const CommonField& f : settings::commonFields())
        if (f.control == control) return &f;
    return nullptr;
}

// Keeps only the Decimal memory fields, in table order; list fields are left out.
std::vector<std::string_view> collectNumericControls()
{
    std::vector<std::string_view> names;
    for (const MemoryField& f : settings::memoryFields())
        if (f.kind == MemoryFieldKind::Decimal) names.push_back(f.control);
    return names;
}

// The value rules while editing: which control's change tests which pair.
struct PairRule {
    std::string_view lower;  // the control that must stay below
    std::string_view higher; // the control that must stay above
};
// A rule is checked when either control of its pair changes; equal values count as broken, because
// only a strict low < high passes.
constexpr PairRule kPairRules[] = {
    {"THRNumEdit2", "THRNumEdit1"}, // lower limit below upper limit
    {"DSCNumEdit21", "DSCNumEdit23"}, // point A's detected value below point B's
    {"VSCNumEdit21", "VSCNumEdit23"},
};

} // namespace

MainWindowState::MainWindowState(settings::SettingsModel& model) : model_(model) {}

std::span<const std::string_view> MainWindowState::numericControls()
{
    // Built on the first call as a function-local static, so the returned span stays valid for the
    // rest of the program.
    static const std::vector<std::string_view> names = collectNumericControls();
    return names;
}

int MainWindowState::storedMemory(int id) const
{
    // A hand-edited file may hold any number; the window shows the values of
    // memory 0 then, and the memory selector shows the number itself.
    const int stored = model_.controllers[static_cast<std::size_t>(id)].MEMORY_NO;
    return settings::isValidMemory(stored) ? stored : 0;
}

int MainWindowState::memoryNumber() const
{
    return model_.controllers[static_cast<std::size_t>(controller_)].MEMORY_NO;
}

// Looked up for controller_ on each call, so limits and presets follow a controller switch or head
// change at once.
double MainWindowState::headRange() const { return settings::headRange(model_, controller_); }

settings::FieldLimits MainWindowState::limitsOf(const MemoryField& field) const
{
    return settings::fieldLimits(field, headRange(), headInitialised_);
}

void MainWindowState::start(int controllerPage)
{
    // There is no storeWindow here, so whatever shown_ held before start is replaced and not
    // written to the model.
    controller_ = settings::isValidControllerId(controllerPage) ? controllerPage : 0;
    memory_ = storedMemory(controller_);
    showModel();
    applyModePresets();
}

void MainWindowState::storeWindow() { storeInto(model_); }

// Runs storeInto on a copy; model_ and shown_ stay untouched.
settings::SettingsModel MainWindowState::modelWithWindow() const
{
    settings::SettingsModel copy = model_;
    storeInto(copy);
    return copy;
}

void MainWindowState::storeInto(settings::SettingsModel& model) const
{
    settings::ControllerSettings& c = model.controllers[static_cast<std::size_t>(controller_)];
    // memory_ only ever comes from storedMemory or from a validated selectMemory. It therefore
    // indexes a real memory slot even when the file's MEMORY_NO is out of range.
    c.memories[static_cast<std::size_t>(memory_)] = shown_.memory;
    for (const CommonField& f : settings::commonFields()) {
        switch (f.kind) {
        case CommonFieldKind::List:
            if (f.listMember != &settings::ControllerSettings::MEMORY_NO) c.*f.listMember = shown_.common.*f.listMember;
            break;
        case CommonFieldKind::Flag:
            c.*f.flagMember = shown_.common.*f.flagMember;
            break;
        case CommonFieldKind::Code:
            c.*f.codeMember = shown_.common.*f.codeMember;
            break;
        }
    }
    // MEMORY_NO changes only when the user picks a memory (selectMemory), so
    // a number outside 0..3 from a file stays as the file says it.
    model.VERSION_INDEX = shown_.versionIndex;
}

void MainWindowState::showMemoryValues()
{
    // Reads slot memory_ from the model, not from shown_, so unstored edits in shown_.memory are
    // overwritten; callers that need those edits call storeWindow first.
    const settings::MemorySettings& stored = settings::memorySettings(model_, controller_, memory_);
    const double R = headRange();
    for (const MemoryField& f : settings::memoryFields()) {
        const double v = settings::fieldValue(stored, f);
        // A list index without an item is kept (the window shows the number
        // and the next store leaves it as it is); a number outside its
        // field's range shows the field's default instead.
        const bool fits = f.kind == MemoryFieldKind::List || settings::fitsField(f, v, R, headInitialised_);
        settings::setFieldValue(shown_.memory, f, fits ? v : limitsOf(f).defaultValue);
    }
}

void MainWindowState::showModel()
{
    const settings::ControllerSettings& c = model_.controllers[static_cast<std::size_t>(controller_)];
    // The whole controller is copied and then its memories are emptied, because the memory values
    // live in shown_.memory. The version index belongs to the model, not to the controller.
    shown_.common = c;
    shown_.common.memories = {};
    showMemoryValues();
    shown_.versionIndex = model_.VERSION_INDEX;
}

void MainWindowState::applyModePresets() { settings::applyModePresets(shown_.memory, headRange()); }

SelectResult MainWindowState::selectController(int id)
{
    // A refused tab changes nothing: the model is not stored and the selection stays where it was.
    if (!settings::isValidControllerId(id)) return SelectResult::Invalid;
    if (!present_[static_cast<std::size_t>(id)]) return SelectResult::NotConnected;
    // storeWindow must run before controller_ changes, or the window's edits would be written into
    // the newly selected controller.
    storeWindow();
    controller_ = id;
    memory_ = storedMemory(id);
    showModel();
    applyModePresets();
    return SelectResult::Selected;
}

SelectResult MainWindowState::selectMemory(int memory)
{
    if (!settings::isValidMemory(memory)) return SelectResult::Invalid;
    // Edits go into the old memory first. The new number is then written to MEMORY_NO, the only
    // place this class writes it, and showModel reads the new memory back from the model.
    storeWindow();
    memory_ = memory;
    model_.controllers[static_cast<std::size_t>(controller_)].MEMORY_NO = memory;
    showModel();
    applyModePresets();
    return SelectResult::Selected;
}

void MainWindowState::pickApplicationMode(int mode)
{
    // An out-of-range mode is ignored with no change and no report.
    if (mode < 0 || mode >= settings::kApplicationModeCount) return;
    settings::pickApplicationMode(shown_.memory, mode, headRange());
}

void MainWindowState::pickHeadType(int type, bool confirmed)
{
    // The window is not stored first. After settings::changeHeadType, showModel replaces shown_
    // from the model. noteHeadInitialised runs before showModel so the limits used by
    // showMemoryValues already drop the B-point bound to 0. No mode presets are applied here.
    if (!confirmed || !settings::isValidHeadType(type)) return;
    settings::changeHeadType(model_, controller_, type);
    noteHeadInitialised();
    memory_ = storedMemory(controller_);
    showModel();
}

namespace {

// One scaling (display or voltage) as members of the memory values.
struct ScalingMembers {
    // Pointers to members let one setScaleMode serve both the display scaling and the voltage
    // scaling.
    std::int32_t settings::MemorySettings::*mode;
    double settings::MemorySettings::*sense1;
    double settings::MemorySettings::*offset;
    double settings::MemorySettings::*senseA;
    double settings::MemorySettings::*valueA;
    double settings::MemorySettings::*senseB;
    double settings::MemorySettings::*valueB;
    std::int32_t settings::MemorySettings::*direct;
};

using MS = settings::MemorySettings;
constexpr ScalingMembers kDisplayScaling{&MS::D_SCALE_MODE,    &MS::D_SENSE_VALUE_1, &MS::D_SCALE_OFFSET,
                                         &MS::D_SENSE_VALUE_A, &MS::D_SCALE_VALUE_A, &MS::D_SENSE_VALUE_B,
                                         &MS::D_SCALE_VALUE_B, &MS::D_SCALE_DIRECT};
constexpr ScalingMembers kVoltageScaling{&MS::V_SCALE_MODE,    &MS::V_SENSE_VALUE_1, &MS::V_SCALE_OFFSET,
                                         &MS::V_SENSE_VALUE_A, &MS::V_SCALE_VALUE_A, &MS::V_SENSE_VALUE_B,
                                         &MS::V_SCALE_VALUE_B, &MS::V_SCALE_DIRECT};
constexpr int kScaleModeCount = 4;

// "Non" (0) puts the scaling's fields back: the points at 0, point B's
// detected value at R and its shown value at `valueB`, no inversion.
void setScaleMode(MS& m, const ScalingMembers& s, int mode, double R, double valueB)
{
    // Modes other than 0 only record the mode and leave the point values as they were.
    if (mode < 0 || mode >= kScaleModeCount) return;
    m.*s.mode = mode;
    if (mode != 0) return;
    m.*s.sense1 = 0;
    m.*s.offset = 0;
    m.*s.senseA = 0;
    m.*s.valueA = 0;
    m.*s.senseB = R;
    m.*s.valueB = valueB;
    m.*s.direct = 0;
}

} // namespace

void MainWindowState::setDisplayScaleMode(int mode)
{
    // The range is rounded first, so point B's detected and shown values both equal the rounded
    // range; a head range of 12.34567 gives 12.3457 for both.
    const double R = settings::roundToFourDecimals(headRange());
    setScaleMode(shown_.memory, kDisplayScaling, mode, R, R);
}

void MainWindowState::setVoltageScaleMode(int mode)
{
    const double R = settings::roundToFourDecimals(headRange());
    // The voltage scaling puts point B's detected value at the rounded range but its shown value
    // at 5.0 instead of the range.
    setScaleMode(shown_.memory, kVoltageScaling, mode, R, 5.0); // B-point voltage 5 V
}

void MainWindowState::setDecimalTo(std::string_view control, double value)
{
    // Writes without setValueQuiet's range test, so applyValueRules can place a bound exactly; an
    // unknown name is ignored.
    const MemoryField* f = memoryFieldOf(control);
    if (f) settings::setFieldValue(shown_.memory, *f, value);
}

void MainWindowState::applyValueRules(std::string_view control)
{
    // Only the first rule that names the control is applied. Example: THRNumEdit2 set to 50 while
    // THRNumEdit1 is 40 drops THRNumEdit2 to its minimum. THRNumEdit1 set to 40 while THRNumEdit2
    // is 50 raises THRNumEdit1 to its maximum.
    for (const PairRule& r : kPairRules) {
        if (control != r.lower && control != r.higher) continue;
        const double low = *value(r.lower);
        const double high = *value(r.higher);
        if (low < high) return;
        // The field just changed gives way: the lower one drops to its
        // minimum, the higher one rises to its maximum.
        if (control == r.lower)
            setDecimalTo(r.lower, limits(r.lower)->min);
        else
            setDecimalTo(r.higher, limits(r.higher)->max);
        return;
    }
}

bool MainWindowState::setValueQuiet(std::string_view control, double v)
{
    const MemoryField* f = memoryFieldOf(control);
    if (!f || f->kind != MemoryFieldKind::Decimal) return false;
    const settings::FieldLimits l = limitsOf(*f);
    // A value outside the limits is replaced by the default, not clamped: with limits 0..100 and
    // default 10, 150 is stored as 10. A NaN fails both comparisons and also gets the default. The
    // result is true either way.
    settings::setFieldValue(shown_.memory, *f, (v >= l.min && v <= l.max) ? v : l.defaultValue);
    return true;
}

bool MainWindowState::setValue(std::string_view control, double v)
{
    // The special names are checked in order first, then memory fields, then common fields. The
    // casts truncate, so 2.7 selects memory 2.
    if (control == kMemoryControl) return selectMemory(static_cast<int>(v)) == SelectResult::Selected;
    if (control == kModeControl) {
        pickApplicationMode(static_cast<int>(v));
        return true;
    }
    if (control == kDisplayScaleControl) {
        setDisplayScaleMode(static_cast<int>(v));
        return true;
    }
    if (control == kVoltageScaleControl) {
        setVoltageScaleMode(static_cast<int>(v));
        return true;
    }
    if (control == kHeadControl) return false; // asks first: pickHeadType
    if (control == kVersionControl) {
        shown_.versionIndex = static_cast<std::int32_t>(v);
        return true;
    }
    if (const MemoryField* f = memoryFieldOf(control)) {
        if (f->kind == MemoryFieldKind::List) {
            // Unlike numeric fields, a list index outside the field is refused with false, and the
            // shown value keeps its old index.
            if (!settings::fitsField(*f, v, headRange(), headInitialised_)) return false;
            settings::setFieldValue(shown_.memory, *f, v);
            return true;
        }
        // Returns true even when setValueQuiet replaced the value with the default or a pair rule
        // moved a field.
        setValueQuiet(control, v);
        applyValueRules(control);
        return true;
    }
    if (const CommonField* f = commonFieldOf(control)) {
        // Code fields fall through to false here; their text goes through setCode.
        if (f->kind == CommonFieldKind::List) {
            if (!settings::isValidListIndex(*f, static_cast<int>(v))) return false;
            shown_.common.*f->listMember = static_cast<std::int32_t>(v);
            return true;
        }
        if (f->kind == CommonFieldKind::Flag) {
            shown_.common.*f->flagMember = v != 0;
            return true;
        }
    }
    return false;
}

bool MainWindowState::setCode(std::string_view control, std::string_view text)
{
    const CommonField* f = commonFieldOf(control);
    if (!f || f->kind != CommonFieldKind::Code) return false;
    // The field holds 10 characters at most, upper case, and never one the
    // link would refuse to send: such a text (a controller's odd answer)
    // leaves the field empty rather than showing an older code.
    const auto code = link::normalisedHeadCode(text.substr(0, link::kHeadCodeLength));
    shown_.common.*f->codeMember = code.value_or(std::string());
    return code.has_value();
}

std::optional<double> MainWindowState::value(std::string_view control) const
{
    if (control == kVersionControl) return shown_.versionIndex;
    // Returns memory_, the memory whose values are shown; memoryNumber gives the stored MEMORY_NO.
    if (control == kMemoryControl) return memory_;
    if (const MemoryField* f = memoryFieldOf(control)) return settings::fieldValue(shown_.memory, *f);
    if (const CommonField* f = commonFieldOf(control)) {
        if (f->kind == CommonFieldKind::List) return shown_.common.*f->listMember;
        if (f->kind == CommonFieldKind::Flag) return shown_.common.*f->flagMember ? 1.0 : 0.0;
    }
    return std::nullopt;
}

std::optional<std::string> MainWindowState::code(std::string_view control) const
{
    const CommonField* f = commonFieldOf(control);
    if (!f || f->kind != CommonFieldKind::Code) return std::nullopt;
    return shown_.common.*f->codeMember;
}

std::optional<settings::FieldLimits> MainWindowState::limits(std::string_view control) const
{
    const MemoryField* f = memoryFieldOf(control);
    // Only Decimal memory fields have limits; list, common and unknown controls give nothing.
    if (!f || f->kind != MemoryFieldKind::Decimal) return std::nullopt;
    return limitsOf(*f);
}

void MainWindowState::showLoadedModel()
{
    // There is no storeWindow here: the window's values are replaced by the model's rather than
    // written into it, and no presets follow.
    memory_ = storedMemory(controller_);
    showModel();
}

void MainWindowState::showInitialisedModel()
{
    noteHeadInitialised();
    // Controller 0 is selected after noting the initialisation, so the shown limits already use
    // the lowered B-point bound.
    controller_ = 0;
    showLoadedModel();
}

void MainWindowState::showControllers(const link::ActiveControllers& active)
{
    // Storing comes first, while controller_ still names the controller that the edits belong to.
    // If that controller is no longer active, the selection moves to the first active ID and its
    // stored memory.
    storeWindow();
    for (int id = 0; id < settings::kControllerCount; ++id) present_[static_cast<std::size_t>(id)] = active.isActive(id);
    if (!present_[static_cast<std::size_t>(controller_)]) {
        controller_ = active.activeId(0);
        memory_ = storedMemory(controller_);
    }
    showModel();
}

// Only marks all controllers present; it neither stores nor shows the model, and the check boxes
// keep their values.
void MainWindowState::showAllControllers() { present_.fill(true); }

bool MainWindowState::controllerPresent(int id) const
{
    return settings::isValidControllerId(id) && present_[static_cast<std::size_t>(id)];
}

void MainWindowState::setCheck(int id, bool checked)
{
    // An ID outside the controller range is ignored.
    if (settings::isValidControllerId(id)) checks_[static_cast<std::size_t>(id)] = checked;
}

} // namespace tavimo::window
