// The lines of a --json output, each parsed as one JSON object.
#pragma once

#include "run_program.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavimo::testkit {

inline std::vector<nlohmann::json> jsonLines(const std::string& text)
{
    std::vector<nlohmann::json> out;
    for (const auto& l : outputLines(text)) {
        nlohmann::json j = nlohmann::json::parse(l); // throws on anything that is not JSON
        EXPECT_TRUE(j.is_object()) << l;
        out.push_back(std::move(j));
    }
    return out;
}

} // namespace tavimo::testkit
