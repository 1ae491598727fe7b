/*
 * Copies one memory's settings within the settings model and re-initialises all controller
 * records, without sending anything. copyMemory validates both references, refuses the same memory
 * or differing head types with a message, asks for confirmation, and then assigns. editInitialize
 * asks first, lets the caller store the window's fields, and then initialises every controller for
 * its head.
 */
#include "settings/memory_copy.h"

#include "settings/head_initialization.h"
#include "catalog/catalog.h"

namespace tavimo::settings {

namespace {

bool valid(MemoryRef r)
{
    return isValidControllerId(r.id) && isValidMemory(r.memory);
}

std::string copyQuestion(MemoryRef s, MemoryRef t)
{
    using shell::Msg;
    const auto& c = shell::Catalog::instance();
    // For source (1, 2) and target (3, 0), the catalog texts are joined around "1", "2", "3" and
    // "0" in that order.
    return c.text(Msg::CopyIdPrefix) + std::to_string(s.id) + c.text(Msg::CopyFromMemory) + std::to_string(s.memory) +
           c.text(Msg::CopyTo) + c.text(Msg::CopyIdPrefix) + std::to_string(t.id) + c.text(Msg::CopyToMemory) +
           std::to_string(t.memory) + c.text(Msg::CopyConfirmTail);
}

} // namespace

CopyOutcome copyMemory(SettingsModel& model, shell::Operator& op, MemoryRef source, MemoryRef target)
{
    if (!valid(source) || !valid(target)) return CopyOutcome::InvalidRef;
    const auto& catalog = shell::Catalog::instance();
    if (source.id == target.id && source.memory == target.memory) {
        op.showMessage(catalog.text(shell::Msg::CopySameMemory));
        return CopyOutcome::SameMemory;
    }
    const ControllerSettings& from = model.controllers[static_cast<std::size_t>(source.id)];
    ControllerSettings& to = model.controllers[static_cast<std::size_t>(target.id)];
    // The head types are compared before the question, so a mismatch shows only its message.
    if (from.SENSOR_TYPE != to.SENSOR_TYPE) {
        op.showMessage(catalog.text(shell::Msg::CopyHeadMismatch));
        return CopyOutcome::HeadMismatch;
    }
    if (!op.askOkCancel(copyQuestion(source, target))) return CopyOutcome::Cancelled;

    shell::BusyScope busy(op);
    // Common items are copied only between different controllers. SENSOR_TYPE is already equal at
    // this point.
    if (target.id != source.id) {
        to.SENSOR_TYPE = from.SENSOR_TYPE;
        to.INTERFERENCE_PREVENTION = from.INTERFERENCE_PREVENTION;
        to.OUT_TYPE = from.OUT_TYPE;
        to.OFF_DELAY = from.OFF_DELAY;
        to.HEAD_SR = from.HEAD_SR;
        to.INTERFERENCE_SR = from.INTERFERENCE_SR;
        to.OUT_SR = from.OUT_SR;
    }
    // The whole MemorySettings is assigned. MEMORY_NO, HEAD_ID_MODE and the head codes of the
    // target stay.
    memorySettings(model, target.id, target.memory) = memorySettings(model, source.id, source.memory);
    return CopyOutcome::Copied;
}

bool editInitialize(SettingsModel& model, shell::Operator& op, const std::function<void()>& storeWindow)
{
    if (!op.askOkCancel(shell::Catalog::instance().text(shell::Msg::ConfirmEditInitialize))) return false;
    // Storing first puts the window's edits into the model before initializeForHead overwrites the
    // records.
    if (storeWindow) storeWindow();
    for (int id = 0; id < kControllerCount; ++id) initializeForHead(model, id);
    return true;
}

} // namespace tavimo::settings
