/*
 * Moves the settings model to and from settings-file text. Saving builds a fresh IniDocument from
 * the model, serializes it and writes it through saveFile. Loading reads the bytes, refuses text
 * containing NUL or a document with no settings section, then fills a copy of the model that
 * replaces the original only at the end.
 */
#include "files/settings_file.h"

#include "files/atomic_file.h"
#include "files/file_bytes.h"
#include "files/ini_document.h"
#include "files/settings_sections.h"

namespace tavimo::files {

std::string settingsFileText(const settings::SettingsModel& model)
{
    // A fresh document means nothing from an earlier file survives a save; only calculation and
    // controller sections are written, in that order.
    IniDocument doc;
    writeCalculationSections(doc, model);
    writeControllerSections(doc, model);
    return doc.serialize();
}

namespace {

// Into a copy first, so the model changes only when the reading completed.
void readIntoModel(const IniDocument& doc, settings::SettingsModel& model)
{
    // Fields that readSettingsSections does not touch keep the model's current values in the copy.
    settings::SettingsModel loaded = model; // keeps VERSION_INDEX
    readSettingsSections(doc, loaded);
    model = std::move(loaded);
}

} // namespace

std::optional<IniDocument> parseSettingsText(std::string_view bytes)
{
    // IniDocument::parse accepts any bytes, so the NUL test has to come first.
    if (bytes.find('\0') != std::string_view::npos)
        return std::nullopt;
    IniDocument doc = IniDocument::parse(bytes);
    // A single empty "[CONTROLLER0]" is enough to pass; every key then reads as its default.
    if (!hasSettingsSection(doc))
        return std::nullopt;
    return doc;
}

FileError loadSettingsFromText(std::string_view bytes, settings::SettingsModel& model)
{
    const auto doc = parseSettingsText(bytes);
    if (!doc)
        return FileError::CannotRead;
    readIntoModel(*doc, model);
    return FileError::None;
}

FileError readSettingsDocument(const std::filesystem::path& path, IniDocument& doc, std::string* detail)
{
    std::string bytes;
    if (const FileError e = readFileBytes(path, kMaxIniFileBytes, bytes, detail); e != FileError::None)
        return e;
    auto parsed = parseSettingsText(bytes);
    if (!parsed) {
        if (detail)
            *detail = "not a settings file";
        return FileError::CannotRead;
    }
    // doc is assigned only on success, so on any failure the caller's document stays as it was.
    doc = std::move(*parsed);
    return FileError::None;
}

FileError loadSettingsFile(const std::filesystem::path& path, settings::SettingsModel& model, std::string* detail)
{
    IniDocument doc;
    if (const FileError e = readSettingsDocument(path, doc, detail); e != FileError::None)
        return e;
    readIntoModel(doc, model);
    return FileError::None;
}

FileError saveSettingsFile(const std::filesystem::path& path, const settings::SettingsModel& model,
                           std::string* detail)
{
    return saveFile(path, settingsFileText(model), true, detail);
}

} // namespace tavimo::files
