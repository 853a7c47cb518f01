/*
 * Checks the depth and size limits put on JSON text through a table of cases, each with its text,
 * limits, expected answer and expected reason.
 */
#include "engine/core/JsonLimits.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(JsonLimits, RefusesTextsTooDeepOrTooLargeBeforeAnyParse)
{
    struct Case {
        const char* what;
        std::string text;
        int maxDepth;
        size_t maxBytes;
        bool fits;
        const char* reason;
    };
    // Objects and arrays both count as levels: the flat document reaches 3, and wrapping its last
    // value in an array makes 4. The 100000-level text is 200000 bytes, below its limit of
    // 1048576, so it is depth that refuses it.
    const std::vector<Case> cases {
        { "a flat document", R"({"a":[1,2,{"b":3}]})", 3, 100, true, "" },
        { "one level too deep", R"({"a":[1,2,{"b":[3]}]})", 3, 100, false, "nested more than 3 deep" },
        { "brackets inside strings do not count", R"({"a":"[[[[{{{{","b":"\"[[["})", 1, 100, true, "" },
        { "100000 levels", std::string(100000, '[') + std::string(100000, ']'), 64, 1u << 20, false, "nested more than 64 deep" },
        { "too large", std::string(101, ' '), 64, 100, false, "101 bytes, more than 100" },
        { "empty text fits (the parser refuses it)", "", 64, 100, true, "" },
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(JsonLimits::Check(c.text, error, c.maxDepth, c.maxBytes), c.fits) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
}
