// settings new / export / check: settings files without a controller.
#include "cli/cli_context.h"
#include "cli/command_output.h"
#include "cli/command_records.h"
#include "cli/subcommands.h"
#include "cli/terminal_operator.h"

#include "files/app_config.h"
#include "files/settings_check.h"
#include "files/settings_file.h"
#include "files/settings_text_export.h"
#include "settings/field_table.h"
#include "settings/head_initialization.h"
#include "catalog/catalog.h"
#include "catalog/failure_codes.h"
#include "catalog/language.h"

#include <cstdio>
#include <iostream>

namespace tavimo::cli {

namespace {

// One set of arguments is shared by new, export and check; only one of them runs, so out is filled
// by new's --out or by export's second positional.
struct SettingsArgs {
    std::string file;
    std::string out;
    std::vector<std::string> heads;
    std::string language;
};

// The catalog's message for a file failure.
int fileFailure(files::FileError e, const std::string& path, const std::string& detail)
{
    auto report = shell::failureReport(shell::FailureContext::Operation, files::errorCode(e));
    // Prints the catalog's text when the failure report names a message, else the file layer's own
    // text, then the path and any detail in parentheses; the exit is always kExitFailed.
    std::cerr << (report.message ? shell::Catalog::instance().text(*report.message) : std::string(files::errorText(e)))
              << "\n(" << path << (detail.empty() ? "" : ": " + detail) << ")\n";
    return kExitFailed;
}

// "2:4" gives controller 2 with head type 4; false on anything else.
bool parseHead(const std::string& text, int& id, int& type)
{
    unsigned a = 0, b = 0;
    char tail = 0;
    // The trailing %c makes extra characters fail: "2:4" converts two fields and passes, while
    // "2:4x" converts three and "2" converts one, so both are refused.
    if (std::sscanf(text.c_str(), "%u:%u%c", &a, &b, &tail) != 2) return false;
    // The ranges come from the settings layer; id and type are written only when both pass, so a
    // refused head leaves them unchanged.
    if (!settings::isValidControllerId(static_cast<int>(a)) || !settings::isValidHeadType(static_cast<int>(b)))
        return false;
    id = static_cast<int>(a);
    type = static_cast<int>(b);
    return true;
}

// The UI language: --language, else the user's configuration.
void chooseLanguage(const std::string& option)
{
    if (option == "en") {
        shell::Catalog::instance().setLanguage(shell::Language::English);
        return;
    }
    if (option == "ja") {
        shell::Catalog::instance().setLanguage(shell::Language::Japanese);
        return;
    }
    // Any other option, including an empty one, reads the user's configuration; the loader also
    // fills a settings model, which is discarded.
    files::AppConfig config;
    settings::SettingsModel unused;
    files::loadAppConfig(files::appConfigPath(), config, unused);
    // LANGUAGE 0 selects Japanese, and any other value selects English.
    shell::Catalog::instance().setLanguage(config.environment.LANGUAGE == 0 ? shell::Language::Japanese
                                                                           : shell::Language::English);
}

// Every value of the file the program keeps but cannot use as it is, one
// line each on stdout: exit 1 when there is any.
int checkFile(CommandOutput& out, const std::string& path)
{
    files::IniDocument doc;
    std::string detail;
    if (auto e = files::readSettingsDocument(path, doc, &detail); e != files::FileError::None)
        return fileFailure(e, path, detail);
    // A document that reads but has problems gives one record per problem and exit 1, the same
    // code as an unreadable file.
    const auto problems = files::checkSettingsDocument(doc);
    for (const auto& p : problems) out.record(problemRecord(p));
    return problems.empty() ? kExitOk : kExitFailed;
}

} // namespace

void addSettingsCommands(CLI::App& app, CliContext& ctx)
{
    auto* group = app.add_subcommand("settings", "Settings files without a controller");
    // Exactly one of new, export or check must follow settings.
    group->require_subcommand(1);
    auto args = std::make_shared<SettingsArgs>();

    auto* create = group->add_subcommand("new", "Write a settings file with every controller initialised");
    create->add_option("--out", args->out, "Settings file to write (.TSD)")->required();
    create->add_option("--head", args->heads, "ID:TYPE, head type 0..6 (HT-01..HT-07) of a controller");
    // Callbacks only store the work in ctx.action, so it runs after the whole command line has
    // parsed.
    create->callback([&ctx, args] {
        ctx.action = [args] {
            useCliLanguage();
            settings::SettingsModel model;
            for (const auto& h : args->heads) {
                int id = 0, type = 0;
                // The first bad --head ends the command with a usage exit before anything is
                // written.
                if (!parseHead(h, id, type)) {
                    std::cerr << "tavimo-cli: --head takes ID:TYPE with ID 0..7 and TYPE 0..6, not " << h << "\n";
                    return kExitUsage;
                }
                // Heads apply in the order given, so two for the same ID are both applied, the
                // later one last.
                settings::changeHeadType(model, id, type);
            }
            std::string detail;
            auto e = files::saveSettingsFile(args->out, model, &detail);
            return e == files::FileError::None ? kExitOk : fileFailure(e, args->out, detail);
        };
    });

    auto* exportCmd = group->add_subcommand("export", "Write the settings as readable text (.TXT)");
    exportCmd->add_option("file", args->file, "Settings file (.TSD)")->required();
    exportCmd->add_option("out", args->out, "Text file to write (.TXT)")->required();
    exportCmd->add_option("--language", args->language, "en or ja (default: the program's language)")
        ->check(CLI::IsMember({"en", "ja"}));
    exportCmd->callback([&ctx, args] {
        ctx.action = [args] {
            // The language is chosen before loading, so a failure message and the exported text
            // both use it.
            chooseLanguage(args->language);
            settings::SettingsModel model;
            std::string detail;
            auto e = files::loadSettingsFile(args->file, model, &detail);
            if (e != files::FileError::None) return fileFailure(e, args->file, detail);
            // Export runs only after a good load, and the text follows the catalog's language as
            // just set.
            e = files::exportSettingsText(args->out, model, shell::Catalog::instance().language(), &detail);
            return e == files::FileError::None ? kExitOk : fileFailure(e, args->out, detail);
        };
    });

    auto* check = group->add_subcommand(
        "check", "List every value out of its list or range or not parsing (section, key, value, allowed); "
                 "exit 1 when there is any");
    check->add_option("file", args->file, "Settings file (.TSD) or configuration file (Tavimo.INI)")->required();
    // The JSON flag selects how check's records reach ctx.output().
    addJsonFlag(*check, ctx);
    check->callback([&ctx, args] {
        ctx.action = [&ctx, args] {
            useCliLanguage();
            return checkFile(ctx.output(), args->file);
        };
    });
}

} // namespace tavimo::cli
