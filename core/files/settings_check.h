// The values of a settings file (or of the configuration file) that the
// program keeps but cannot use as they are: a number that does not parse (the
// reader takes the key's default), a list index without an item, a decimal
// outside its window field's range, a head code that is neither empty nor
// ten characters, a configuration value outside its list or range.
#pragma once

#include "files/ini_document.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavimo::files {

enum class ValueProblemKind {
    DoesNotParse, // the reader uses the key's default instead
    NotInList,    // an index without an item
    OutOfRange,   // a number outside the range the program accepts
    NotACode,     // a head code that is neither empty nor 10 characters
};

struct ValueProblem {
    std::string section; // as the program writes it: "CONTROLLER0-1"
    std::string key;
    std::string value;   // as the file says it
    std::string allowed; // "0 to 5", "-99.9989 to 99.9999", "0 or 1"
    ValueProblemKind kind;
};

// Every problem, in the order the sections and keys are written; missing
// keys are no problem (they read as their defaults). Decimal ranges are
// those of the main window's fields for the controller's head type as the
// file gives it.
std::vector<ValueProblem> checkSettingsDocument(const IniDocument& doc);

// What is wrong with the value, in a few words: "out of range".
std::string_view problemText(ValueProblemKind kind);

// "CONTROLLER0-1 HOLD_MODE=7: not in the list; allowed 0 to 5"
std::string describeProblem(const ValueProblem& problem);

} // namespace tavimo::files
