// The static helpers that stand on the renderer, the UI and the animator.
#include "AppManagement/MetadataUIRow.h"
#include "AppManagement/Utils/InputUtils.h"
#include "AppManagement/Utils/LayersUtils.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "AppManagement/Utils/TextExtensions.h"
#include "AppManagement/Utils/UIUtils.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Camera.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/core/ScreenSize.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace engine;

namespace {
// The distance between the two points is held to 1e-4 as a whole, not axis by axis; a failure
// prints the point that was measured.
void ExpectNear(Vec3 a, Vec3 b, const char* what)
{
    EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}
}

TEST(BoundsFromMesh, MeasuresEveryMeshBelowIncludingInactiveOnes)
{
    TestDriver d;
    auto& car = d.world.CreateObject("Car");
    // The car stands off the origin so that a box left in local space, or a default one at zero,
    // would show up as a wrong centre.
    car.GetTransform().SetPosition({ 5, 0, 0 });
    ExpectNear(Utils::SceneObjects::GetBoundsFromMesh(car).center, { 5, 0, 0 }, "no mesh: a zero box at the object");
    ExpectNear(Utils::SceneObjects::GetBoundsFromMesh(car).extents, { 0, 0, 0 }, "of zero size");

    auto& hidden = car.CreateChild("Hidden");
    hidden.GetTransform().SetLocalPosition({ 0, 1, 0 });
    // The unit cube has half sizes of 0.5, so doubling x gives extents (1, 0.5, 0.5). The child's
    // offset (0, 1, 0) added to the car's (5, 0, 0) puts the centre at (5, 1, 0).
    hidden.GetTransform().SetLocalScale({ 2, 1, 1 });
    hidden.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(Mesh::Cube(1.0f));
    hidden.SetActive(false);
    auto box = Utils::SceneObjects::GetBoundsFromMesh(car);
    ExpectNear(box.center, { 5, 1, 0 }, "the mesh under an inactive child still counts");
    ExpectNear(box.extents, { 1, 0.5f, 0.5f }, "its corners are taken to world space");

    auto& turned = car.CreateChild("Turned");
    turned.GetTransform().SetLocalRotation(Math::Euler(0, 45, 0));
    turned.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(Mesh::Cube(1.0f));
    box = Utils::SceneObjects::GetBoundsFromMesh(car);
    // Seen along z, a unit cube turned 45 degrees about y reaches 0.5 * cos 45 + 0.5 * sin 45 =
    // 0.7071, the square root of 0.5. That is more than the first cube's 0.5, so the turned one
    // decides this extent.
    EXPECT_NEAR(box.extents.z, std::sqrt(0.5f), 1e-4f) << "a turned cube's corners widen the box";
}

TEST(LayersUtils, RemoveLayerInCullingMask)
{
    TestDriver d;
    auto& cam = d.world.CreateObject("Cam").AddComponent<Camera>();
    cam.cullingMask = 0xFFu;
    Utils::LayersUtils::RemoveLayerInCullingMask(cam, 3);
    // The 3 is a layer index, not a mask: bit 3 is worth 0x08, and 0xFF without it is 0xF7. The
    // other bits must stay set.
    EXPECT_EQ(cam.cullingMask, 0xF7u);
}

TEST(TouchOverUI, HitsOnlyUiElements)
{
    TestDriver d;
    // This call has to come before the event system is created below, since it checks that a
    // missing one gives false and not a failure.
    EXPECT_FALSE(Utils::Input::IsTouchOverUI({ 10, 10 })) << "no event system";
    ScreenSize::Of(d.world).size = { 400.0f, 300.0f };
    auto& canvas = d.world.CreateObject("Canvas").AddComponent<ui::Canvas>();
    d.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
    auto& rt = ui::RectTransform::Create(canvas.Owner(), "Panel");
    // With anchors, pivot and position all at zero, the panel's corner sits on the canvas origin
    // and its 100 by 100 size covers 0 to 100 on both axes. So (50, 50) lies on it, while (250,
    // 250) misses it though still inside the 400 by 300 screen.
    rt.SetAnchors({ 0, 0 }, { 0, 0 });
    rt.SetPivot({ 0, 0 });
    rt.SetSizeDelta({ 100, 100 });
    rt.SetAnchoredPosition({ 0, 0 });
    rt.Owner().AddComponent<ui::Image>();
    d.Step();
    EXPECT_TRUE(Utils::Input::IsTouchOverUI({ 50, 50 }));
    EXPECT_FALSE(Utils::Input::IsTouchOverUI({ 250, 250 }));
}

