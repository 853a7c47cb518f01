// The luggage catalogue's lookups over a small authored table.
#include "BootOrganizer/TrunkData.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

// The lookups compare only the template's name, so the spawner just makes an empty child.
TemplateObject Model(std::string name)
{
    return { std::move(name), [](engine::SceneObject& parent) -> engine::SceneObject& { return parent.CreateChild("instance"); } };
}

TrunkAccesory Accessory(std::string name, std::string modelName)
{
    TrunkAccesory a;
    a.name = std::move(name);
    a.templateObject = Model(std::move(modelName));
    return a;
}

// Three accessories, three types and one built-in object, set directly on the component. The tests
// depend on the order of the entries and on the count of three types.
struct Catalogue {
    engine::TestDriver d;
    TrunkData& data { d.world.CreateObject("TrunkData").AddComponent<TrunkData>() };

    Catalogue()
    {
        // The second entry's model carries the first entry's key in other
        // letters, and the third's key is the second's model name: the
        // model name must win on the entry that owns it.
        data.trunkAccessories.accesories = { Accessory("Suitcase", "suitcase_model"), Accessory("Bag", "BAG_MODEL"),
            Accessory("bag_model", "other") };
        // The third field names the accessory a type uses. Types 0 and 1 point at existing
        // entries, while type 2 points at "missing", which no accessory is called.
        data.trunkAccessoryTypes = { { "Case", "", "Suitcase", true, false }, { "Soft bag", "", "Bag", false, true },
            { "Ghost", "", "missing", true, true } };
        TrunkUserObject cabin;
        cabin.name = "Cabin case";
        cabin.isTemplate = true;
        data.defaultTrunkUserObjects = { cabin };
    }
};

}

// The lookup checks key and model name on one entry before it moves to the next, so the order of
// the table decides between two possible matches.
TEST(TrunkDataTest, AccessoryLookupIgnoresCaseAndTriesTheModelNameOnEachEntry)
{
    Catalogue c;
    struct Row {
        const char* query;
        const char* expectModel; // nullptr: no accessory
    } rows[] = {
        { "Suitcase", "suitcase_model" },
        { "SUITCASE", "suitcase_model" },
        { "Suitcase_Model", "suitcase_model" },
        // Matched by the second entry's model before the third entry's key.
        { "bag_model", "BAG_MODEL" },
        { "other", "other" },
        { "pram", nullptr },
        { "", nullptr },
    };
    for (const Row& row : rows) {
        // For "bag_model", entry 0 fails on both names, and entry 1 fails on its key "Bag" but
        // matches on its model BAG_MODEL. Entry 2, whose key is spelled exactly like the query, is
        // not reached.
        const TrunkAccesory* found = c.data.GetTrunkAccessory(row.query);
        if (!row.expectModel) {
            EXPECT_EQ(found, nullptr) << "'" << row.query << "' matches no accessory";
            continue;
        }
        // Stops the test on a miss, since the next line reads through the pointer.
        ASSERT_NE(found, nullptr) << "'" << row.query << "' finds an accessory";
        EXPECT_EQ(found->templateObject.name, row.expectModel) << "'" << row.query << "' finds the first entry it matches";
    }
}

// The whole name must match with letter case ignored, so "Cabin" alone finds nothing.
TEST(TrunkDataTest, BuiltInObjectFromDemoIgnoresCase)
{
    Catalogue c;
    const TrunkUserObject* found = c.data.GetTrunkUserObjectFromDemo("CABIN CASE");
    ASSERT_NE(found, nullptr) << "a demo's name finds the built-in object in other letters";
    EXPECT_EQ(found->name, "Cabin case") << "the built-in object itself is returned";
    EXPECT_EQ(c.data.GetTrunkUserObjectFromDemo("Cabin"), nullptr) << "a prefix is not a match";
}

TEST(TrunkDataTest, TypeByIdOutsideTheTableIsTheEmptyType)
{
    Catalogue c;
    // With three types the valid ids are 0 to 2: -1 lies just before the table, 3 just after it
    // and 1000 far beyond. GetType returns a reference, so even these ids need a real, empty type
    // to refer to.
    for (int id : { -1, 3, 1000 }) {
        const TrunkAccessoryType& type = c.data.GetType(id);
        EXPECT_TRUE(type.trunkAccessoryName.empty()) << "type " << id << " has no accessory";
        EXPECT_FALSE(type.icon.has_value()) << "type " << id << " has no icon";
        EXPECT_FALSE(type.canRotate || type.rigide) << "type " << id << " carries no packing flag";
        EXPECT_EQ(c.data.GetTemplateFromType(id), nullptr) << "type " << id << " has no model";
    }
    EXPECT_EQ(c.data.GetType(1).trunkAccessoryName, "Bag") << "an id inside the table reads its entry";
}

// The miss value is 3, the first id past the table. Passed back to the lookup by id, it yields the
// empty type, so a caller need not test for a miss first.
TEST(TrunkDataTest, TypeByAccessoryNameIsExactAndMissesWithTheCount)
{
    Catalogue c;
    // The explicit string_view picks the lookup by name; the same method name also takes an
    // integer id.
    EXPECT_EQ(c.data.GetType(std::string_view("Bag")), 1) << "the exact accessory name finds its type";
    EXPECT_EQ(c.data.GetType(std::string_view("bag")), 3) << "the name lookup is case-sensitive and misses with the count";
    EXPECT_EQ(c.data.GetType(std::string_view("x")), 3) << "a miss gives the number of types, not -1";
}

// Follows the chain from id to type, to accessory name, to accessory, to its template. Type 0
// leads through "Suitcase" to suitcase_model; type 2 breaks at "missing" and gives null.
TEST(TrunkDataTest, TemplateFromTypeFollowsTheTypesAccessory)
{
    Catalogue c;
    const TemplateObject* model = c.data.GetTemplateFromType(0);
    ASSERT_NE(model, nullptr) << "a type whose accessory exists has a model";
    EXPECT_EQ(model->name, "suitcase_model") << "the model is the accessory's";
    EXPECT_EQ(c.data.GetTemplateFromType(2), nullptr) << "a type whose accessory is unknown has no model";
}

TEST(TrunkDataTest, StampNeedsBitsAndEveryCellCount)
{
    TrunkAccesory fresh;
    EXPECT_FALSE(fresh.HasStamp()) << "a new accessory has no stamp";
    EXPECT_EQ(fresh.dimensions, engine::Vec3(-1.0f, -1.0f, -1.0f)) << "a new accessory's dimensions are unset";
    // The first row is a complete stamp, eight cells held in one byte. Each later row spoils just
    // one part of it, so a failure points at the check concerned.
    struct Row {
        int nx, ny, nz;
        size_t bytes;
        bool expect;
    } rows[] = {
        { 2, 2, 2, 1, true },
        { 0, 2, 2, 1, false },
        { 2, 0, 2, 1, false },
        { 2, 2, 0, 1, false },
        { 2, 2, -1, 1, false },
        { 2, 2, 2, 0, false },
    };
    for (const Row& row : rows) {
        TrunkAccesory a;
        a.stampNx = row.nx;
        a.stampNy = row.ny;
        a.stampNz = row.nz;
        // A count of zero leaves the bits empty, which is the case of valid cell counts without
        // data.
        a.stampBits.assign(row.bytes, 0xFF);
        EXPECT_EQ(a.HasStamp(), row.expect) << row.nx << "x" << row.ny << "x" << row.nz << " with " << row.bytes << " bytes";
    }
}
