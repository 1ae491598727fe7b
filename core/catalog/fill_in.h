// Catalog texts with numbered blanks: "%1: %2 lines" filled with the given
// words in order (%1 to %9; a "%" before anything else stays as it is).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavimo::shell {

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> words);

} // namespace tavimo::shell
