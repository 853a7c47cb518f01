/*
 * Checks the car component on hand-built cars and on imported ones. The hand-built cars cover
 * painting, the catalogue's default paint, seats, lamps and driving; the generated sample models
 * show that an imported car finds its parts, paints its own material copies and opens when tapped.
 * They share a world that holds the application state, the translations and the paint dictionary.
 * SetColor looks a key up in that dictionary, writes the record's values to the body materials and
 * passes the record's name through the translations to the car's colour names.
 */
#include "Vehicles/CarAnimated.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/DoorCollider.h"
#include "AppManagement/TranslationManager.h"
#include "Interaction/ClickableAction.h"
#include "UI/ClickableItem.h"
#include "Vehicles/CarUSPManager.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/anim/Animator.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestDriver.h"

#include "engine/testing/SampleModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using engine::Color;
using engine::Material;
using engine::Vec3;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> SampleModels() { return engine::testing::SampleModels(VORDI_BINARY_DIR); }

// The fields not set here keep the record's defaults, which is enough for tests that compare the
// base colour alone.
ColorsDictionnary::CarColorDefinition Paint(std::string name, Color base)
{
    ColorsDictionnary::CarColorDefinition p;
    p.name = std::move(name);
    p.baseColor = base;
    return p;
}

// Exact comparison is right here because a paint is copied from record to material without
// arithmetic; a tolerance could hide a wrong value.
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

const Color Red { 0.8f, 0.05f, 0.05f, 1.0f };
const Color White { 0.95f, 0.95f, 0.9f, 1.0f };
// The colour the materials hold before a paint. It differs from Red and White, so finding it later
// means that nothing was written.
const Color Unpainted { 0.5f, 0.5f, 0.5f, 1.0f };

// A world with the application state, a one-row translation table, a
// paint dictionary holding RED and WHITE, and the car component type
// registered for model extras.
struct CarFixture : ::testing::Test {
    // Must stay the first member: fixtures built on this one create their objects from its world.
    engine::TestDriver d;
    AppManager* app { nullptr };
    ColorsDictionnary* paints { nullptr };

    CarFixture()
    {
        // Logged searches the captured lines, so without the capture the checks for log messages
        // would have nothing to read.
        d.world.GetLog().SetCapture(true);
        // Put in place before the managers are created, so that a scripted locale answers in this
        // world and not the one of the machine running the tests.
        d.world.SetService<engine::DeviceLocale>(std::make_shared<engine::ScriptedDeviceLocale>());
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        auto& translations = d.world.CreateObject("Translations").AddComponent<TranslationManager>();
        StringsArray row;
        // "[COLOR_RED]" gets the one row of the table. "[COLOR_WHITE]" has none, so the two-tone
        // case expects that name to come back untranslated.
        row.strings[TranslationManager::French] = "Rouge";
        translations.GetStorage().stringsTranslations.Set("[COLOR_RED]", row);
        paints = &d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        // Two different strings are in play: "RED" is the key that SetColor looks up, and
        // "[COLOR_RED]" is the record's name, which is the key into the translations.
        paints->colors.Set("RED", Paint("[COLOR_RED]", Red));
        paints->colors.Set("WHITE", Paint("[COLOR_WHITE]", White));
        // The importer makes components from the type names in a model's extras, so the type has
        // to be registered before a sample car is instantiated.
        CarAnimated::Register(d.world);
    }

    bool Logged(const std::string& fragment) { return d.world.GetLog().Contains(fragment); }
};

// A hand-built car: one primary and one secondary body material.
struct SmallCarFixture : CarFixture {
    CarAnimated* car { nullptr };
    // Two separate objects under the same material name, so a paint that reaches the wrong list
    // can be seen on the other one.
    std::shared_ptr<Material> primary { std::make_shared<Material>("CarPaint") };
    std::shared_ptr<Material> secondary { std::make_shared<Material>("CarPaint") };

    SmallCarFixture()
    {
        car = &d.world.CreateObject("Car").AddComponent<CarAnimated>();
        for (auto& m : { primary, secondary }) {
            m->SetColor("_BaseColor", Unpainted);
        }
        // The empty slot is deliberate: each SetColor on this car has to pass over a null material
        // without failing.
        car->carBodyMaterials = { primary, nullptr };
        car->carBodyMaterialsSecondary = { secondary };
        // Runs the car's first frame with the material lists already filled in.
        d.Step();
    }
};

}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

