/*
 * Checks the JSON text of record lists, in which an object's "Items" key holds the array. Record
 * and its nested Inner carry their own to_json and from_json, and those reading overloads go
 * through JsonHelper::Field. The cases compare exact text, send it there and back, wrap a bare
 * array, and feed in bad text, which must come back as an empty optional.
 */
#include "AppManagement/JsonHelper.h"

#include <gtest/gtest.h>

namespace {

struct Inner {
    float x = 0;
    float y = 0;
};
struct Record {
    std::string name;
    int typeID = 0;
    Inner size;
    bool soft = false;
};

void to_json(nlohmann::ordered_json& j, const Inner& v)
{
    j["x"] = v.x;
    j["y"] = v.y;
}
void from_json(const nlohmann::ordered_json& j, Inner& v)
{
    JsonHelper::Field(j, "x", v.x);
    JsonHelper::Field(j, "y", v.y);
}
void to_json(nlohmann::ordered_json& j, const Record& r)
{
    j["name"] = r.name;
    j["typeID"] = r.typeID;
    // Writes into the slot that j["size"] has just created, so the nested object takes its place
    // between typeID and soft.
    to_json(j["size"], r.size);
    j["soft"] = r.soft;
}
void from_json(const nlohmann::ordered_json& j, Record& r)
{
    JsonHelper::Field(j, "name", r.name);
    JsonHelper::Field(j, "typeID", r.typeID);
    // Without this test at() would throw for a record that has no size; with it the Inner defaults
    // stay.
    if (j.contains("size")) {
        from_json(j.at("size"), r.size);
    }
    JsonHelper::Field(j, "soft", r.soft);
}

}

TEST(JsonHelper, CompactFormKeepsDeclarationOrder)
{
    std::vector<Record> records { { "Suitcase", 3, { 0.5f, 0.25f }, true } };
    EXPECT_EQ(JsonHelper::ToJson(records), R"({"Items":[{"name":"Suitcase","typeID":3,"size":{"x":0.5,"y":0.25},"soft":true}]})");
    EXPECT_EQ(JsonHelper::ToJson(std::vector<Record> {}), R"({"Items":[]})");
}

TEST(JsonHelper, RoundTripsCompactAndPretty)
{
    // 0.1f and 0.2f have no exact binary form, hence the float comparison below; the quotes must
    // survive escaping and the accent its encoding.
    std::vector<Record> records { { "A", 1, { 1, 2 }, false }, { "B \"quoted\" é", 2, { 0.1f, 0.2f }, true } };
    for (bool pretty : { false, true }) {
        auto text = JsonHelper::ToJson(records, pretty);
        EXPECT_EQ(text.find('\n') != std::string::npos, pretty) << "pretty printing is indented, compact is not";
        auto back = JsonHelper::FromJson<Record>(text);
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(back->size(), 2u);
        EXPECT_EQ((*back)[1].name, "B \"quoted\" é");
        EXPECT_FLOAT_EQ((*back)[1].size.y, 0.2f);
        EXPECT_TRUE((*back)[1].soft);
    }
    auto empty = JsonHelper::FromJson<Record>(R"({"Items":[]})");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(JsonHelper, FixJsonWrapsABareArray)
{
    std::string bare = R"([{"name":"X","typeID":9}])";
    std::string fixed = JsonHelper::fixJson(bare);
    EXPECT_EQ(fixed, "{\"Items\":" + bare + "}");
    auto records = JsonHelper::FromJson<Record>(fixed);
    ASSERT_TRUE(records && records->size() == 1);
    EXPECT_EQ((*records)[0].typeID, 9);
    EXPECT_FALSE((*records)[0].soft) << "a missing field keeps its default";
}

TEST(JsonHelper, BadTextIsAFailureNotAnException)
{
    const std::string deep = R"({"Items":[{"typeID":)" + std::string(100000, '[') + std::string(100000, ']') + "}]}";
    // The third text is a bare array: FromJson refuses it, since wrapping is fixJson's separate
    // step. The fifth differs from a good one by letter case alone.
    for (const std::string bad : { "", "not json", "[1,2]", R"({"Items":3})", R"({"items":[]})", R"({"Items":[{"typeID":"three"}]})", R"({"Items":[5]})" }) {
        EXPECT_FALSE(JsonHelper::FromJson<Record>(bad).has_value()) << bad;
    }
    EXPECT_FALSE(JsonHelper::FromJson<Record>(deep).has_value()) << "a text nested 100000 deep is refused before parsing";
}
