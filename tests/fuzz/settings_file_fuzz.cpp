// Any bytes as a settings file or a configuration file: loading either
// refuses the file and leaves the model untouched, or gives a model that a
// save and a second load reproduce exactly. A list value outside its list is
// kept as the file says it; the check names every such value, and the window
// state and the text export show it without indexing outside a list (the
// address checks watch that).
#include "files/app_config.h"
#include "files/settings_check.h"
#include "files/settings_file.h"
#include "files/settings_text_export.h"
#include "settings/field_table.h"
#include "window/main_window_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tavimo::files;
using namespace tavimo::settings;

namespace {

int valuesOutsideTheirLists(const SettingsModel& m)
{
    int n = 0;
    for (const ControllerSettings& c : m.controllers) {
        for (const CommonField& f : commonFields())
            if (f.kind == CommonFieldKind::List && !isValidListIndex(f, c.*f.listMember)) ++n;
        for (const MemorySettings& v : c.memories)
            for (const MemoryField& f : memoryFields())
                if (f.kind == MemoryFieldKind::List && !fitsField(f, v.*f.listMember, 1.0)) ++n;
    }
    for (const CalculationSetting& c : m.calculations)
        n += (c.MODE < 0 || c.MODE > 2) + !isValidControllerId(c.ID_A) + !isValidControllerId(c.ID_B);
    return n;
}

int listProblemsOfTheModel(const IniDocument& doc)
{
    int n = 0;
    for (const ValueProblem& p : checkSettingsDocument(doc))
        if (p.kind == ValueProblemKind::NotInList &&
            (p.section.rfind("CONTROLLER", 0) == 0 || p.section.rfind("CALCULATE", 0) == 0))
            ++n;
    return n;
}

void showEverywhere(SettingsModel model)
{
    (void)settingsTextUtf8(model, tavimo::shell::Language::English);
    tavimo::window::MainWindowState state(model);
    state.start(0);
    for (int id = 0; id < kControllerCount; ++id) {
        state.selectController(id);
        state.storeWindow();
    }
}

void checkLoaded(const SettingsModel& m, const IniDocument& doc)
{
    if (valuesOutsideTheirLists(m) != listProblemsOfTheModel(doc))
        std::abort();
    showEverywhere(m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    SettingsModel model;
    model.controllers[1].SUS_ID = "UNTOUCHED";
    const SettingsModel before = model;
    if (loadSettingsFromText(bytes, model) != FileError::None) {
        if (!(model == before))
            std::abort();
    } else {
        checkLoaded(model, IniDocument::parse(bytes));
        SettingsModel reloaded;
        if (loadSettingsFromText(settingsFileText(model), reloaded) != FileError::None || !(reloaded == model))
            std::abort();
    }

    AppConfig config;
    SettingsModel configModel;
    const IniDocument doc = IniDocument::parse(bytes);
    readAppConfig(doc, config, configModel);
    checkLoaded(configModel, doc);
    if (config.environment.SEND_INTERVAL < 0 || config.environment.SEND_INTERVAL > kSendIntervalMaxMs ||
        config.environment.PRIORITY < kPriorityMin || config.environment.PRIORITY > kPriorityMax ||
        config.environment.TAB_PAGE < 0 || config.environment.TAB_PAGE >= kTabPageCount)
        std::abort();
    return 0;
}