TEST_F(SmallCarFixture, PaintWritesEveryPropertyOfTheRecord)
{
    ColorsDictionnary::CarColorDefinition p;
    p.name = "[COLOR_FULL]";
    p.baseColor = { 0.1f, 0.2f, 0.3f, 1.0f };
    p.colorFresnel = { 0.4f, 0.5f, 0.6f, 1.0f };
    p.colorFresnel2 = { 0.7f, 0.8f, 0.9f, 1.0f };
    p.fresnelPower = 2.5f;
    p.fresnelPower2 = 5.0f;
    // metallic and fresnelMetallic hold different values, 0.6 and 0.25, so the check on
    // "_Fresnel_Metallic" can tell which of the two was written.
    p.metallic = 0.6f;
    p.fresnelMetallic = 0.25f;
    p.glossiness = 0.85f;
    p.clearCoat = 0.7f;
    p.dust = 0.05f;
    p.tilingFlakes = { 40.0f, 30.0f };
    p.colorFlakes = { 0.9f, 0.1f, 0.2f, 1.0f };
    p.fresnelFlakes = 0.6f;
    p.flakesBumpStrenght = 0.3f;
    paints->colors.Set("FULL", p);

    // Works on one material handed in by the caller and does not touch the car's lists, which is
    // why `secondary` keeps its colour below.
    car->UpdateMatToColor(primary, "FULL");

    EXPECT_TRUE(Same(primary->GetMainColor(), p.baseColor)) << "main colour is the base colour";
    EXPECT_TRUE(Same(primary->GetColor("_BaseColor"), p.baseColor)) << "_BaseColor";
    EXPECT_TRUE(Same(primary->GetColor("_FresnelColor"), p.colorFresnel)) << "_FresnelColor";
    EXPECT_TRUE(Same(primary->GetColor("_FresnelColor2"), p.colorFresnel2)) << "_FresnelColor2";
    EXPECT_EQ(primary->GetFloat("_Fresnel_Power"), 2.5f) << "_Fresnel_Power";
    EXPECT_EQ(primary->GetFloat("_Fresnel_Power2"), 5.0f) << "_Fresnel_Power2";
    EXPECT_EQ(primary->GetFloat("_Metallic"), 0.6f) << "_Metallic";
    EXPECT_EQ(primary->GetFloat("_Fresnel_Metallic"), 0.6f) << "_Fresnel_Metallic takes metallic, not fresnelMetallic";
    EXPECT_EQ(primary->GetFloat("_Glossiness"), 0.85f) << "_Glossiness";
    EXPECT_EQ(primary->GetFloat("_Smoothness"), 0.85f) << "_Smoothness is the glossiness";
    EXPECT_EQ(primary->GetFloat("_Coat_Value"), 0.7f) << "_Coat_Value is the clear coat";
    EXPECT_EQ(primary->GetFloat("_Dust"), 0.05f) << "_Dust";
    EXPECT_EQ(primary->GetVector("_Tiling_Flakes"), engine::Vec4(40.0f, 30.0f, 0.0f, 0.0f)) << "_Tiling_Flakes is (x, y, 0, 0)";
    EXPECT_EQ(primary->GetFloat("_Fresnel_Flakes"), 0.6f) << "_Fresnel_Flakes";
    EXPECT_TRUE(Same(primary->GetColor("_FlakesColor"), p.colorFlakes)) << "_FlakesColor";
    EXPECT_EQ(primary->GetFloat("_FlakesBumpStrength"), 0.3f) << "_FlakesBumpStrength";
    EXPECT_TRUE(Same(secondary->GetColor("_BaseColor"), Unpainted)) << "only the given material is written";
}

// One call of SetColor and the whole state expected after it: both materials, both names and the
// log.
struct SetColorCase {
    const char* label;
    std::string primaryKey;
    std::string secondaryKey;
    Color primaryAfter;
    Color secondaryAfter;
    std::string namePrincipal;
    std::string nameSecondary;
    std::string errorNaming; // empty: no error line
};

// gtest finds this function through the type of its argument and prints the label for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const SetColorCase& c, std::ostream* os) { *os << c.label; }

// gtest builds a new fixture for each case, so each one starts with unpainted materials and an
// empty log.
class SetColorTable : public SmallCarFixture, public ::testing::WithParamInterface<SetColorCase> { };

TEST_P(SetColorTable, PaintsBothListsOrChangesNothing)
{
    const auto& c = GetParam();
    // A marker that tells "left alone" from "cleared": the one-colour paint must turn the
    // secondary name into an empty string, while a refused paint must leave "before" in both.
    car->carColorNamePrincipal = "before";
    car->carColorNameSecondary = "before";

    car->SetColor(c.primaryKey, c.secondaryKey);

    EXPECT_TRUE(Same(primary->GetColor("_BaseColor"), c.primaryAfter)) << c.label << ": primary material";
    EXPECT_TRUE(Same(secondary->GetColor("_BaseColor"), c.secondaryAfter)) << c.label << ": secondary material";
    EXPECT_EQ(car->carColorNamePrincipal, c.namePrincipal) << c.label << ": translated primary name";
    EXPECT_EQ(car->carColorNameSecondary, c.nameSecondary) << c.label << ": translated secondary name";
    if (c.errorNaming.empty()) {
        EXPECT_FALSE(Logged("Color code not found in dictionnary")) << c.label << ": no error line";
    } else {
        EXPECT_TRUE(Logged("Color code not found in dictionnary : " + c.errorNaming)) << c.label << ": the error names the missing key";
    }
}

