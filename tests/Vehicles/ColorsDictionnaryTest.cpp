/*
 * Checks how a JSON paint document is merged into the paints already held, and how swatch
 * call-backs close the import. Each test seeds `paints->colors`, feeds text to `UpdateColors`,
 * then reads back the paints, the counter `colorsToImport`, the flag `colorsImported` and the
 * captured log. The loader only queues keys here, so a test moves the counter down by calling
 * `SpriteLoaded` itself, after `UpdateColors` has set it. The last test also calls the static
 * `ReadDocument`, which parses without touching any dictionary and gives the reason for a refusal.
 */
#include "Vehicles/ColorsDictionnary.h"

#include "AppManagement/AppManager.h"
#include "Vehicles/Content/SpriteManager.h"

#include "engine/platform/DeviceLocale.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

// A paint dictionary beside an image loader that has no download service, so
// the test plays the loader's call-backs itself.
struct PaintsFixture : ::testing::Test {
    engine::TestDriver d;
    SpriteManager* sprites { nullptr };
    ColorsDictionnary* paints { nullptr };

    // Log capture goes on before any component exists, so lines written while they are added can
    // be found as well. The world owns the components, so the two pointers are good only while `d`
    // lives.
    PaintsFixture()
    {
        d.world.GetLog().SetCapture(true);
        d.world.SetService<engine::DeviceLocale>(std::make_shared<engine::ScriptedDeviceLocale>());
        d.world.CreateObject("AppManager").AddComponent<AppManager>();
        sprites = &d.world.CreateObject("SpriteManager").AddComponent<SpriteManager>();
        paints = &d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
    }
};

// Dust is set to 0.5, away from the 0.14 a paint is constructed with, so a record replaced whole
// can be told from one patched field by field.
ColorsDictionnary::CarColorDefinition Paint(float metallic)
{
    ColorsDictionnary::CarColorDefinition p;
    p.metallic = metallic;
    p.dust = 0.5f;
    return p;
}

}

TEST_F(PaintsFixture, DocumentReplacesNamedPaintsWholeAddsNewOnesAndKeepsTheRest)
{
    paints->colors.Set("RED", Paint(0.7f));
    paints->colors.Set("BLUE", Paint(0.3f));
    // Keys and records pair by position: RED takes record 0, NEW takes 1 and then 2, and ORPHAN at
    // index 3 has no record left. The first record gives only a base colour, which is what shows
    // whether RED's 0.7 metallic leaks through.
    paints->UpdateColors(R"({"_keys": ["RED", "NEW", "NEW", "ORPHAN"],
        "_values": [{"baseColor": {"r": 1, "g": 0, "b": 0, "a": 1}}, {"metallic": 0.1}, {"metallic": 0.9, "unknown": 3}]})");

    ASSERT_NE(paints->colors.Find("RED"), nullptr) << "RED stays";
    EXPECT_EQ(paints->colors.Find("RED")->metallic, 0.0f) << "a replaced paint takes construction values, not the scene's";
    EXPECT_EQ(paints->colors.Find("RED")->dust, 0.14f) << "dust back to its construction value";
    EXPECT_EQ(paints->colors.Find("RED")->baseColor.r, 1.0f) << "the document's colour";
    EXPECT_EQ(paints->colors.Find("BLUE")->metallic, 0.3f) << "a paint the document does not name stays";
    ASSERT_NE(paints->colors.Find("NEW"), nullptr) << "a new key is added";
    EXPECT_EQ(paints->colors.Find("NEW")->metallic, 0.9f) << "a key given twice keeps the later record";
    EXPECT_EQ(paints->colors.Find("ORPHAN"), nullptr) << "a key without a record gets none";
    EXPECT_EQ(paints->colors.Find("red"), nullptr) << "keys compare with letter case";
    EXPECT_TRUE(d.world.GetLog().Contains("[ColorDictionnary] Update color : RED")) << "update log line";
    EXPECT_TRUE(d.world.GetLog().Contains("[ColorDictionnary] Add color : NEW")) << "add log line";
    // The count follows the merged dictionary (RED, BLUE, NEW), not the four entries of `_keys`.
    EXPECT_EQ(paints->colorsToImport, 3) << "one swatch per paint is awaited";
    EXPECT_EQ(sprites->filesToLoad.size(), 3u) << "every paint key is queued with the image loader";
}