TEST(MetadataUIRow, LinksAreColouredAndOpenedOnlyWithAScheme)
{
    TestDriver d;
    // The test keeps its own share of the opener, so it can read the recorded addresses after
    // handing it to the world as the service.
    auto opener = std::make_shared<ScriptedUrlOpener>();
    d.world.SetService<UrlOpener>(opener);
    auto& row = d.world.CreateObject("Row").AddComponent<Nimbe::MetadataUIRow>();
    auto& title = d.world.CreateObject("Title").AddComponent<ui::Text>();
    auto& value = d.world.CreateObject("Value").AddComponent<ui::Text>();
    row.title = &title;
    row.value = &value;
    // The colour is copied before SetInfo runs; read afterwards, it would match whatever the row
    // had set.
    Color plain = value.color;
    row.SetInfo("Site", "www.vordi.example");
    EXPECT_EQ(title.GetText(), "Site");
    EXPECT_EQ(value.color, plain) << "a host without scheme is plain text";
    row.OnValueClick();
    EXPECT_TRUE(opener->opened.empty()) << "and opens nothing";
    row.SetInfo("Site", "https://www.vordi.example");
    EXPECT_EQ(value.color, row.hyperlinkColor) << "a web address in lower case is a link";
    row.OnValueClick();
    // The whole list is compared, so the earlier click on the plain host must have left no entry
    // and this click exactly one.
    EXPECT_EQ(opener->opened, (std::vector<std::string> { "https://www.vordi.example" }));
}

TEST(TextExtensions, MarkWrapsTheTextInTheLabelsFont)
{
    TestDriver d;
    auto& label = d.world.CreateObject("L").AddComponent<ui::Text>();
    label.fontAsset = "VordiBlock-Bold SDF";
    // Each colour channel becomes two hex digits in the order red, green, blue, alpha: (1, 0, 0,
    // 1) gives FF0000FF. The font tag goes outside the mark tag.
    EXPECT_EQ(Utils::TextExtensions::Mark(label, "New", Color(1, 0, 0, 1)), "<font=\"VordiBlock-Bold SDF\"><mark=#FF0000FF>New</mark></font>");
}

TEST(LoadTextureFromCache, ReadsOneChunkAFrameThenShowsThePicture)
{
    TestDriver d;
    Image picture;
    picture.width = 4;
    picture.height = 2;
    picture.pixels.assign(4 * 2 * 4, 200);
    auto png = ImageCodec::EncodePng(picture);
    // Padding after the PNG's end makes the file just over one chunk; the decoder ignores it.
    png.resize(Utils::UI::ChunkBytes + 10, 0);
    auto file = d.DataFolder() / "car.png";
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the routine opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    auto& holder = d.world.CreateObject("Card");
    auto& image = holder.AddComponent<ui::Image>();
    // Disabled here so that the later IsEnabled check proves the routine itself turned the image
    // on.
    image.SetEnabled(false);
    ui::Sprite error;
    holder.AddComponent<ui::Text>(); // any component can run the routine
    auto* runner = holder.GetComponent<ui::Text>();
    runner->StartRoutine(Utils::UI::LoadTextureFromCache(file, &image, error));
    // ChunkBytes + 10 bytes need one full read and one of 10 bytes. After two frames the sprite
    // must still be unset, and two more are allowed for it to appear.
    d.Step(2);
    EXPECT_FALSE(image.sprite.has_value()) << "two chunks take two frames";
    d.Step(2);
    ASSERT_TRUE(image.sprite.has_value()) << "then the picture shows";
    EXPECT_EQ(image.sprite->textureSize, Vec2(4, 2));
    EXPECT_TRUE(image.IsEnabled());

    auto& other = d.world.CreateObject("Other").AddComponent<ui::Image>();
    // A size of 9 by 9 cannot be mistaken for the 4 by 2 picture, so the check below tells which
    // sprite was shown.
    error.textureSize = { 9, 9 };
    runner->StartRoutine(Utils::UI::LoadTextureFromCache(d.DataFolder() / "missing.png", &other, error));
    // No frame is stepped after StartRoutine, so the missing-file path must set the error sprite
    // before its first wait.
    ASSERT_TRUE(other.sprite.has_value());
    EXPECT_EQ(other.sprite->textureSize, Vec2(9, 9)) << "a missing file shows the error picture";
    // LoadSprite needs no runner and gives its result at once: an empty optional for a missing
    // file, a sprite for the same padded PNG.
    EXPECT_FALSE(Utils::UI::LoadSprite(d.DataFolder() / "missing.png").has_value());
    EXPECT_TRUE(Utils::UI::LoadSprite(file).has_value());
}