// In the "unknown secondary" row RED exists, yet the primary material stays unpainted: both keys
// have to be found before anything is written, or the car would end up half painted. An empty
// secondary key is no error and means that the primary paint covers both lists. An empty primary
// key ends the call without a log line, even when the secondary key is known.
INSTANTIATE_TEST_SUITE_P(Car, SetColorTable,
    ::testing::Values(
        SetColorCase { "one-colour paint", "RED", "", Red, Red, "Rouge", "", "" },
        SetColorCase { "two-tone paint", "RED", "WHITE", Red, White, "Rouge", "[COLOR_WHITE]", "" },
        SetColorCase { "unknown secondary", "RED", "BLACK", Unpainted, Unpainted, "before", "before", "BLACK" },
        SetColorCase { "unknown primary", "BLACK", "WHITE", Unpainted, Unpainted, "before", "before", "BLACK" },
        SetColorCase { "keys keep their letter case", "red", "", Unpainted, Unpainted, "before", "before", "red" },
        SetColorCase { "empty primary does nothing", "", "WHITE", Unpainted, Unpainted, "before", "before", "" }));

TEST_F(CarFixture, PaintDictionaryFoundOnTheFirstPaintWhenMissingAtStart)
{
    // From here on `paints` points to a destroyed component and must not be used; the test adds a
    // dictionary of its own further down.
    d.world.Destroy(paints->Owner());
    d.Step();
    auto material = std::make_shared<Material>("CarPaint");
    auto& car = d.world.CreateObject("Car").AddComponent<CarAnimated>();
    car.carBodyMaterials = { material };
    // Lets the new car start while the world has no dictionary, so a lookup made at that moment
    // finds nothing.
    d.Step();
    car.SetColor("RED", "");
    EXPECT_TRUE(Logged("[Car] No paint dictionary")) << "painting without a dictionary is an error";

    auto& late = d.world.CreateObject("LatePaints").AddComponent<ColorsDictionnary>();
    late.colors.Set("RED", Paint("[COLOR_RED]", Red));
    // A failed lookup must not be remembered as final: the same car looks again on this call and
    // finds the dictionary that was added in between.
    car.SetColor("RED", "");
    EXPECT_TRUE(Same(material->GetColor("_BaseColor"), Red)) << "a dictionary that arrives later is found by the next paint";
}

// ---------------------------------------------------------------------------
// Catalogue default paint
// ---------------------------------------------------------------------------

struct DefaultColorCase {
    // The catalogue entries in their stored order, each either "primary" or "primary/secondary".
    std::vector<std::string> colors;
    std::string primary;
    std::string secondary;
};

// Puts brackets around each entry so that empty ones stay visible: { "A", "", "" } prints as
// [A][][]. An empty list prints nothing.
void PrintTo(const DefaultColorCase& c, std::ostream* os)
{
    for (const auto& entry : c.colors) {
        *os << "[" << entry << "]";
    }
}

class DefaultColorTable : public SmallCarFixture, public ::testing::WithParamInterface<DefaultColorCase> { };

TEST_P(DefaultColorTable, LastEntriesOfTheCatalogueWin)
{
    CarBundleDescription entry;
    entry.carId = "Vordi_Test";
    entry.colors = GetParam().colors;
    // The countries go in first, because the id asked for in the next statement is looked up among
    // them.
    app->SetCountries({ CountryDescription { "FRANCE", { entry } } });
    app->currentCountry = app->GetCountryId("FRANCE");
    // Has to equal the catalogue entry's carId, which is how the car finds its own colours.
    car->carId = "Vordi_Test";

    EXPECT_EQ(car->GetDefaultColor(), GetParam().primary) << "primary: before the '/' of the last non-empty entry";
    EXPECT_EQ(car->GetDefaultSecondaryColor(), GetParam().secondary) << "secondary: after the '/' of the last entry that has one";
}

// The two halves are searched separately and may come from different entries. In { "A/B", "C" }
// the last non-empty entry gives primary "C", but it has no '/', so the secondary is "B" from the
// entry before. In { "A", "", "" } the empty entries at the end are passed over. An empty list
// gives two empty keys.
INSTANTIATE_TEST_SUITE_P(Car, DefaultColorTable,
    ::testing::Values(DefaultColorCase { { "A/B", "C" }, "C", "B" },
        DefaultColorCase { { "A", "", "" }, "A", "" },
        DefaultColorCase { { "RED/WHITE" }, "RED", "WHITE" },
        DefaultColorCase { {}, "", "" }));