TEST_F(PaintsFixture, ImportedOnlyOnceEverySwatchCalledBack)
{
    for (const char* key : { "A", "B", "C" }) {
        paints->colors.Set(key, Paint(0.0f));
    }
    // The counter starts from the paints held, 3 here. A brings it to 2 and B to 1, and the stray
    // id leaves it there.
    paints->UpdateColors("");
    paints->SpriteLoaded("A");
    paints->SpriteLoaded("B");
    paints->SpriteLoaded("NOT_A_PAINT");
    EXPECT_FALSE(paints->colorsImported) << "two of three swatches, and a stray call-back, are not enough";
    EXPECT_EQ(paints->colorsToImport, 1) << "a call-back for an unknown id leaves the counter";
    // No image was ever fetched for A, yet its call-back still counted down: a failed swatch is
    // logged and must not hold up the import.
    EXPECT_TRUE(d.world.GetLog().Contains("[ColorDictionnary] Corrupt Sprite for A")) << "a swatch that never arrived is reported";
    paints->SpriteLoaded("C");
    EXPECT_TRUE(paints->colorsImported) << "the third call-back completes the import";
}

TEST_F(PaintsFixture, UnreadableDocumentChangesNothingAndStartUpGoesOn)
{
    // The three texts fail at different depths: the parse, the type of `_keys`, and a field inside
    // a record whose key is good.
    const std::vector<std::string> documents = { "#not-json#", R"({"_keys": "x"})", R"({"_keys": ["A"], "_values": [{"metallic": "high"}]})" };
    for (const auto& doc : documents) {
        SCOPED_TRACE(doc);
        // The fixture is shared by all passes, so both are reset; a flag left true by the previous
        // text would satisfy the check below on its own.
        paints->colors.Clear();
        paints->colorsImported = false;
        paints->UpdateColors(doc);
        EXPECT_TRUE(paints->colors.Empty()) << "nothing is merged";
        EXPECT_TRUE(paints->colorsImported) << "with no paint to wait for, the import is complete";
    }
    EXPECT_TRUE(d.world.GetLog().Contains("[ColorDictionnary] Can't read colors document : ")) << "the reason is logged";
}

// What the downloader checks a fetched paint document with: any of these
// replacing the stored copy would leave the next offline start without paints.
TEST_F(PaintsFixture, DocumentsOfTheWrongShapeAreRefusedWholeAndKeepThePaints)
{
    // Code that recurses once per bracket could run out of stack on this, so the refusal has to
    // come from a depth limit.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string document;
        const char* reason;
    };
    // Each reason is a fragment looked for inside the error. The OK/RED entry puts a good record
    // before a bad one, so a merge done record by record would leave OK behind. 1e39 and -1e300
    // are valid doubles but lie beyond a float's range of about 3.4e38.
    const Case cases[] = {
        { R"({"_keys": ["RED"], "_values": [)" + deep + "]}", "nested more than" },
        { R"({"_keys": ["RED"], "_values": ["red"]})", "paint RED: a paint record is not an object" },
        { R"({"_keys": ["RED"], "_values": [[1, 2]]})", "paint RED: a paint record is not an object" },
        { R"({"_keys": ["RED"], "_values": [null]})", "paint RED: a paint record is not an object" },
        { R"({"_keys": ["RED"], "_values": [7]})", "paint RED: a paint record is not an object" },
        { R"({"_keys": ["OK", "RED"], "_values": [{}, {"baseColor": "red"}]})", "paint RED: a paint field has the wrong type" },
        { R"({"_keys": ["RED"], "_values": [{"metallic": 1e39}]})", "paint RED: a paint field has the wrong type" },
        { R"({"_keys": ["RED"], "_values": [{"baseColor": {"r": -1e300}}]})", "paint RED: a paint field has the wrong type" },
        { "[]", "not a JSON object" },
        { "null", "not a JSON object" },
        { R"({"_keys": {"RED": 1}})", "\"_keys\" is missing or not an array" },
    };
    for (const auto& c : cases) {
        // Shortened because the nested document alone has over 200,000 characters.
        const std::string shown = c.document.substr(0, 80);
        paints->colors.Clear();
        paints->colors.Set("RED", Paint(0.7f));
        std::string error;
        EXPECT_FALSE(ColorsDictionnary::ReadDocument(c.document, error).has_value()) << "refused: " << shown;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "the reason for " << shown << " is given, got: " << error;
        paints->UpdateColors(c.document);
        ASSERT_NE(paints->colors.Find("RED"), nullptr) << "the scene's paint stays after " << shown;
        EXPECT_EQ(paints->colors.Find("RED")->metallic, 0.7f) << "the scene's paint is unchanged after " << shown;
        EXPECT_EQ(paints->colors.Count(), 1u) << "nothing is merged from " << shown;
    }
    std::string error;
    // A counter-check: a reader that refused everything would pass the loop above. 0.25 is exact
    // in binary, so plain equality holds.
    const auto read = ColorsDictionnary::ReadDocument(R"({"_keys": ["RED"], "_values": [{"metallic": 0.25}]})", error);
    ASSERT_TRUE(read.has_value()) << "a good document reads: " << error;
    EXPECT_EQ(read->front().second.metallic, 0.25f) << "its record is read";
}
