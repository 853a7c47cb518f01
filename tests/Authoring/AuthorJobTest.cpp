/*
 * Checks how a JSON job text becomes a list of tool steps, and that a malformed one is turned down
 * with a reason. Parse gives an empty result on failure and fills the error text, so callers test
 * the result first.
 */
#include "Tools/AuthorJob.h"

#include <gtest/gtest.h>

TEST(AuthorJobTest, ReadsToolsAndTheirFields)
{
    std::string error;
    auto job = AuthorJob::Parse(R"({"content":"/c","tools":[{"tool":"Screenshots","cameraId":-1,"doAllColors":true,"subFolderName":"X",)"
                                R"("cars":["Vordi_Pico_2025"]},{"tool":"MeshStats"}]})",
                                error);
    ASSERT_TRUE(job) << error;
    EXPECT_EQ(job->content, "/c") << "the content folder is read";
    ASSERT_EQ(job->steps.size(), 2u) << "one step per tool";
    const auto& shots = job->steps[0];
    EXPECT_EQ(shots.Number("cameraId", 0), -1) << "a number field is kept";
    EXPECT_TRUE(shots.Flag("doAllColors", false)) << "a flag is kept";
    EXPECT_EQ(shots.Text("subFolderName", ""), "X") << "a text is kept";
    EXPECT_EQ(shots.cars, std::vector<std::string> { "Vordi_Pico_2025" }) << "the car names are kept";
    // This step names no resWidth, so the getter returns the default passed in by the caller.
    EXPECT_EQ(job->steps[1].Number("resWidth", 1920), 1920) << "a field not given keeps the tool's default";
}

TEST(AuthorJobTest, RefusesBadJobs)
{
    // Covers broken syntax, an object where the tool list belongs, an unknown or absent tool name,
    // values of the wrong type and very deep nesting.
    const char* bad[] = {
        "not json",
        R"({"tools":{}})",
        R"([{"tool":"Painter"}])",
        R"([{"cameraId":1}])",
        R"([{"tool":"Screenshots","cameraId":[1]}])",
        R"([{"tool":"Screenshots","cars":[1]}])",
        R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]])",
    };
    for (const char* text : bad) {
        // A fresh string for each text, so that an earlier message cannot pass for this one's.
        std::string error;
        EXPECT_FALSE(AuthorJob::Parse(text, error)) << "refused: " << text;
        EXPECT_FALSE(error.empty()) << "the refusal says why: " << text;
    }
}