TEST_F(SmallCarFixture, SetDefaultColorPaintsTheCatalogueTwoTone)
{
    CarBundleDescription entry;
    entry.carId = "Vordi_Test";
    // The order matters: if the first entry won, the primary list would turn white.
    entry.colors = { "WHITE", "RED/WHITE" };
    app->SetCountries({ CountryDescription { "FRANCE", { entry } } });
    app->currentCountry = app->GetCountryId("FRANCE");
    car->carId = "Vordi_Test";

    car->SetDefaultColor();

    EXPECT_TRUE(Same(primary->GetColor("_BaseColor"), Red)) << "the primary list takes RED";
    EXPECT_TRUE(Same(secondary->GetColor("_BaseColor"), White)) << "the secondary list takes WHITE";
}

// ---------------------------------------------------------------------------
// Seats
// ---------------------------------------------------------------------------

TEST_F(SmallCarFixture, SeatsFallBackToTheDriverViewThenToTheRoot)
{
    auto& root = car->Owner().GetTransform();
    // Moved and turned away from the origin, so a pose left at zero or taken in local space cannot
    // pass for the right one.
    root.SetPosition({ 10.0f, 0.0f, 5.0f });
    root.SetEulerAngles({ 0.0f, 90.0f, 0.0f });
    EXPECT_EQ(car->SeatCount(), 0) << "no seat poses and no driver view: no seat";
    // Asking for seat 0 when there are none is allowed and must still give a usable pose.
    auto pose = car->GetSeatWorldPose(0);
    EXPECT_LT(glm::distance(pose.position, root.Position()), 1e-5f) << "without seats the pose is the root's";

    auto& driver = car->Owner().CreateChild("Driver");
    driver.GetTransform().SetLocalPosition({ -0.4f, 1.1f, 0.2f });
    car->driverView = &driver;
    EXPECT_EQ(car->SeatCount(), 1) << "a driver view alone is one seat";
    // Index 5 is far past the single seat and is brought back to it instead of failing.
    pose = car->GetSeatWorldPose(5);
    EXPECT_LT(glm::distance(pose.position, driver.GetTransform().Position()), 1e-5f) << "that seat is the driver view's pose";
    EXPECT_LT(engine::Math::Angle(pose.rotation, driver.GetTransform().Rotation()), 0.01f) << "with the driver view's rotation";
}

TEST_F(SmallCarFixture, SeatPosesAreInTheRootSpaceAndIndexesAreClamped)
{
    auto& root = car->Owner().GetTransform();
    root.SetPosition({ 10.0f, 0.0f, 5.0f });
    root.SetEulerAngles({ 0.0f, 90.0f, 0.0f });
    car->seatPoses = { { "Front", { 0.0f, 1.0f, 1.0f }, { 0.0f, 0.0f, 0.0f } }, { "Rear", { 0.0f, 1.0f, -1.0f }, { 10.0f, 0.0f, 0.0f } } };

    EXPECT_EQ(car->SeatCount(), 2) << "one seat per pose";
    // The root's 90 degree turn takes the local point (0, 1, 1) to (1, 1, 0), and adding the
    // root's (10, 0, 5) gives (11, 1, 5). The rear seat's (0, 1, -1) becomes (-1, 1, 0) and so (9,
    // 1, 5).
    auto front = car->GetSeatWorldPose(-3);
    EXPECT_LT(glm::distance(front.position, Vec3(11.0f, 1.0f, 5.0f)), 1e-4f) << "index -3 gives seat 0, turned with the root (+z becomes +x)";
    auto rear = car->GetSeatWorldPose(99);
    EXPECT_LT(glm::distance(rear.position, Vec3(9.0f, 1.0f, 5.0f)), 1e-4f) << "index 99 gives the last seat";
    // The order of the product matters, since rotations do not commute: the seat's 10 degrees of
    // pitch turn about the axis of the car and not that of the world.
    EXPECT_LT(engine::Math::Angle(rear.rotation, root.Rotation() * engine::Math::Euler(10.0f, 0.0f, 0.0f)), 0.01f)
        << "rotation: the root's world rotation times the seat's angles";
}

// ---------------------------------------------------------------------------
// Lamps and driving
// ---------------------------------------------------------------------------

TEST_F(SmallCarFixture, NightSwitchesTheHeadlampLightsAndTheBrakeLight)
{
    auto& lamps = car->Owner().CreateChild("Headlamps");
    auto& beams = car->Owner().CreateChild("HeadlampsLight");
    auto& brake = car->Owner().CreateChild("BrakeLight");
    auto& light = brake.AddComponent<engine::Light>();
    light.intensity = 0.7f;
    // Lamps and beams start in the wrong state, the meshes off and the lights on, so the first
    // daytime check proves that the car sets them itself.
    lamps.SetActive(false);
    car->headlamps = &lamps;
    car->headlampsLight = &beams;
    car->brakeLight = &light;

    // The lamp states are read after a step, here and after each SetNight, so the test does not
    // require the switch to act within the call.
    d.Step();
    EXPECT_TRUE(lamps.ActiveSelf()) << "headlamp meshes are always on";
    EXPECT_FALSE(beams.ActiveSelf()) << "headlamp lights are off by day";
    EXPECT_FALSE(brake.ActiveSelf()) << "brake light off by day";

    car->SetNight(true);
    d.Step();
    EXPECT_TRUE(beams.ActiveSelf()) << "headlamp lights on at night";
    EXPECT_TRUE(brake.ActiveSelf()) << "brake light on at night";
    EXPECT_EQ(light.intensity, 0.7f) << "without a driving input the brake intensity keeps its value";

    car->SetNight(false);
    d.Step();
    EXPECT_FALSE(beams.ActiveSelf()) << "headlamp lights off again by day";
}

