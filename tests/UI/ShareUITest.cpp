// The share panel as the car view builds it, over a small car in a test
// world: the snapshot, the poster and what the share sheet reports.
#include "UI/ShareUI.h"

#include "AppManagement/AppManager.h"
#include "Scenes/SharePanel.h"
#include "Scenes/UiKit.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/image/ImageCodec.h"
#include "engine/platform/GlContext.h"
#include "engine/platform/ShareSheet.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Result = engine::ShareSheet::Result;

namespace {

// One group of the poster as it reads: its title and its lines.
struct Group {
    // The title is compared as the text component holds it, which in these tests is the bracketed
    // key, such as "[SPECS_HEADER_PACKS]".
    std::string title;
    std::vector<std::string> lines;
    friend bool operator==(const Group&, const Group&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Group. A
// failed comparison then prints, for example, [SPECS_HEADER_PACKS] { "Roof spoiler" } in place of
// raw bytes.
void PrintTo(const Group& g, std::ostream* out)
{
    *out << g.title << " {";
    for (const auto& l : g.lines) {
        *out << " \"" << l << "\"";
    }
    *out << " }";
}

// A world with the share panel and a scripted share sheet that records what it is given. `d` must
// stay the first member: `app` and `root` are references initialised from its world, and members
// are built in the order they are declared.
struct ShareScene {
    engine::TestDriver d;
    AppManager& app { d.world.CreateObject("AppManager").AddComponent<AppManager>() };
    engine::SceneObject& root { d.world.CreateObject("Root") };
    engine::ui::Canvas* canvas { nullptr };
    ShareUI* share { nullptr };
    std::shared_ptr<engine::ScriptedShareSheet> sheet;
    CarAnimated* car { nullptr };

    // `renderer`: a headless GL renderer (the test is skipped without one),
    // a null one, or none.
    enum class Pixels { Gl, Null, None };
    explicit ShareScene(Pixels pixels = Pixels::Null)
    {
        // Logged searches the captured log, so capture is on before anything can write to it.
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        if (pixels == Pixels::Gl) {
            engine::InstallPlatformRenderer(d.world, { .headless = true, .width = 320, .height = 180, .msaaSamples = 1, .shadowMapSize = 0 });
        } else if (pixels == Pixels::Null) {
            engine::Renderer::Install(d.world, { .nullRenderer = true, .width = 320, .height = 180 });
        }
        // The scene keeps its own pointer to the sheet, through which a test sets the answer and
        // reads the pictures shared.
        sheet = std::make_shared<engine::ScriptedShareSheet>(d.world);
        d.world.SetService<engine::ShareSheet>(sheet);
        app.root = &root;
        auto& canvasObject = d.world.CreateObject("MainCanvas");
        canvas = &canvasObject.AddComponent<engine::ui::Canvas>();
        auto& view = Scenes::UiKit::Stretched(canvasObject, "CarDisplay", { 0.0f, 0.0f }, { 1.0f, 1.0f });
        share = &Scenes::BuildSharePanel(view.Owner(), nullptr, nullptr);
        // Gives the panel its first frame, so a test can start a share or fill the poster straight
        // away.
        d.Step();
    }

    // A red box of a car's size, at the content root's scale.
    CarAnimated& BoxCar()
    {
        // The body of 1.8 x 1.5 x 4.4 comes out at 0.45 x 0.375 x 1.1 in the world.
        root.GetTransform().SetLocalScale({ 0.25f, 0.25f, 0.25f });
        auto& object = root.CreateChild("Vordi_Box");
        car = &object.AddComponent<CarAnimated>();
        // The shared files take their names from this id, for example "Vordi_Box-poster.jpg".
        car->carId = "Vordi_Box";
        car->carName = "Vordi Box";
        car->carDefinition = "The test box";
        car->carColorNamePrincipal = "Signal red";
        auto& body = object.CreateChild("Body");
        // Half the height of 1.5, so the box stands on the ground and does not sink into it.
        body.GetTransform().SetLocalPosition({ 0.0f, 0.75f, 0.0f });
        body.GetTransform().SetLocalScale({ 1.8f, 1.5f, 4.4f });
        body.AddComponent<engine::MeshFilter>().mesh = std::make_shared<engine::Mesh>(engine::Mesh::Cube());
        // An unlit material keeps the box red in scenes that have no light.
        auto material = std::make_shared<engine::Material>("Unlit");
        material->SetColor("_Color", engine::Color(0.8f, 0.1f, 0.1f, 1.0f));
        body.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
        app.currentCar = car;
        return *car;
    }

    // Runs one share to its end; false when it did not end.
    bool RunToEnd(void (ShareUI::*action)())
    {
        (share->*action)();
        // The limit of 600 keeps a share that hangs from blocking the test. A share that was
        // refused, or never began, is not running either and also gives true, so callers check the
        // sheet as well.
        return d.StepUntil([&] { return !share->IsSharing(); }, 600);
    }

    // Reads the poster back from the scene in child order. Groups and lines already marked for
    // destruction are passed over, because they stay among the children until the frame ends and
    // would mix an earlier poster with the new one.
    std::vector<Group> Groups() const
    {
        std::vector<Group> out;
        for (auto* child : share->specsGroupUIParent->ChildrenSnapshot()) {
            auto* group = child->GetComponent<SpecGroupUI>();
            if (!group || child->IsDestroyRequested()) {
                continue;
            }
            Group g { group->specGroupTitle->text, {} };
            for (auto* line : group->linesParent->ChildrenSnapshot()) {
                if (auto* l = line->GetComponent<SpecLineUI>(); l && !line->IsDestroyRequested()) {
                    g.lines.push_back(l->text->text);
                }
            }
            out.push_back(std::move(g));
        }
        return out;
    }

    bool Logged(const std::string& fragment) { return d.world.GetLog().Contains(fragment); }
};

}

TEST(ShareUI, ThePosterListsTheCurrentConfiguration)
{
    const fs::path sample = fs::path(VORDI_BINARY_DIR) / "content/sample";
    const std::string carId = "Vordi_Terran_2025";
    // The car is produced by a separate build target, so a build without it skips the test and
    // does not fail it.
    if (!fs::exists(sample / "models" / (carId + ".glb"))) {
        GTEST_SKIP() << "no generated sample car (build the vordi-sample-content target first)";
    }
    // Only texts are read back, so no renderer is installed.
    ShareScene s(ShareScene::Pixels::None);
    auto& paints = s.d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
    for (const char* key : { "TERRAN_COPPER", "TERRAN_SAND" }) {
        ColorsDictionnary::CarColorDefinition paint;
        // The names differ from the keys on purpose: "Copper / Sand" can reach the poster only
        // through this dictionary, not from the keys passed to UpdateColors.
        paint.name = std::string(key) == "TERRAN_SAND" ? "Sand" : "Copper";
        paints.colors.Set(key, paint);
    }
    // Registered before the import, so that instantiating the model can create the CarAnimated the
    // test then asks for.
    CarAnimated::Register(s.d.world);
    auto& manager = s.d.world.CreateObject("Configurator").AddComponent<CarConfiguratorManager>();
    // Where the application state looks for the car's offer.
    const fs::path offer = s.app.GetConfigFilePath(carId);
    // copy_file does not create folders, so the offer's folder has to exist first. The offer must
    // be in place before Init, which is given only the car's id and the language.
    fs::create_directories(offer.parent_path());
    fs::copy_file(sample / "cars_configs" / carId / (carId + "_FR_fr.json"), offer);
    manager.Init(carId, "FR_fr");
    auto model = engine::GltfImporter::ImportGlbFile(sample / "models" / (carId + ".glb"));
    ASSERT_TRUE(model) << "the sample car loads";
    auto* car = model->Instantiate(&s.root).GetComponent<CarAnimated>();
    ASSERT_TRUE(car && car->configurator) << "the sample car is configurable";
    // The new car gets a frame before the manager is handed it.
    s.d.Step();
    manager.SetCar(car);
    s.app.currentCar = car;
    s.share->carConfiguratorManager = &manager;
    // Each call picks one option by its id, and the poster must show the option's label:
    // TER_WHL_19 reads "19-inch Ridge" and TER_OPT_SPOILER reads "Roof spoiler". No call picks the
    // version, yet its line is expected too.
    manager.UpdateEngine("TER_H160");
    manager.UpdateColors("TERRAN_COPPER", "TERRAN_SAND");
    manager.UpdateWheels("TER_WHL_19");
    manager.UpdateUpholstery("TER_UPH_ALCANTARA");
    manager.UpdatePack("TER_OPT_SPOILER");
    s.d.Step();

    // The page is shown while a poster is made: its groups take their frame steps then.
    s.share->uiScreenshot->SetActive(true);
    s.share->BuildSpecs(*car);
    s.d.Step();
    const std::vector<Group> expected {
        { "[SPECS_HEADER_VERSION]", { "Hy-Line 145", "1.6 Hybrid 160" } },
        { "[SPECS_HEADER_DESIGNEXTERIOR]", { "Copper / Sand", "19-inch Ridge" } },
        { "[SPECS_HEADER_DESIGNINTERIOR]", { "Microsuede" } },
        { "[SPECS_HEADER_PACKS]", { "Roof spoiler" } },
        { "[SPECS_HEADER_PRICE]", { manager.GetPrice() } },
    };
    EXPECT_EQ(s.Groups(), expected) << "the version, engine, paints, wheels, upholstery, pack and price, in the sheet's order";
    // The list above compares the price with the manager's own string, which would match even if
    // both were empty. Looking for digits shows that there is a real amount.
    EXPECT_NE(manager.GetPrice().find("35"), std::string::npos) << "the price holds the options: " << manager.GetPrice();

    // Built again with the same choices, so the expected list stays the same and leftover groups
    // would show as duplicates.
    s.share->BuildSpecs(*car);
    s.d.Step();
    EXPECT_EQ(s.Groups(), expected) << "a second poster replaces the groups of the first, it does not add to them";
}

TEST(ShareUI, ACarWithoutConfiguratorListsItsPaintAloneInAGroupOfOneLine)
{
    ShareScene s(ShareScene::Pixels::None);
    auto& car = s.BoxCar();
    car.carColorNameSecondary = "Night black";
    s.share->uiScreenshot->SetActive(true);
    s.share->BuildSpecs(car);
    s.d.Step();
    // The whole list is compared, so an empty group for packs or price would fail as well as a
    // filled one.
    EXPECT_EQ(s.Groups(), (std::vector<Group> { { "[SPECS_HEADER_DESIGNEXTERIOR]", { "Signal red / Night black" } } }))
        << "the paint names; no packs, accessories or price";
    // The step has run and the check above found a single group, so the last child is that group.
    auto* group = s.share->specsGroupUIParent->ChildrenSnapshot().back();
    // That makes 126 in all for this group.
    EXPECT_FLOAT_EQ(group->GetComponent<engine::ui::RectTransform>()->SizeDelta().y, 80.0f + 46.0f) << "a group of one line is 80 + 46 high";
    auto* line = group->GetComponent<SpecGroupUI>()->linesParent->ChildrenSnapshot().front()->GetComponent<SpecLineUI>();
    EXPECT_EQ(line->bgUI->color, line->evenColor) << "the first line takes the even colour";
}

TEST(ShareUI, TheCropFindsTheCarsBoundsOnAFixtureRender)
{
    ShareScene s(ShareScene::Pixels::Gl);
    auto* renderer = engine::Renderer::Of(s.d.world);
    // A renderer can be present and still draw nothing, so both cases skip the test.
    if (!renderer || renderer->IsNull()) {
        GTEST_SKIP() << "EGL/OpenGL 3.3 could not be initialised headless; no pixels to test";
    }
    s.BoxCar();
    auto& eye = s.d.world.CreateObject("FixtureCamera");
    eye.GetTransform().SetPosition({ -0.6f, 0.5f, 0.9f });
    eye.GetTransform().LookAt({ 0.0f, 0.2f, 0.0f });
    auto& cam = eye.AddComponent<engine::Camera>();
    cam.clearFlags = engine::CameraClearFlags::SolidColor;
    // With alpha 0 the background is fully transparent, and that is what lets the crop tell the
    // car from what surrounds it.
    cam.backgroundColor = { 0.0f, 0.0f, 0.0f, 0.0f };
    // The target has the size the share panel uses for its car picture, not the 320 x 180 of the
    // renderer, so the rows and columns below are counted in that size.
    auto target = std::make_shared<engine::RenderTexture>(ShareUI::CarWidth, ShareUI::CarHeight, true);
    cam.targetTexture = target;
    // The camera draws into its target during this frame; read earlier, the picture would hold no
    // car.
    s.d.Step();
    auto render = target->ReadPixels(s.d.world);
    ASSERT_TRUE(render) << "the fixture render reads back";

    // The box's corners through the camera: screen points from the bottom-left, rows counted from the top.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    // A box is convex, so its outline on the screen reaches no further than its eight projected
    // corners. They are not clamped to the picture, so the whole box has to stay in view for the
    // comparison to hold.
    auto& body = s.car->Owner().Find("Body")->GetTransform();
    for (float x : { -0.5f, 0.5f }) {
        for (float y : { -0.5f, 0.5f }) {
            for (float z : { -0.5f, 0.5f }) {
                const auto p = cam.WorldToScreenPoint(body.TransformPoint({ x, y, z }));
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                // Screen points count up from the bottom while picture rows count down from the
                // top: a point at height 0 becomes row CarHeight, and one at height CarHeight
                // becomes row 0.
                top = std::min(top, ShareUI::CarHeight - p.y);
                bottom = std::max(bottom, ShareUI::CarHeight - p.y);
            }
        }
    }
    const auto crop = ShareUI::CropRect(*render);
    // The crop works in whole pixels and the corners do not, so each edge may be off by up to a
    // pixel and a half.
    EXPECT_NEAR(crop.x, left, 1.5f) << "the crop's left edge is the box's";
    EXPECT_NEAR(crop.x + crop.width, right, 1.5f) << "its right edge";
    EXPECT_NEAR(crop.y, top, 1.5f) << "its top edge";
    EXPECT_NEAR(crop.y + crop.height, bottom, 1.5f) << "its bottom edge";
    EXPECT_LT(crop.width, ShareUI::CarWidth) << "the transparent background is cut away";
}

TEST(ShareUI, TenPostersInARowLeaveTheGpuCountsWhereTheyStarted)
{
    ShareScene s(ShareScene::Pixels::Gl);
    auto* renderer = engine::Renderer::Of(s.d.world);
    if (!renderer || renderer->IsNull()) {
        GTEST_SKIP() << "EGL/OpenGL 3.3 could not be initialised headless; no pixels to test";
    }
    s.BoxCar();
    s.d.world.CreateObject("Sun").AddComponent<engine::Light>();
    // Counted with the car and the light already in the scene, so what they hold is not taken for
    // a leak.
    const auto start = renderer->Counts();
    // The first poster fills the text's glyph pages, which stay for every later text.
    ASSERT_TRUE(s.RunToEnd(&ShareUI::SnapshotSpecs)) << "the first poster ends";
    // Two more frames let objects marked for destruction go before the counts are read.
    s.d.Step(2);
    const auto before = renderer->Counts();
    // Only the render targets are compared with the start. The texture count may have grown by the
    // glyph pages, so textures are measured from here on.
    EXPECT_EQ(before.renderTargets, start.renderTargets) << "the first poster's targets are gone too";
    // Ten rounds make a single texture or target left behind per poster show as a difference of
    // ten.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(s.RunToEnd(&ShareUI::SnapshotSpecs)) << "poster " << i << " ends";
    }
    s.d.Step(2);
    const auto after = renderer->Counts();
    EXPECT_EQ(after.textures, before.textures) << "every cropped car picture is released";
    EXPECT_EQ(after.renderTargets, before.renderTargets) << "every render target of the car and the page is released";
    EXPECT_FALSE(s.share->screenCarCam->targetTexture) << "the car camera holds no target";
    EXPECT_FALSE(s.share->screenUICam->targetTexture) << "the page camera holds no target";
    EXPECT_FALSE(s.share->screenshotCarImage->sprite) << "the page holds no car picture";

