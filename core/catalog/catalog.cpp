/*
 * Holds every message and screen text in Japanese and English. The tables are built at compile
 * time from the two include files. The single Catalog copies them into one string list per
 * language and groups the screen rows into one index range per form. Lookups use the current
 * language, held atomically, unless a language is passed. An unknown message gives an empty
 * string, and an unknown form or control gives null or an empty list.
 */
#include "catalog/catalog.h"

#include <iterator>

namespace tavimo::shell {

namespace {

struct MessageRow {
    MsgGroup group;
    std::string_view english;
    std::string_view japanese;
};

// Row i belongs to Msg value i, in include-file order; the assertion below ties the row count to
// kMsgCount.
constexpr MessageRow kMessageRows[] = {
#define TAVIMO_MSG(group, id, en, ja) {MsgGroup::group, en, ja},
#include "catalog/catalog_messages.inc"
#undef TAVIMO_MSG
};
static_assert(std::size(kMessageRows) == kMsgCount);

struct ScreenRow {
    std::string_view form;
    std::string_view control;
    std::string_view property;
    std::string_view english;
    std::string_view japanese;
};

constexpr ScreenRow kScreenRows[] = {
#define TAVIMO_SCREEN(form, control, property, en, ja) {form, control, property, en, ja},
#include "catalog/catalog_screen.inc"
#undef TAVIMO_SCREEN
};

// Returned by reference for unknown IDs, so it must outlive every caller.
const std::string kEmpty;

} // namespace

MsgGroup messageGroup(Msg id)
{
    auto i = static_cast<std::size_t>(id);
    // An ID past the table falls into the Supplement group.
    return i < kMsgCount ? kMessageRows[i].group : MsgGroup::Supplement;
}

std::size_t messageCount(MsgGroup group)
{
    std::size_t n = 0;
    for (const MessageRow& row : kMessageRows)
        n += row.group == group ? 1 : 0;
    return n;
}

Catalog& Catalog::instance()
{
    // Built on the first call; C++ makes this initialisation of a function-local static
    // thread-safe.
    static Catalog catalog;
    return catalog;
}

Catalog::Catalog()
{
    for (const MessageRow& row : kMessageRows) {
        messages_[slot(Language::Japanese)].emplace_back(row.japanese);
        messages_[slot(Language::English)].emplace_back(row.english);
    }
    // A form's rows must be adjacent in the include file: rows split by another form start a
    // second range, which findForm never reaches.
    for (std::size_t i = 0; i < std::size(kScreenRows); ++i) {
        const ScreenRow& row = kScreenRows[i];
        screen_[slot(Language::Japanese)].emplace_back(row.japanese);
        screen_[slot(Language::English)].emplace_back(row.english);
        // The rows of one window stand together.
        if (forms_.empty() || forms_.back().form != row.form)
            forms_.push_back({row.form, i, i + 1});
        else
            forms_.back().end = i + 1;
    }
}

std::size_t Catalog::slot(Language language)
{
    // Any language other than English uses the Japanese slot.
    return language == Language::English ? 1 : 0;
}

void Catalog::setLanguage(Language language)
{
    // The atomic lets another thread switch the language. Each lookup without a language argument
    // reads it once.
    language_.store(language);
}

Language Catalog::language() const
{
    return language_.load();
}

const std::string& Catalog::text(Msg id) const
{
    return text(id, language());
}

const std::string& Catalog::text(Msg id, Language language) const
{
    auto i = static_cast<std::size_t>(id);
    const auto& texts = messages_[slot(language)];
    // An ID past the list yields the shared empty string rather than an error.
    return i < texts.size() ? texts[i] : kEmpty;
}

const Catalog::FormRange* Catalog::findForm(std::string_view form) const
{
    for (const FormRange& range : forms_)
        if (range.form == form)
            return &range;
    return nullptr;
}

const std::string* Catalog::screenText(std::string_view form, std::string_view control,
                                       std::string_view property) const
{
    return screenText(form, control, property, language());
}

const std::string* Catalog::screenText(std::string_view form, std::string_view control,
                                       std::string_view property, Language language) const
{
    const FormRange* range = findForm(form);
    if (!range)
        return nullptr;
    // The search is linear within the form's range; the first row matching both control and
    // property wins.
    for (std::size_t i = range->begin; i < range->end; ++i)
        if (kScreenRows[i].control == control && kScreenRows[i].property == property)
            return &screen_[slot(language)][i];
    return nullptr;
}

std::vector<ScreenEntry> Catalog::screenEntries(std::string_view form) const
{
    return screenEntries(form, language());
}

std::vector<ScreenEntry> Catalog::screenEntries(std::string_view form, Language language) const
{
    std::vector<ScreenEntry> entries;
    const FormRange* range = findForm(form);
    if (!range)
        return entries;
    entries.reserve(range->end - range->begin);
    // Entries come in include-file order, with text in the requested language.
    for (std::size_t i = range->begin; i < range->end; ++i)
        entries.push_back({kScreenRows[i].control, kScreenRows[i].property, screen_[slot(language)][i]});
    return entries;
}

std::vector<std::string_view> Catalog::forms() const
{
    std::vector<std::string_view> names;
    for (const FormRange& range : forms_)
        names.push_back(range.form);
    return names;
}

// The value is turned into a language by languageFromValue; the result becomes the catalog's
// current language and is returned.
Language loadLanguage(std::optional<std::string_view> languageValue)
{
    Language language = languageFromValue(languageValue);
    Catalog::instance().setLanguage(language);
    return language;
}

} // namespace tavimo::shell
