// The Operator of the benchmarks: messages to stderr, every question No,
// nothing else shown.
#pragma once

#include "catalog/operator.h"

#include <cstdio>
#include <string>

namespace tavimo::bench {

struct QuietOperator : shell::Operator {
    void showMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    bool askYesNo(const std::string&) override { return false; }
    void progressBegin(int) override {}
    void progressSet(int) override {}
    void progressEnd() override {}
    void setBusy(bool) override {}
    void requestTermination() override {}
};

} // namespace tavimo::bench
