/*
 * Checks how SetCarColor paints a renderer from the paint dictionary. The fixture builds a world
 * with a single paint, "BLUE", and registers the component. The parameterised test takes the route
 * of a model's record: it parses the JSON, finds the registry entry by name, creates the component
 * on an inactive swatch, then activates it and steps a frame. The last test adds the component
 * directly with a key the dictionary lacks.
 */
#include "Vehicles/SetCarColor.h"

#include "AppManagement/AppManager.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

struct TilingCase {
    const char* label;
    const char* fields; // the record's fields, as a model carries them
    engine::Vec4 tiling;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TilingCase. Failures then show the label instead of raw bytes.
void PrintTo(const TilingCase& c, std::ostream* os) { *os << c.label; }

// A paint dictionary with one paint, and a swatch object whose mesh renderer
// sits on a child, made from a "SetCarColor" record.
class SetCarColorTable : public ::testing::TestWithParam<TilingCase> {
protected:
    SetCarColorTable()
    {
        // Captured so that the unknown-key test can search the log.
        d.world.GetLog().SetCapture(true);
        d.world.SetService<engine::DeviceLocale>(std::make_shared<engine::ScriptedDeviceLocale>());
        d.world.CreateObject("AppManager").AddComponent<AppManager>();
        auto& paints = d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        ColorsDictionnary::CarColorDefinition paint;
        paint.baseColor = { 0.2f, 0.4f, 0.6f, 1.0f };
        // Unequal values, and different from the forced (2, 2), so swapped axes or a wrong source
        // would show.
        paint.tilingFlakes = { 40.0f, 30.0f };
        paints.colors.Set("BLUE", paint);
        SetCarColor::Register(d.world);
    }

    engine::TestDriver d;
};

}

TEST_P(SetCarColorTable, PaintsTheFirstRendererWithTheForcedOrThePaintTiling)
{
    auto& swatch = d.world.CreateObject("Swatch");
    swatch.SetActive(false);
    auto shared = std::make_shared<engine::Material>("CarPaint");
    // The renderer is on a child, so the component has to search below its own object.
    swatch.CreateChild("Sphere").AddComponent<engine::MeshRenderer>().SetSharedMaterial(shared);
    auto fields = engine::ComponentData::Parse(GetParam().fields);
    ASSERT_TRUE(fields) << "the record parses";
    const auto* entry = engine::ComponentRegistry::Of(d.world).Find("SetCarColor");
    ASSERT_TRUE(entry) << "SetCarColor is registered for model extras";
    ASSERT_TRUE(entry->create(swatch, *fields)) << "the record makes the component";
    swatch.SetActive(true);
    d.Step();

    auto* renderer = swatch.GetComponentInChildren<engine::MeshRenderer>();
    // Asked before GetMaterial, so the answer cannot be a result of that call.
    ASSERT_TRUE(renderer->HasInstanceMaterials()) << GetParam().label << ": the renderer's own material is painted";
    auto material = renderer->GetMaterial();
    EXPECT_EQ(material->GetColor("_BaseColor").b, 0.6f) << GetParam().label << ": the paint's colour";
    EXPECT_EQ(material->GetVector("_Tiling_Flakes"), GetParam().tiling) << GetParam().label << ": flakes tiling";
    EXPECT_FALSE(shared->IsSet("_BaseColor")) << GetParam().label << ": the shared material stays unpainted";
}

// The pair (-1, -1) stands for no forced tiling and is compared with a tolerance: -1.000001 still
// counts as -1, so the paint's (40, 30) is used.
INSTANTIATE_TEST_SUITE_P(SetCarColor, SetCarColorTable,
    ::testing::Values(TilingCase { "forced (2, 2)", R"({"colorCode": "BLUE", "forceFlakesTiling": [2, 2]})", { 2.0f, 2.0f, 0.0f, 0.0f } },
        TilingCase { "not forced", R"({"colorCode": "BLUE"})", { 40.0f, 30.0f, 0.0f, 0.0f } },
        TilingCase { "(-1, -1) means not forced", R"({"colorCode": "BLUE", "forceFlakesTiling": [-1, -1.000001]})", { 40.0f, 30.0f, 0.0f, 0.0f } }));

// A plain TEST_F on the parameterised fixture runs once and must not call GetParam.
TEST_F(SetCarColorTable, UnknownPaintKeyLeavesTheMaterialAlone)
{
    auto& swatch = d.world.CreateObject("Swatch");
    auto shared = std::make_shared<engine::Material>("CarPaint");
    auto& renderer = swatch.AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterial(shared);
    // Differs from "BLUE" only in case. The code is set after the component was added, and the
    // expected log line contains it, so the lookup has to happen later than AddComponent.
    swatch.AddComponent<SetCarColor>().colorCode = "blue";
    d.Step();

    EXPECT_TRUE(d.world.GetLog().Contains("Color code not found in dictionnary : blue")) << "the missing key is logged; keys keep their case";
    EXPECT_FALSE(renderer.HasInstanceMaterials()) << "nothing was painted";
}