TEST_F(CarFixture, DrivingHidesShadowAndInteriorAndMakesTheGlassOpaque)
{
    auto& root = d.world.CreateObject("Car");
    // The component is created when its object becomes active. Keeping the root inactive until the
    // parts are assigned lets the creation code see them; otherwise it would run with empty
    // references.
    root.SetActive(false);
    auto& shadow = root.CreateChild("Shadow");
    auto& interior = root.CreateChild("Interior");
    auto& sound = root.CreateChild("EngineSound");
    auto& stop = root.CreateChild("StopLight");
    auto glass = std::make_shared<Material>("Glass");
    // A value other than 0, so the later check shows that the car wrote the blend mode and did not
    // just find it.
    glass->SetFloat("_Blend", 2.0f);
    auto& car = root.AddComponent<CarAnimated>();
    car.shadow = &shadow;
    // The null entry checks that switching the interior passes over a missing mesh.
    car.interiorMeshes = { &interior, nullptr };
    car.engineSound = &sound;
    car.stopLights = { &stop };
    car.glassMaterial = glass;
    root.SetActive(true);
    // Read before any step: the sound and the glass are set during creation itself, while the stop
    // lamps are checked one frame later.
    EXPECT_FALSE(sound.ActiveSelf()) << "creation leaves driving: engine sound off";
    EXPECT_EQ(glass->GetFloat("_Surface"), 1.0f) << "creation leaves driving: glass transparent";
    EXPECT_EQ(glass->GetFloat("_Blend"), 0.0f) << "glass blends by alpha";
    d.Step();
    EXPECT_FALSE(stop.ActiveSelf()) << "stop lamps go off when the car is first enabled";

    car.ActivateDriving(true);
    EXPECT_TRUE(car.isDriving) << "driving is recorded";
    EXPECT_FALSE(shadow.ActiveSelf()) << "no contact shadow while driving";
    EXPECT_FALSE(interior.ActiveSelf()) << "interior hidden while driving";
    EXPECT_TRUE(sound.ActiveSelf()) << "engine sound on while driving";
    EXPECT_EQ(glass->GetFloat("_Surface"), 0.0f) << "glass opaque while driving";
    EXPECT_TRUE(Logged("Activate Driving = True")) << "the switch is logged";

    car.ActivateDriving(false);
    EXPECT_FALSE(car.isDriving) << "driving is left";
    EXPECT_TRUE(shadow.ActiveSelf() && interior.ActiveSelf()) << "shadow and interior back";
    EXPECT_FALSE(sound.ActiveSelf()) << "engine sound off";
    EXPECT_EQ(glass->GetFloat("_Surface"), 1.0f) << "glass transparent again";

    // Driving again makes the glass opaque, so that the reset on destruction has something to
    // undo.
    car.ActivateDriving(true);
    // The material is shared and outlives the car, so anything else that uses it would stay opaque
    // without the reset. `car` and the part references are invalid after this.
    d.world.Destroy(root);
    d.Step();
    EXPECT_EQ(glass->GetFloat("_Surface"), 1.0f) << "destroying the car resets the glass";
}

TEST_F(SmallCarFixture, ModelWithoutPartsSwitchesAndPaintsWithoutFault)
{
    // No body materials, animator, lamps or seats are assigned, so each call below meets null
    // references or empty lists and has to do its remaining work regardless.
    auto& bare = d.world.CreateObject("Bare").AddComponent<CarAnimated>();
    d.Step();
    bare.ActivateDriving(true);
    bare.SetNight(true);
    bare.LaunchAnimation("OpenFLDoor");
    bare.SetColor("RED", "WHITE");
    d.Step();
    EXPECT_TRUE(bare.isDriving) << "a car without parts still records driving";
    EXPECT_EQ(bare.carColorNamePrincipal, "Rouge") << "a car without materials still takes the paint names";
    EXPECT_EQ(bare.SeatCount(), 0) << "no seats";
}

// ---------------------------------------------------------------------------
// The sample cars
// ---------------------------------------------------------------------------

class SampleCars : public CarFixture {
protected:
    // A skip in SetUp also keeps the test body from running, so the tests may use models.front()
    // without checking for an empty list.
    void SetUp() override
    {
        models = SampleModels();
        if (models.empty()) {
            GTEST_SKIP() << "no generated sample models (build the vordi-sample-cars target first)";
        }
    }