    // The first poster and the ten of the loop make eleven, which also shows that none of them was
    // refused.
    ASSERT_EQ(s.sheet->shared.size(), 11u) << "each poster reached the share sheet";
    EXPECT_EQ(s.sheet->shared.back().fileName, "Vordi_Box-poster.jpg") << "named after the car";
    auto page = engine::ImageCodec::Decode(s.sheet->shared.back().bytes);
    ASSERT_TRUE(page) << "the poster is a picture";
    EXPECT_EQ(page->width, ShareUI::PageWidth) << "a portrait page 1350 wide";
    EXPECT_EQ(page->height, ShareUI::PageHeight) << "and 1920 high";
    // Looks at the first byte of the top left pixel: a value up to 200 counts as dark and gives 1,
    // so 30 passes and 255 fails.
    EXPECT_EQ(page->pixels[0] > 200 ? 0 : 1, 1) << "the page opens on its dark header band";
    // The car sits in the middle of the light stage under the header: red there.
    const uint8_t* middle = page->PixelAt(ShareUI::PageWidth / 2, 330 + 320);
    // Red has to be more than twice green, which no grey can be: at 230, 230 the test would need
    // 230 to be above 460. The margin also leaves room for the small colour shifts of JPEG.
    EXPECT_GT(middle[0], 2 * middle[1]) << "the red car is on the page, not an empty frame: rgb " << int(middle[0]) << "," << int(middle[1]) << ","
                                        << int(middle[2]);
    EXPECT_FALSE(s.share->uiScreenshot->ActiveSelf()) << "the page is hidden again";
}

// Each answer gets a scene of its own, so the log line and the count of pictures belong to that
// answer alone. The default null renderer is enough, since nothing here looks at the pixels.
TEST(ShareUI, CancelAndFailureEndTheShareWithTheirResult)
{
    for (const Result answer : { Result::Cancelled, Result::Failed }) {
        const std::string name = engine::ShareSheet::ResultName(answer);
        ShareScene s;
        s.BoxCar();
        s.sheet->answer = answer;
        ASSERT_TRUE(s.RunToEnd(&ShareUI::Snapshot)) << name << ": the snapshot ends";
        EXPECT_TRUE(s.Logged("Share Sheet was closed. Result code: " + name)) << name << ": the result is logged";
        EXPECT_EQ(s.sheet->shared.size(), 1u) << name << ": the snapshot reached the sheet";
        EXPECT_TRUE(s.canvas->IsEnabled()) << name << ": the controls are back";
        // No frame is stepped before the check, so the share has to count as running from the call
        // itself.
        s.share->Snapshot();
        EXPECT_TRUE(s.share->IsSharing()) << name << ": the next share may start";
    }
}

TEST(ShareUI, ASecondShareIsRefusedUntilTheFirstEnds)
{
    ShareScene s;
    s.BoxCar();
    s.share->Snapshot();
    // One frame takes the snapshot far enough to switch the canvas off while it is still running.
    s.d.Step();
    EXPECT_FALSE(s.canvas->IsEnabled()) << "the controls are off while the snapshot is taken";
    // Both kinds are tried against the running snapshot. They are dropped and not queued: once it
    // ends, the sheet still holds one picture.
    s.share->SnapshotSpecs();
    s.share->Snapshot();
    EXPECT_TRUE(s.Logged("[ShareUI] Poster refused: a share is still running")) << "the poster waits for the snapshot";
    ASSERT_TRUE(s.d.StepUntil([&] { return !s.share->IsSharing(); }, 600)) << "the snapshot ends";
    EXPECT_EQ(s.sheet->shared.size(), 1u) << "one picture went to the sheet";
    // The name tells which share got through, since a poster's would end in "-poster.jpg".
    EXPECT_EQ(s.sheet->shared[0].fileName, "Vordi_Box-snapshot.jpg") << "the snapshot's";
    EXPECT_TRUE(s.canvas->IsEnabled()) << "the controls are back";
}
