/*
 * Turns the three CSV options of a subcommand into a CsvChoice. addCsvOptions registers them with
 * CLI11 checks that admit only the listed words. csvChoice lays each given option over the
 * configuration's language, separator and decimal values, then resolves the separator and decimal
 * pair. configuredCsvChoice does the same after loading the configuration file from its usual
 * path.
 */
#include "cli/csv_options.h"

#include "files/csv_choice.h"
#include "settings/settings_model.h"

namespace tavimo::cli {

void addCsvOptions(CLI::App& cmd, CsvOptions& options)
{
    cmd.add_option("--language", options.language, "CSV header language (default: the configuration's LANGUAGE)")
        ->check(CLI::IsMember({"ja", "en"}));
    cmd.add_option("--separator", options.separator, "CSV value separator (default: the configuration's CSV_SEPARATOR)")
        ->check(CLI::IsMember({"comma", "semicolon", "tab"}));
    cmd.add_option("--decimal", options.decimal,
                   "CSV decimal character (default: the configuration's DECIMAL_SEPARATOR)")
        ->check(CLI::IsMember({"period", "comma"}));
}

CsvChoice csvChoice(const files::AppConfig& config, const CsvOptions& options)
{
    CsvChoice c;
    // LANGUAGE 0 gives Japanese and any other value English; an empty --language leaves this
    // choice standing.
    c.language = config.environment.LANGUAGE == 0 ? shell::Language::Japanese : shell::Language::English;
    files::CsvChoice pair = files::configuredCsvChoice(config.environment);
    if (options.language == "ja") c.language = shell::Language::Japanese;
    if (options.language == "en") c.language = shell::Language::English;
    // An empty option matches none of these words, so the configuration's value stays; --separator
    // tab over a comma configuration gives separator 2.
    if (options.separator == "comma") pair.separator = 0;
    if (options.separator == "semicolon") pair.separator = 1;
    if (options.separator == "tab") pair.separator = 2;
    if (options.decimal == "period") pair.decimal = 0;
    if (options.decimal == "comma") pair.decimal = 1;
    // The comma asked for both follows the configuration's rule.
    pair = files::resolvedCsvChoice(pair);
    c.format = {pair.separator, pair.decimal};
    return c;
}

CsvChoice configuredCsvChoice(const CsvOptions& options)
{
    files::AppConfig config;
    // The loader also fills a settings model, which is dropped; only the configuration is used.
    settings::SettingsModel unused;
    files::loadAppConfig(files::appConfigPath(), config, unused);
    return csvChoice(config, options);
}

} // namespace tavimo::cli