    // Gives null when the import put no CarAnimated on the model's root, so callers assert on the
    // result before they use it. Each call makes a new instance under `content`.
    CarAnimated* Instantiate(const std::shared_ptr<engine::ModelAsset>& model)
    {
        auto& root = model->Instantiate(&content);
        return root.GetComponent<CarAnimated>();
    }

    // Created from the base fixture's world, which is complete by the time this member is built.
    engine::SceneObject& content { d.world.CreateObject("Content") };
    std::vector<fs::path> models;
};

TEST_F(SampleCars, EveryCarGetsItsPartsFromTheModel)
{
    for (const auto& file : models) {
        // The model files are named after their cars, so the stem serves as the expected carId.
        const std::string id = file.stem().string();
        auto model = engine::GltfImporter::ImportGlbFile(file);
        ASSERT_TRUE(model) << id << " imports";
        auto* car = Instantiate(model);
        ASSERT_TRUE(car) << id << ": the root's record made a CarAnimated";
        d.Step();

        EXPECT_EQ(car->carId, id) << "the car id is the model's";
        EXPECT_FALSE(car->carName.empty()) << id << ": a display name";
        EXPECT_FALSE(car->defaultColor.empty()) << id << ": a default paint key";
        ASSERT_EQ(car->carBodyMaterials.size(), 1u) << id << ": one primary body material";
        EXPECT_EQ(car->carBodyMaterials[0]->name, "Paint_Primary") << id;
        ASSERT_EQ(car->carBodyMaterialsSecondary.size(), 1u) << id << ": one secondary body material";
        EXPECT_EQ(car->carBodyMaterialsSecondary[0]->name, "Paint_Secondary") << id;
        ASSERT_TRUE(car->glassMaterial) << id << ": glass material";
        EXPECT_EQ(car->glassMaterial->ShaderName(), "Glass") << id;
        // Painting writes into the material itself. With the model's own material here, one paint
        // would recolour the asset and other cars made from it.
        EXPECT_NE(car->carBodyMaterials[0], model->FindMaterial("Paint_Primary")) << id << ": the car paints its own copy, not the model's";

        EXPECT_EQ(car->SeatCount(), 4) << id << ": four seats";
        EXPECT_EQ(car->seatPoses[0].name, "SeatPose_Driver") << id << ": the driver's seat first";
        // The seat's stored pose is turned into world space and compared with the node it came
        // from, which shows that import and conversion agree on the axes.
        const auto driverSeat = car->GetSeatWorldPose(0);
        auto* eye = car->Owner().Find("Interior/Seat_Driver/SeatPose_Driver");
        ASSERT_TRUE(eye) << id;
        EXPECT_LT(glm::distance(driverSeat.position, eye->GetTransform().Position()), 1e-4f) << id << ": seat 0 is the driver's eye";
        EXPECT_LT(engine::Math::Angle(driverSeat.rotation, eye->GetTransform().Rotation()), 0.05f) << id << ": looking the eye's way";

        EXPECT_TRUE(car->driverView && car->trunkView && car->chaseCamPos) << id << ": viewpoints";
        EXPECT_TRUE(car->carBody && car->shadow) << id << ": body and shadow";
        ASSERT_TRUE(car->bodyAnimator) << id << ": the body animator on the root";
        EXPECT_EQ(&car->bodyAnimator->Owner(), &car->Owner()) << id;
        EXPECT_TRUE(car->headlamps && car->headlampsLight && car->rearLights && car->brakeLight) << id << ": lamps";
        EXPECT_FALSE(car->interiorMeshes.empty()) << id << ": interior meshes";
        ASSERT_FALSE(car->stopLights.empty()) << id << ": stop lamps";
        EXPECT_FALSE(car->stopLights[0]->ActiveSelf()) << id << ": stop lamps off once enabled";
        EXPECT_FALSE(car->headlampsLight->ActiveSelf()) << id << ": headlamp lights off by day";
        EXPECT_TRUE(car->shadow->ActiveSelf()) << id << ": not driving: shadow shown";
        EXPECT_FALSE(car->materials.Empty()) << id << ": material usage listed";
        EXPECT_FALSE(car->defaultTextures.Empty()) << id << ": default textures listed";
    }
    // A part that cannot be resolved is reported in the log during import, so the lines are
    // searched once after the cars have been built. This also finds missing parts that the loop
    // above has no check for.
    for (const auto& line : d.world.GetLog().CapturedLines()) {
        const bool partMissing = line.find("has no") != std::string::npos || line.find("no renderer") != std::string::npos || line.find("missing node") != std::string::npos;
        EXPECT_FALSE(partMissing) << "every part the cars name resolves: " << line;
        EXPECT_EQ(line.find("unknown component type CarAnimated"), std::string::npos) << "the car type is registered: " << line;
    }
}

