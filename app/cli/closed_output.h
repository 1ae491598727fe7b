// Whether the reader of the tool's standard output has gone (`watch | head
// -2`): a pipe or socket with no reader left. A file or terminal never is.
#pragma once

namespace tavimo::cli {

bool outputClosed();

} // namespace tavimo::cli