TEST_F(SampleCars, PaintingOneCarLeavesTheModelAndOtherInstancesAlone)
{
    auto model = engine::GltfImporter::ImportGlbFile(models.front());
    ASSERT_TRUE(model);
    // Read before any paint, as the reference for both the second instance and the model.
    const Color modelColour = model->FindMaterial("Paint_Primary")->GetColor("_BaseColor");
    auto* first = Instantiate(model);
    auto* second = Instantiate(model);
    ASSERT_TRUE(first && second);
    d.Step();

    first->SetColor("RED", "WHITE");

    EXPECT_TRUE(Same(first->carBodyMaterials[0]->GetColor("_BaseColor"), Red)) << "the primary body material is red";
    EXPECT_TRUE(Same(first->carBodyMaterialsSecondary[0]->GetColor("_BaseColor"), White)) << "the secondary body material is white";
    EXPECT_TRUE(Same(second->carBodyMaterials[0]->GetColor("_BaseColor"), modelColour)) << "the other instance keeps its paint";
    EXPECT_TRUE(Same(model->FindMaterial("Paint_Primary")->GetColor("_BaseColor"), modelColour)) << "the model asset keeps its paint";

    int paintedRenderers = 0;
    for (auto* r : first->Owner().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        for (auto& m : r->SharedMaterials()) {
            // Compares pointers and not names: the second car has a material of the same name that
            // must not be counted. The sum is one per material slot, and it equals the number of
            // renderers as long as none uses the material twice.
            paintedRenderers += m == first->carBodyMaterials[0] ? 1 : 0;
        }
    }
    EXPECT_GT(paintedRenderers, 1) << "the body panels, doors and boot all draw with the painted material";
    // The usage list is looked up by the car's own copy, so it has to be built from the instance's
    // materials and not from the model's.
    const auto* usage = first->materials.Find(first->carBodyMaterials[0]);
    ASSERT_TRUE(usage) << "the painted material is in the usage list";
    EXPECT_EQ(static_cast<int>(usage->rends.size()), paintedRenderers) << "the usage list names every renderer of that material";
}

TEST_F(SampleCars, LaunchAnimationOpensTheDoor)
{
    auto model = engine::GltfImporter::ImportGlbFile(models.front());
    ASSERT_TRUE(model);
    auto* car = Instantiate(model);
    ASSERT_TRUE(car && car->bodyAnimator);
    d.Step();
    // Each opening has an animator layer of its own. The index is negative when the layer is
    // missing, and it must not be passed on in that case.
    const int layer = car->bodyAnimator->GetLayerIndex("Door_FL");
    ASSERT_GE(layer, 0) << "the front-left door has its layer";

    car->LaunchAnimation("OpenFLDoor");

    // The trigger takes effect when the animator next updates, so the state is polled over the
    // following steps and not read right after the call.
    ASSERT_TRUE(d.StepUntil([&] { return car->bodyAnimator->GetCurrentAnimatorStateInfo(layer).IsName("Open"); }, 10))
        << "the trigger moves the door's layer to Open";
}

TEST_F(SampleCars, ATapOnADoorsOrTheBootsHotspotOpensIt)
{
    const char* openings[] = { "Door_FL", "Door_FR", "Door_RL", "Door_RR", "Boot" };
    for (const auto& file : models) {
        const std::string id = file.stem().string();
        auto model = engine::GltfImporter::ImportGlbFile(file);
        ASSERT_TRUE(model) << id << " imports";
        auto* car = Instantiate(model);
        ASSERT_TRUE(car && car->bodyAnimator) << id;
        // Hotspots wait a second after they appear before they take taps.
        d.StepSeconds(1.2f);
        // A point 0.7 above the root, inside the body. Directions from it to a panel serve as that
        // panel's outward direction.
        const engine::Vec3 carCentre = car->Owner().GetTransform().Position() + engine::Vec3 { 0.0f, 0.7f, 0.0f };
        for (const char* name : openings) {
            SCOPED_TRACE(id + " " + name);
            auto* panel = car->Owner().Find(std::string("Body/") + name);
            ASSERT_TRUE(panel) << "the opening exists";
            auto* renderer = panel->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(renderer && renderer->WorldBounds()) << "the opening draws a mesh";
            const engine::Vec3 centre = renderer->WorldBounds()->center;
            // A tap's ray comes from outside the car, straight at the panel.
            const engine::Vec3 out = glm::normalize(centre - carCentre);
            // Starts 5 units outside the panel's centre and looks back at it, so the cast length
            // of 10 used below reaches the panel with room to spare.
            const engine::Ray ray { centre + out * 5.0f, -out };
            auto* action = panel->GetComponent<ClickableAction>();
            ASSERT_TRUE(action) << "the panel is a hotspot";
            auto* ring = action->circleOutline.Get();
            ASSERT_TRUE(ring && ring->Parent() == panel) << "the hotspot's ring rides on its panel";
            EXPECT_TRUE(ring->ActiveInHierarchy()) << "the ring shows";
            const float pulse = ring->GetTransform().LocalScale().x;
            EXPECT_TRUE(pulse >= 8.0f && pulse <= 16.0f) << "the ring pulses between 8 and 16, at " << pulse;
            // Just off the panel's skin: a ray from the ring into the car meets the panel at once.
            const engine::Vec3 ringAt = ring->GetTransform().Position();
            engine::RaycastHit skin;
            // The mask holds one bit, for the hotspot layer, so other geometry cannot stop the ray
            // before it reaches a panel.
            ASSERT_TRUE(engine::Physics::Raycast({ ringAt, glm::normalize(carCentre - ringAt) }, skin, 10.0f, 1u << DoorCollider::HotspotLayer))
                << "the ring faces the car";
            // The collider may sit on a child of the panel, so the hotspot is searched for upwards
            // from the object that was hit. Comparing with `action` catches a ring that has ended
            // up over a neighbouring panel.
            EXPECT_EQ(skin.collider->Owner().GetComponentInParent<ClickableAction>(), action) << "the ring sits on its own panel";
            EXPECT_LT(skin.distance, 0.1f) << "the ring sits just off the panel's outer side";
            engine::RaycastHit hit;
            ASSERT_TRUE(engine::Physics::Raycast(ray, hit, 10.0f, 1u << DoorCollider::HotspotLayer)) << "the ray on the hotspot layer hits";
            ASSERT_TRUE(hit.collider) << "a collider was hit";
            auto* reference = hit.collider->Owner().GetComponentInParent<InfoPopupReference>();
            ASSERT_TRUE(reference && reference->referenceItem) << "the hit names its hotspot";
            EXPECT_EQ(&reference->referenceItem->Owner(), panel) << "the hotspot is the panel's own";
            // The same ray with the mask moved up by one bit. A hit would mean that the layer mask
            // is not respected. `reference` was fetched before this call, so reusing `hit` does no
            // harm.
            EXPECT_FALSE(engine::Physics::Raycast(ray, hit, 10.0f, 1u << (DoorCollider::HotspotLayer + 1))) << "other layers never reach it";

            // Clicks through the reference found by the ray and not through `action`, so the whole
            // way from the hit collider to the animator is covered.
            reference->referenceItem->OnClick();
            const int layer = car->bodyAnimator->GetLayerIndex(name);
            EXPECT_TRUE(d.StepUntil([&] { return car->bodyAnimator->GetCurrentAnimatorStateInfo(layer).IsName("Open"); }, 10))
                << "the tap moves the panel's layer to Open";
        }
        // The cars of this loop stand in the same place in one world. Left active, this one could
        // catch the rays meant for the next.
        car->Owner().SetActive(false);
    }
}

namespace {

TEST_F(SampleCars, EverySellingPointShowsAPictureAndAClipAndFollowsTheVersion)
{
    for (const auto& file : models) {
        const std::string id = file.stem().string();
        auto model = engine::GltfImporter::ImportGlbFile(file);
        ASSERT_TRUE(model) << id << " imports";
        auto* car = Instantiate(model);
        ASSERT_TRUE(car) << id;
        d.Step();
        auto* usps = car->carUSPManager.Get();
        ASSERT_TRUE(usps) << id << ": the car has its selling points";
        EXPECT_GE(usps->usps.size(), 3u) << id << ": at least three selling points";
        for (const auto& usp : usps->usps) {
            SCOPED_TRACE(id + " " + usp.name);
            ASSERT_TRUE(usp.img && usp.img->texture) << "the picture is a texture of the model";
            EXPECT_GT(usp.img->textureSize.x, usp.img->textureSize.y) << "a landscape picture";
            // rfind with start position 0 can match only at the beginning of the string, so a
            // result of 0 means that the address starts with "videos/".
            EXPECT_EQ(usp.videoURL.rfind("videos/", 0), 0u) << "a clip of the content server: " << usp.videoURL;
        }
        // A car without versions has no lists to switch between, so the checks on versions do not
        // apply to it.
        if (usps->uspByVersions.empty()) {
            continue;
        }
        // A configurable car's versions each name their own list.
        const auto all = usps->usps.size();
        for (const auto& [version, list] : usps->uspByVersions) {
            EXPECT_GE(list.size(), 3u) << id << " " << version << ": at least three selling points";
        }
        bool differs = false;
        for (const auto& [version, list] : usps->uspByVersions) {
            // SetVersion changes what `usps->usps` holds, which is why its size was stored before
            // this loop. The test compares lengths, and it is enough that one version differs from
            // the first list.
            usps->SetVersion(version);
            differs |= usps->usps.size() != all;
        }
        EXPECT_TRUE(differs) << id << ": one version shows a list of its own";
        car->Owner().SetActive(false);
    }
}

}
