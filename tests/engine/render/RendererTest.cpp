/*
 * Draws small scenes with the real renderer and judges them by the colour of chosen pixels. Most
 * tests build a scene with the fixture's helpers, step once to draw, then sample the screen or a
 * render texture; many change one thing and step again. Expected pixels come from the camera's own
 * projection or from simple geometry. They cover materials, visibility, camera order, captures,
 * interface lists, uploads, outlines, separate worlds and post-processing, and one writes a
 * picture to look at.
 */
#include "RenderFixture.h"

#include "engine/image/ImageCodec.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace engine::testing {

namespace {

// For lit surfaces, whose exact shade depends on the light. The floor of 0.25 keeps near-black
// pixels from passing on ratio alone.
bool Reddish(Color c) { return c.r > 0.25f && c.r > c.g * 2.0f && c.r > c.b * 2.0f; }

}

TEST_F(RenderFixture, RedCubeFillsTheCentreAndTheCornersShowTheBackground)
{
    AddCamera({ 0, 0, -3 }, { 0, 0, 0 });
    AddSun();
    // The front face is 2.5 units away, where the 60 degree view is 1.44 units high from centre to
    // edge. Half the cube then covers 0.5 / 1.44 * 24, about 8 pixels each way, so the corners
    // stay clear.
    AddMesh("Cube", Mesh::Cube(1.0f), Solid("Standard", { 1, 0, 0, 1 }));
    driver.Step();
    Image img = Frame();
    ASSERT_EQ(img.width, W);
    ASSERT_EQ(img.height, H);
    Color centre = PixelAt(img, W / 2, H / 2);
    EXPECT_TRUE(Reddish(centre)) << "a lit red cube shows red in the centre, got " << Str(centre);
    for (auto [x, y] : { std::pair { 0, 0 }, { W - 1, 0 }, { 0, H - 1 }, { W - 1, H - 1 } }) {
        EXPECT_TRUE(Near(PixelAt(img, x, y), { 0, 0, 1, 1 })) << "corner " << x << "," << y << " keeps the background, got " << Str(PixelAt(img, x, y));
    }
}

TEST_F(RenderFixture, EachMapOfALitMaterialIsSampledOnItsOwnUnit)
{
    // A green picture with a flat (blue-looking) normal map and a grey
    // occlusion map: naming a later map must not replace the picture.
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        Image img { 2, 2, {} };
        for (int i = 0; i < 4; ++i) {
            img.pixels.insert(img.pixels.end(), { r, g, b, 255 });
        }
        auto t = std::make_shared<Texture2D>(2, 2);
        t->SetPixels(img);
        t->Apply();
        return t;
    };
    AddCamera({ 0, 0, -3 }, { 0, 0, 0 });
    // With zero angles the sun points along +z as the camera does, so it lights the face being
    // looked at.
    AddSun({ 0.0f, 0.0f, 0.0f });
    auto material = Solid("Standard", { 1, 1, 1, 1 });
    material->SetMainTexture(solid(0, 255, 0));
    // This colour decodes to a normal of about (0, 0, 1), which leaves the surface flat. Sampled
    // as the picture by mistake it would turn the cube blue.
    material->SetTexture("_BumpMap", solid(128, 128, 255));
    // White means no occlusion. If it replaced the picture the cube would be neutral, and green
    // would not be twice the other channels.
    material->SetTexture("_OcclusionMap", solid(255, 255, 255));
    AddMesh("Cube", Mesh::Cube(1.0f), material);
    driver.Step();
    Color centre = PixelAt(Frame(), W / 2, H / 2);
    EXPECT_TRUE(centre.g > 0.2f && centre.g > centre.r * 2.0f && centre.g > centre.b * 2.0f)
        << "the picture, not the normal map, colours the cube: got " << Str(centre);
}

TEST_F(RenderFixture, TransparentBackgroundKeepsAlphaZeroInARenderTexture)
{
    // The background has colour but zero alpha, so the check on alpha below cannot pass just
    // because the target is empty black.
    auto& cam = AddCamera({ 0, 0, -3 }, { 0, 0, 0 }, { 0.2f, 0.4f, 0.6f, 0.0f });
    cam.targetTexture = std::make_shared<RenderTexture>(32, 32);
    AddSun();
    AddMesh("Cube", Mesh::Cube(1.0f), Solid("Standard", { 1, 0, 0, 1 }));
    driver.Step();
    auto img = cam.targetTexture->ReadPixels(driver.world);
    ASSERT_TRUE(img.has_value()) << "a render texture reads back";
    ASSERT_EQ(img->width, 32);
    // This reads the raw byte, with 0 to 255 in place of 0 to 1.
    EXPECT_EQ(img->PixelAt(0, 0)[3], 0) << "background alpha 0 stays 0 in the target";
    EXPECT_EQ(img->PixelAt(16, 16)[3], 255) << "opaque geometry writes alpha 1";
    EXPECT_TRUE(Reddish(PixelAt(*img, 16, 16))) << "the cube is drawn into the texture";
    // A half-transparent red quad over the left part, in front of the cube.
    auto veil = Solid("Unlit", { 1, 0, 0, 0.5f });
    veil->SetFloat("_Surface", 1);
    // The quad spans x from -1.7 to -0.7 while the cube ends at -0.5, so the veil blends with the
    // empty background alone.
    AddMesh("Veil", Mesh::Quad(1.0f), veil, { -1.2f, 0, 0 });
    driver.Step();
    img = cam.targetTexture->ReadPixels(driver.world);
    ASSERT_TRUE(img.has_value());
    // The camera draws into the texture, so the point comes out in texture pixels: about (4.9, 16)
    // in the 32 by 32 target.
    Vec3 veilPx = cam.WorldToScreenPoint({ -1.2f, 0, 0 });
    Color v = PixelAt(*img, int(veilPx.x), int(veilPx.y));
    // Straight alpha keeps red at 1 beside an alpha of 0.5. A premultiplied result would read red
    // 0.5 and fail.
    EXPECT_TRUE(Near(v, { 1, 0, 0, 0.5f }, 3.0f / 255)) << "a half-transparent surface over nothing reads back with straight alpha, got " << Str(v);
    Color screenCentre = PixelAt(Frame(), W / 2, H / 2);
    // No camera draws on the screen in this test, and such a screen reads as opaque black.
    EXPECT_TRUE(Near(screenCentre, { 0, 0, 0, 1 })) << "a camera with a target texture leaves the screen alone, got " << Str(screenCentre);
}

TEST_F(RenderFixture, CarPaintColourDrivesTheCentrePixels)
{
    AddCamera({ 0, 0, -3 }, { 0, 0, 0 }, { 0, 0, 0, 1 });
    AddSun();
    auto paint = std::make_shared<Material>("CarPaint");
    // Both colour properties get the same value, here and in the repaint, so the outcome does not
    // hang on which of them the shader uses.
    paint->SetColor("_Color", { 0.8f, 0.05f, 0.05f, 1 });
    paint->SetColor("_BaseColor", { 0.8f, 0.05f, 0.05f, 1 });
    auto& r = AddMesh("Sphere", Mesh::Sphere(1.0f), paint);
    driver.Step();
    Color red = PixelAt(Frame(), W / 2, H / 2);
    // Repainting through the renderer between two frames checks that a material already drawn once
    // takes up its new colour.
    r.GetMaterial()->SetColor("_Color", { 0.05f, 0.05f, 0.8f, 1 });
    r.GetMaterial()->SetColor("_BaseColor", { 0.05f, 0.05f, 0.8f, 1 });
    driver.Step();
    Color blue = PixelAt(Frame(), W / 2, H / 2);
    // Car paint is lit, so only the lead of one channel over the other is tested, not an exact
    // shade.
    EXPECT_GT(red.r, red.b + 0.15f) << "a red paint reads red, got " << Str(red);
    EXPECT_GT(blue.b, blue.r + 0.15f) << "after repainting blue it reads blue, got " << Str(blue);
}

// The setup runs on a finished scene just before the single step, so each case states only what
// differs from a plainly visible cube.
struct VisibilityCase {
    const char* name;
    std::function<void(Camera&, MeshRenderer&)> setup;
    bool visible;
};

class VisibilityTest : public RenderFixture, public ::testing::WithParamInterface<VisibilityCase> { };

TEST_P(VisibilityTest, CubeIsDrawnOnlyWhenItShouldBe)
{
    auto& cam = AddCamera({ 0, 0, -3 }, { 0, 0, 0 });
    // An unlit material shows its exact colour whatever the light, so one pixel separates cube
    // from background.
    auto& cube = AddMesh("Cube", Mesh::Cube(1.0f), Solid("Unlit", { 1, 0, 0, 1 }));
    GetParam().setup(cam, cube);
    driver.Step();
    Color c = PixelAt(Frame(), W / 2, H / 2);
    if (GetParam().visible) {
        EXPECT_TRUE(Near(c, { 1, 0, 0, 1 })) << GetParam().name << ": the unlit cube shows its exact colour, got " << Str(c);
    } else {
        EXPECT_TRUE(Near(c, { 0, 0, 1, 1 })) << GetParam().name << ": only the background shows, got " << Str(c);
    }
}

// Layer n answers to bit n of the mask, so 1 << 8 shows layer 8 and its complement hides only
// that. The camera stands at z = -3 looking along +z, which puts z = -6 behind it. The moved
// frustum covers x from 2.5 to 5 at the cube's front face, 2.5 units away, while the cube ends at
// 0.5.
INSTANTIATE_TEST_SUITE_P(Render, VisibilityTest,
    ::testing::Values(VisibilityCase { "plain", [](Camera&, MeshRenderer&) {}, true },
        VisibilityCase { "layer in mask", [](Camera& c, MeshRenderer& r) { r.Owner().SetLayer(8); c.cullingMask = 1u << 8; }, true },
        VisibilityCase { "layer culled", [](Camera& c, MeshRenderer& r) { r.Owner().SetLayer(8); c.cullingMask = ~(1u << 8); }, false },
        VisibilityCase { "renderer disabled", [](Camera&, MeshRenderer& r) { r.SetEnabled(false); }, false },
        VisibilityCase { "object inactive", [](Camera&, MeshRenderer& r) { r.Owner().SetActive(false); }, false },
        VisibilityCase { "behind the camera", [](Camera&, MeshRenderer& r) { r.Owner().GetTransform().SetPosition({ 0, 0, -6 }); }, false },
        VisibilityCase { "projection moved off it", [](Camera& c, MeshRenderer&) {
            // An off-axis frustum looking well to the right of the cube.
            c.SetProjectionMatrix(glm::frustumLH_NO(1.0f, 2.0f, -0.5f, 0.5f, 1.0f, 100.0f)); }, false },
        VisibilityCase { "projection set then reset", [](Camera& c, MeshRenderer&) {
            // This is the frustum that hides the cube in the case above, so the cube shows only if
            // the reset really drops it.
            c.SetProjectionMatrix(glm::frustumLH_NO(1.0f, 2.0f, -0.5f, 0.5f, 1.0f, 100.0f));
            c.ResetProjectionMatrix(); }, true }),
    [](const auto& info) {
        std::string n = info.param.name;
        // Replaces the spaces in the case names, which GoogleTest does not allow. The cast is
        // needed because isalnum is undefined for negative values, and a plain char may be
        // negative.
        for (auto& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(RenderFixture, ViewportRectDrawsOnlyItsPartAndCamerasDrawByDepth)
{
    // Created first yet given the higher depth, so the result depends on depth and not on the
    // order of creation.
    auto& left = AddCamera({ 0, 0, -3 }, { 0, 0, 0 }, { 0, 1, 0, 1 });
    left.rect = { 0.0f, 0.0f, 0.5f, 1.0f };
    left.depth = 1;
    auto& full = AddCamera({ 0, 0, -3 }, { 0, 0, 0 }, { 1, 0, 0, 1 });
    full.depth = 0;
    driver.Step();
    Image img = Frame();
    // The half-width camera covers pixels 0 to 31, so x = 5 lies well inside it and x = 59 well
    // outside.
    EXPECT_TRUE(Near(PixelAt(img, 5, H / 2), { 0, 1, 0, 1 })) << "the later, half-width camera covers the left half";
    EXPECT_TRUE(Near(PixelAt(img, W - 5, H / 2), { 1, 0, 0, 1 })) << "the right half keeps the earlier full-screen camera";
    // Drawn last, the full camera clears the whole screen to red, including the half the other has
    // just filled.
    full.depth = 2;
    driver.Step();
    EXPECT_TRUE(Near(PixelAt(Frame(), 5, H / 2), { 1, 0, 0, 1 })) << "with a higher depth the full camera draws last, over everything";
}

TEST_F(RenderFixture, DepthOnlyCameraDrawsOverTheEarlierPicture)
{
    auto& back = AddCamera({ 0, 0, -3 }, { 0, 0, 0 }, { 0, 0, 1, 1 });
    // An empty mask leaves this camera with nothing to draw but its blue background, so the red
    // cube can only come from the later one.
    back.cullingMask = 0;
    auto& front = AddCamera({ 0, 0, -3 }, { 0, 0, 0 }, { 0, 1, 0, 1 });
    // Only depth is cleared, so the green background given above must not appear. A green corner
    // would mean the colour had been cleared too.
    front.clearFlags = CameraClearFlags::Depth;
    front.depth = 1;
    AddMesh("Cube", Mesh::Cube(1.0f), Solid("Unlit", { 1, 0, 0, 1 }));
    driver.Step();
    Image img = Frame();
    EXPECT_TRUE(Near(PixelAt(img, W / 2, H / 2), { 1, 0, 0, 1 })) << "the later camera draws its cube";
    EXPECT_TRUE(Near(PixelAt(img, 0, 0), { 0, 0, 1, 1 })) << "and keeps the earlier camera's background around it, got " << Str(PixelAt(img, 0, 0));
}

TEST_F(RenderFixture, ScreenCaptureIsDeliveredAfterTheFrameIsDrawn)
{
    AddCamera({ 0, 0, -3 }, { 0, 0, 0 });
    AddMesh("Cube", Mesh::Cube(1.0f), Solid("Unlit", { 1, 0, 0, 1 }));
    int calls = 0;
    Image captured;
    // The callback runs inside a later step and writes to these locals by reference, so they must
    // outlive that step. It copies the picture to keep it beyond the call.
    renderer->RequestScreenCapture([&](const Image& img) {
        ++calls;
        captured = img;
    });
    EXPECT_EQ(calls, 0) << "nothing is delivered before the frame";
    driver.Step();
    ASSERT_EQ(calls, 1) << "the capture arrives once, with the frame";
    EXPECT_EQ(captured.width, W);
    EXPECT_TRUE(Near(PixelAt(captured, W / 2, H / 2), { 1, 0, 0, 1 })) << "the capture holds the frame just drawn";
    // A second frame without a new request shows that the first one was dropped once served.
    driver.Step();
    EXPECT_EQ(calls, 1) << "a request is served once";
}

TEST_F(RenderFixture, OverlayUiQuadLandsAtItsScreenPixels)
{
    AddCamera({ 0, 0, -3 }, { 0, 0, 0 }, { 0, 0, 0, 1 });
    // Corners run bottom-left, top-left, top-right, bottom-right in screen pixels, and the two
    // triangles share the diagonal from 0 to 2. The single batch has no texture and no scissor and
    // covers all six indices from 0.
    auto quad = [](float x0, float y0, float x1, float y1, Vec4 color) {
        UiDrawList list;
        list.vertices = { { { x0, y0, 0 }, { 0, 0 }, color }, { { x0, y1, 0 }, { 0, 1 }, color }, { { x1, y1, 0 }, { 1, 1 }, color }, { { x1, y0, 0 }, { 1, 0 }, color } };
        list.indices = { 0, 1, 2, 0, 2, 3 };
        list.batches.push_back({ nullptr, false, false, Vec4(0), 0, 6 });
        return list;
    };
    renderer->SubmitUi(quad(10, 5, 20, 15, { 0, 1, 0, 1 }));
    // A half-transparent white quad, clipped to its left half by the scissor.
    auto clipped = quad(30, 20, 50, 40, { 1, 1, 1, 0.5f });
    clipped.batches[0].hasScissor = true;
    // The scissor is x, y, width, height: it keeps x from 30 to 40 of a quad reaching to 50. The
    // sample at 35 is therefore inside and the one at 45 is cut.
    clipped.batches[0].scissor = { 30, 20, 10, 20 };
    renderer->SubmitUi(clipped);
    driver.Step();
    Image img = Frame();
    EXPECT_TRUE(Near(PixelAt(img, 15, 10), { 0, 1, 0, 1 })) << "inside the quad, counted from the bottom-left, got " << Str(PixelAt(img, 15, 10));
    // Counted from the bottom this is y = 37, far from the quad's 5 to 15. A renderer with the
    // vertical axis flipped would draw here.
    EXPECT_TRUE(Near(PixelAt(img, 15, H - 1 - 10), { 0, 0, 0, 1 })) << "the mirrored place (top-left origin) stays background";
    EXPECT_TRUE(Near(PixelAt(img, 25, 10), { 0, 0, 0, 1 })) << "right of the quad stays background";
    EXPECT_TRUE(Near(PixelAt(img, 35, 30), { 0.5f, 0.5f, 0.5f, 1 }, 3.0f / 255)) << "half-transparent white over black blends to grey, got " << Str(PixelAt(img, 35, 30));
    EXPECT_TRUE(Near(PixelAt(img, 45, 30), { 0, 0, 0, 1 })) << "the scissor cuts the right half";
    // Nothing is submitted again before this step, so an empty picture shows that the lists were
    // dropped after one frame.
    driver.Step();
    EXPECT_TRUE(Near(PixelAt(Frame(), 15, 10), { 0, 0, 0, 1 })) << "draw lists last one frame";
}

TEST_F(RenderFixture, GlyphCoverageTextureMultipliesAlpha)
{
    AddCamera({ 0, 0, -3 }, { 0, 0, 0 }, { 0, 0, 0, 1 });
    // Coverage 255 in the left column, 0 in the right: uploaded raw, row 0 is v = 0.
    auto page = std::make_shared<Texture2D>(2, 1, TextureFormat::R8, false);
    // Nearest sampling keeps the two columns apart. Linear filtering would mix them across the
    // quad and spoil the exact values.
    page->filterMode = FilterMode::Point;
    uint8_t texels[] { 255, 0 };
    // The last argument is the length of a row in bytes: two texels of one byte each.
    ASSERT_TRUE(page->Update(0, 0, 2, 1, texels, 2)) << "a block inside the page updates";
    UiDrawList list;
    Vec4 white { 1, 1, 1, 1 };
    // The quad is 40 pixels wide, so x = 5 falls at u of about 0.14, in the covered column, and x
    // = 35 at about 0.89, in the empty one.
    list.vertices = { { { 0, 0, 0 }, { 0, 0 }, white }, { { 0, 20, 0 }, { 0, 1 }, white }, { { 40, 20, 0 }, { 1, 1 }, white }, { { 40, 0, 0 }, { 1, 0 }, white } };
    list.indices = { 0, 1, 2, 0, 2, 3 };
    // The first flag marks the texture as coverage: its single channel scales the alpha of the
    // vertex colour and is not shown as a colour.
    list.batches.push_back({ page, true, false, Vec4(0), 0, 6 });
    renderer->SubmitUi(list);
    driver.Step();
    Image img = Frame();
    EXPECT_TRUE(Near(PixelAt(img, 5, 10), { 1, 1, 1, 1 })) << "full coverage draws the vertex colour, got " << Str(PixelAt(img, 5, 10));
    EXPECT_TRUE(Near(PixelAt(img, 35, 10), { 0, 0, 0, 1 })) << "zero coverage draws nothing, got " << Str(PixelAt(img, 35, 10));
}

TEST_F(RenderFixture, TexturesShowUprightWithTheirBottomLeftAtUvZero)
{
    AddCamera({ 0, 0, -1 }, { 0, 0, 0 });
    Image picture;
    picture.width = 2;
    picture.height = 2;
    // Top row red, bottom row green, as a decoded file or video frame holds it.
    picture.pixels = { 255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255 };
    auto tex = Texture2D::FromImage(picture, false);
    // The quad overfills the view, so only the middle of the picture is seen. Point sampling gives
    // a hard split there, where linear filtering would blend red and green.
    tex->filterMode = FilterMode::Point;
    auto m = Solid("Unlit", { 1, 1, 1, 1 });
    m->SetMainTexture(tex);
    AddMesh("Quad", Mesh::Quad(4.0f), m);
    driver.Step();
    Image img = Frame();
    EXPECT_TRUE(Near(PixelAt(img, W / 2, H - 3), { 1, 0, 0, 1 })) << "the picture's top row shows at the top, got " << Str(PixelAt(img, W / 2, H - 3));
    EXPECT_TRUE(Near(PixelAt(img, W / 2, 2), { 0, 1, 0, 1 })) << "its bottom row shows at the bottom, got " << Str(PixelAt(img, W / 2, 2));
}

// A model warmed up while hidden has its meshes and textures on the GPU
// before its first frame, and the warm-up shows nothing on screen.
TEST_F(RenderFixture, WarmUpUploadsAHiddenModelWithoutShowingIt)
{
    AddCamera({ 0, 0, -3 }, { 0, 0, 0 });
    AddSun();
    Image picture;
    picture.width = 2;
    picture.height = 2;
    // Four pixels of four bytes, all white, so the texture leaves the material's red as it is.
    picture.pixels.assign(16, 255);
    auto tex = Texture2D::FromImage(picture, true);
    auto opaque = Solid("Standard", { 1, 0, 0, 1 });
    opaque->SetMainTexture(tex);
    auto glass = Solid("Glass", { 1, 1, 1, 0.3f });
    auto& model = driver.world.CreateObject("Model");
    auto& body = AddMesh("Body", Mesh::Cube(1.0f), opaque);
    auto& window = AddMesh("Window", Mesh::Quad(0.5f), glass, { 1.5f, 1.0f, 0 });
    // The parts are hidden through their parent, so the warm-up has to reach children that are
    // inactive because of the model above them.
    body.Owner().SetParent(&model);
    window.Owner().SetParent(&model);
    model.SetActive(false);
    driver.Step();
    const Image before = Frame();
    const Mesh& bodyMesh = *body.Owner().GetComponent<MeshFilter>()->mesh;
    const Mesh& windowMesh = *window.Owner().GetComponent<MeshFilter>()->mesh;
    // Meshes reach the GPU when first drawn. This check makes sure the later handles come from the
    // warm-up and not from the step above.
    ASSERT_EQ(bodyMesh.Gpu().handle, nullptr) << "a hidden model is not uploaded by drawing";

    renderer->WarmUp(model);
    EXPECT_NE(bodyMesh.Gpu().handle, nullptr) << "the hidden model's meshes are uploaded";
    EXPECT_NE(windowMesh.Gpu().handle, nullptr) << "transparent parts too";
    // Equal versions mean that the GPU copy was made from the mesh as it is now.
    EXPECT_EQ(bodyMesh.Gpu().uploadedVersion, bodyMesh.Version()) << "with their current contents";
    EXPECT_NE(tex->Gpu().handle, nullptr) << "its textures are uploaded";
    EXPECT_EQ(tex->Gpu().uploadedVersion, tex->Version()) << "with their current pixels";
    const Image after = Frame();
    // No step lies between the two captures, so the warm-up itself must leave the screen's pixels
    // exactly as they were.
    EXPECT_EQ(after.pixels, before.pixels) << "the warm-up draws nothing on the screen";

    // Kept only to compare addresses. The same handle after the first visible frame shows that the
    // mesh was not uploaded a second time.
    const void* uploaded = bodyMesh.Gpu().handle.get();
    model.SetActive(true);
    driver.Step();
    EXPECT_TRUE(Reddish(PixelAt(Frame(), W / 2, H / 2))) << "shown afterwards, the model draws as usual";
    EXPECT_EQ(bodyMesh.Gpu().handle.get(), uploaded) << "its first frame reuses the warm upload";
}

TEST_F(RenderFixture, LinesAndOutlinesDraw)
{
    AddCamera({ 0, 0, -4 }, { 0, 0, 0 }, { 0, 0, 0, 1 });
    auto& line = driver.world.CreateObject("Line").AddComponent<LineRenderer>();
    line.SetPositions({ { -3, -1, 0 }, { 3, -1, 0 } });
    line.startWidth = line.endWidth = 0.3f;
    line.startColor = line.endColor = { 0, 1, 0, 1 };
    // Raised by 0.6, the cube spans y from 0.1 to 1.1 and stays clear of the line at y = -1.
    auto& cube = AddMesh("Cube", Mesh::Cube(1.0f), Solid("Unlit", { 1, 0, 0, 1 }), { 0, 0.6f, 0 });
    auto& outline = cube.Owner().AddComponent<Outline>();
    outline.color = { 1, 1, 0, 1 };
    outline.width = 4.0f;
    driver.Step();
    Image img = Frame();
    Vec3 onLine = Camera::Main(driver.world)->WorldToScreenPoint({ 0, -1, 0 });
    EXPECT_TRUE(Near(PixelAt(img, int(onLine.x), int(onLine.y)), { 0, 1, 0, 1 })) << "the line covers its path, got " << Str(PixelAt(img, int(onLine.x), int(onLine.y)));
    // This is the middle of the front face's top edge, 3.5 units from the camera. Two pixels above
    // it falls within the 4 pixel outline, and four pixels below it falls on the cube.
    Vec3 top = Camera::Main(driver.world)->WorldToScreenPoint({ 0, 1.1f, -0.5f });
    EXPECT_TRUE(Near(PixelAt(img, int(top.x), int(top.y) + 2), { 1, 1, 0, 1 })) << "the outline rims the cube's top edge, got " << Str(PixelAt(img, int(top.x), int(top.y) + 2));
    EXPECT_TRUE(Near(PixelAt(img, W / 2, int(top.y) - 4), { 1, 0, 0, 1 })) << "the cube itself keeps its colour inside the rim";
    outline.width = 0.0f;
    driver.Step();
    // The cube has not moved, so the pixel that held the rim must now show the black background.
    EXPECT_TRUE(Near(PixelAt(Frame(), int(top.x), int(top.y) + 2), { 0, 0, 0, 1 })) << "width 0 draws no outline";
}

TEST_F(RenderFixture, CameraUiListDrawsInItsCameraPassAndIsHiddenByNearerGeometry)
{
    auto& cam = AddCamera({ 0, 0, -3 }, { 0, 0, 0 }, { 0, 0, 0, 1 });
    // A wall in front of the left half of the UI quad.
    auto& wall = AddMesh("Wall", Mesh::Quad(1.0f), Solid("Unlit", { 1, 0, 0, 1 }), { -0.6f, 0, -1 });
    (void)wall;
    UiDrawList list;
    // In camera space the vertices are world units, not pixels, and the list is drawn in the pass
    // of the camera it names.
    list.space = UiDrawSpace::Camera;
    list.camera = &cam;
    Vec4 c { 0, 1, 0, 1 };
    list.vertices = { { { -1, -0.5f, 0 }, { 0, 0 }, c }, { { -1, 0.5f, 0 }, { 0, 1 }, c }, { { 1, 0.5f, 0 }, { 1, 1 }, c }, { { 1, -0.5f, 0 }, { 1, 0 }, c } };
    list.indices = { 0, 1, 2, 0, 2, 3 };
    list.batches.push_back({ nullptr, false, false, Vec4(0), 0, 6 });
    renderer->SubmitUi(list);
    driver.Step();
    Image img = Frame();
    Vec3 right = cam.WorldToScreenPoint({ 0.6f, 0, 0 });
    // Seen from z = -3, the line to this point crosses the wall's plane at x = -0.4, within the
    // wall's -1.1 to -0.1. The line to the right-hand point crosses at 0.4 and passes it.
    Vec3 left = cam.WorldToScreenPoint({ -0.6f, 0, 0 });
    EXPECT_TRUE(Near(PixelAt(img, int(right.x), int(right.y)), c)) << "the world-space UI shows through its camera";
    EXPECT_TRUE(Near(PixelAt(img, int(left.x), int(left.y)), { 1, 0, 0, 1 })) << "nearer geometry hides camera UI behind it";
}

TEST(TwoWorlds, EachRendererDrawsItsOwnWorld)
{
    TestDriver tablet, headset;
    Renderer* a = InstallPlatformRenderer(tablet.world, { .headless = true, .width = 16, .height = 16 });
    Renderer* b = InstallPlatformRenderer(headset.world, { .headless = true, .width = 16, .height = 16 });
    // Either renderer may fail to start, and the comparison needs both.
    if (!a || !b) {
        GTEST_SKIP() << "EGL/OpenGL 3.3 could not be initialised headless";
    }
    auto addCam = [](World& w, Color bg) {
        auto& cam = w.CreateObject("Cam").AddComponent<Camera>();
        cam.clearFlags = CameraClearFlags::SolidColor;
        cam.backgroundColor = bg;
    };
    addCam(tablet.world, { 1, 0, 0, 1 });
    addCam(headset.world, { 0, 0, 1, 1 });
    // The worlds take turns for two rounds, so each also draws after the other has. Graphics state
    // leaking from one renderer to the other would then show.
    for (int i = 0; i < 2; ++i) {
        tablet.Step();
        headset.Step();
    }
    // Both pictures are read only after the last step of both worlds, so drawing one must not have
    // disturbed the other's result.
    auto ia = a->CaptureScreen(), ib = b->CaptureScreen();
    ASSERT_TRUE(ia && ib);
    EXPECT_EQ(ia->PixelAt(8, 8)[0], 255) << "the tablet shows its red background";
    EXPECT_EQ(ib->PixelAt(8, 8)[2], 255) << "the headset shows its blue background";
    EXPECT_EQ(ib->PixelAt(8, 8)[0], 0) << "the headset shows nothing of the tablet";
}

TEST(NullRenderer, DrawsNothingButKeepsTheSameApi)
{
    TestDriver driver;
    // Asks for no graphics context, so this test runs where the pixel tests are skipped.
    Renderer* r = Renderer::Install(driver.world, { .nullRenderer = true, .width = 320, .height = 200 });
    ASSERT_NE(r, nullptr) << "a null renderer always installs";
    EXPECT_TRUE(r->IsNull());
    EXPECT_EQ(Renderer::Of(driver.world), r) << "the renderer is the world's service";
    int calls = 0;
    // The size checks sit inside the callback, so the call count below is what proves that they
    // ran.
    r->RequestScreenCapture([&](const Image& img) {
        ++calls;
        EXPECT_EQ(img.width, 320) << "a blank capture has the screen's size";
        EXPECT_EQ(img.height, 200);
    });
    driver.Step();
    EXPECT_EQ(calls, 1) << "captures are still delivered after the frame";
    RenderTexture rt(8, 4);
    // Nothing has drawn into this texture, yet the read-back must succeed and have the texture's
    // size, not the screen's.
    auto img = rt.ReadPixels(driver.world);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 8) << "read-back of a render texture has its size";
}

// The studio preview: a car-paint sphere, a glass sphere and a cube on a
// ground plane, for a person to look at. Checks only that it was written.
TEST_F(RenderFixture, StudioPreviewIsWritten)
{
    // The fixture's 64 by 48 is too small to judge by eye. Resizing before the step makes the
    // frame come out at the new size.
    renderer->Resize(640, 400);
    auto& cam = AddCamera({ 0.0f, 1.6f, -4.6f }, { 0.0f, 0.45f, 0.0f });
    // Replaces the solid colour the helper sets, so the sky fills the background.
    cam.clearFlags = CameraClearFlags::Skybox;
    cam.fieldOfView = 40.0f;
    auto& settings = RenderSettings::Of(driver.world);
    settings.ambientSkyColor = { 0.42f, 0.44f, 0.48f, 1 };
    settings.ambientEquatorColor = { 0.34f, 0.34f, 0.35f, 1 };
    settings.ambientGroundColor = { 0.16f, 0.15f, 0.15f, 1 };
    // The same colour as the ground material further down; change the two together to keep them
    // matched.
    settings.environment.groundColor = { 0.42f, 0.42f, 0.43f, 1 };
    auto& sun = AddSun({ 50.0f, 35.0f, 0.0f }, 1.6f);
    sun.shadows = LightShadows::Soft;
    auto& fillObj = driver.world.CreateObject("Fill");
    fillObj.GetTransform().SetPosition({ -2.5f, 2.0f, -2.5f });
    auto& fill = fillObj.AddComponent<Light>();
    // A point light shines from its position and fades out by its range, so it is placed near the
    // objects, unlike the sun, which needs angles alone.
    fill.type = LightType::Point;
    fill.range = 8.0f;
    fill.intensity = 0.8f;
    fill.color = { 1.0f, 0.92f, 0.85f, 1 };

    auto ground = std::make_shared<Material>("Standard");
    ground->SetColor("_Color", { 0.42f, 0.42f, 0.43f, 1 });
    ground->SetFloat("_Smoothness", 0.35f);
    AddMesh("Ground", Mesh::Plane(60.0f), ground);

    auto paint = std::make_shared<Material>("CarPaint");
    for (const char* p : { "_Color", "_BaseColor" }) paint->SetColor(p, { 0.62f, 0.02f, 0.03f, 1 });
    paint->SetColor("_FresnelColor", { 0.35f, 0.0f, 0.05f, 1 });
    paint->SetColor("_FresnelColor2", { 0.1f, 0.0f, 0.02f, 1 });
    paint->SetFloat("_Fresnel_Power", 1.5f);
    paint->SetFloat("_Fresnel_Power2", 4.0f);
    paint->SetFloat("_Metallic", 0.6f);
    paint->SetFloat("_Fresnel_Metallic", 0.6f);
    paint->SetFloat("_Glossiness", 0.75f);
    paint->SetFloat("_Smoothness", 0.75f);
    paint->SetFloat("_Coat_Value", 1.0f);
    paint->SetFloat("_Dust", 0.0f);
    paint->SetVector("_Tiling_Flakes", { 60, 60, 0, 0 });
    paint->SetFloat("_Fresnel_Flakes", 0.6f);
    paint->SetColor("_FlakesColor", { 1, 0.85f, 0.8f, 1 });
    paint->SetFloat("_FlakesBumpStrength", 0.5f);
    // Each height rests its object on the ground at y = 0: this sphere of radius 0.6 sits at 0.6,
    // the glass one of 0.45 at 0.45, and the cube with edges of 0.7 at half that, 0.35.
    AddMesh("Paint", Mesh::Sphere(0.6f, 96, 48), paint, { -0.9f, 0.6f, 0.0f });

    auto glass = std::make_shared<Material>("Glass");
    glass->SetColor("_Color", { 0.75f, 0.85f, 0.95f, 0.25f });
    glass->SetFloat("_Surface", 1.0f);
    glass->SetFloat("_Blend", 0.0f);
    AddMesh("Glass", Mesh::Sphere(0.45f, 64, 32), glass, { 0.55f, 0.45f, -0.6f });

    auto cube = std::make_shared<Material>("Standard");
    cube->SetColor("_Color", { 0.85f, 0.82f, 0.75f, 1 });
    cube->SetFloat("_Metallic", 0.0f);
    cube->SetFloat("_Smoothness", 0.4f);
    auto& c = AddMesh("Cube", Mesh::Cube(0.7f), cube, { 1.0f, 0.35f, 0.6f });
    c.Owner().GetTransform().SetEulerAngles({ 0, 30, 0 });

    driver.Step();
    Image img = Frame();
    ASSERT_EQ(img.width, 640);
    auto path = std::filesystem::path(::testing::TempDir()) / "studio-preview.png";
    EXPECT_TRUE(ImageCodec::WritePng(img, path)) << "the preview is written to " << path;
    // An optional second copy goes to the path in this variable, for keeping the picture somewhere
    // other than the test's temporary folder. Unset, it is skipped.
    if (const char* out = std::getenv("VORDI_RENDER_PREVIEW")) {
        EXPECT_TRUE(ImageCodec::WritePng(img, out)) << "the preview is written to " << out;
    }
}

}

namespace engine::testing {

// A camera's post-processing profile: bloom spreads a bright patch's light
// onto the dark around it, exposure and the tone curve change lit colours,
// and a disabled volume or one with no profile changes nothing.
TEST_F(RenderFixture, APostProcessingProfileShapesItsCamerasPicture)
{
    auto& cam = AddCamera({ 0, 0, -4 }, { 0, 0, 0 }, { 0, 0, 0, 1 });
    AddSun({ 0.0f, 0.0f, 0.0f });
    // Unlit white at full strength gives bloom its source, while the lit grey cube is there to
    // show exposure and tone changes.
    AddMesh("Patch", Mesh::Quad(1.0f), Solid("Unlit", { 1, 1, 1, 1 }));
    AddMesh("Grey", Mesh::Cube(0.6f), Solid("Standard", { 0.5f, 0.5f, 0.5f, 1 }), { -2.3f, 0, 0 });
    // No profile is set yet, so the first look serves as the untouched picture that the cases are
    // measured against.
    auto& volume = cam.Owner().AddComponent<PostProcessVolume>();

    struct Look {
        float halo; // just beside the patch
        float far;  // a corner of the screen
        float patch;
        float grey;
    };
    // Draws a frame with the current volume and samples it in four places. The halo is read three
    // pixels to the right of the patch's edge, and the grey at the centre of the cube's front
    // face.
    auto look = [&] {
        driver.Step();
        Image img = Frame();
        Vec3 edge = cam.WorldToScreenPoint({ 0.5f, 0, 0 });
        Vec3 grey = cam.WorldToScreenPoint({ -2.3f, 0, -0.3f });
        return Look { PixelAt(img, int(edge.x) + 3, H / 2).r, PixelAt(img, 0, H - 1).r, PixelAt(img, W / 2, H / 2).r, PixelAt(img, int(grey.x), int(grey.y)).g };
    };
    const Look plain = look();
    EXPECT_LT(plain.halo, 0.02f) << "with no profile the dark beside the patch stays dark";

    struct Case {
        const char* name;
        PostProcessProfile profile;
        bool glows;
        // Only the direction of the change is stated, so the cases do not depend on exact tone
        // values.
        int greyOrder; // -1 darker than plain, 0 the same, 1 brighter
    };
    // A case names only the settings it changes and the rest keep their defaults. The threshold of
    // 1 equals the patch's own brightness, so nothing rises above it and no glow may appear.
    const Case cases[] {
        { "bloom", { .bloomIntensity = 1.0f, .bloomThreshold = 0.5f }, true, 0 },
        { "bloom over a threshold nothing reaches", { .bloomIntensity = 1.0f, .bloomThreshold = 1.0f }, false, 0 },
        { "exposure doubled", { .exposure = 2.0f }, false, 1 },
        { "exposure halved", { .exposure = 0.5f }, false, -1 },
        { "filmic curve", { .toneMapper = ToneMapper::Filmic }, false, 1 },
    };
    for (const Case& c : cases) {
        // A fresh profile per case keeps settings from carrying over from the one before.
        volume.profile = std::make_shared<PostProcessProfile>(c.profile);
        const Look l = look();
        if (c.glows) {
            EXPECT_GT(l.halo, plain.halo + 0.05f) << c.name << ": the patch's light spreads beside it";
        } else {
            EXPECT_NEAR(l.halo, plain.halo, 0.01f) << c.name << ": nothing glows";
        }
        EXPECT_LT(l.far, 0.02f) << c.name << ": the far corner stays dark";
        // The patch stays white even with exposure halved, since it is unlit and exposure here
        // acts on lit colours.
        EXPECT_NEAR(l.patch, 1.0f, 0.01f) << c.name << ": the patch itself keeps its white";
        const float d = l.grey - plain.grey;
        if (c.greyOrder == 0) {
            EXPECT_NEAR(d, 0.0f, 0.01f) << c.name << ": lit grey unchanged";
        } else {
            // Multiplying by the order turns the expected direction positive: a change of -0.1
            // with order -1 gives 0.1 and passes, while a change the wrong way comes out negative.
            EXPECT_GT(d * float(c.greyOrder), 0.03f) << c.name << ": lit grey " << plain.grey << " -> " << l.grey;
        }
    }

    // This profile would both glow and brighten the grey, as the cases above showed, so a volume
    // that still acted could not go unnoticed.
    volume.profile = std::make_shared<PostProcessProfile>(PostProcessProfile { .exposure = 2.0f, .bloomIntensity = 1.0f, .bloomThreshold = 0.5f });
    for (const char* how : { "disabled", "without a profile" }) {
        // The first round switches the volume off with its profile in place; the second switches
        // it on and drops the profile. The order matters, because after the reset there is no
        // profile left to ignore.
        volume.SetEnabled(std::string(how) != "disabled");
        if (volume.IsEnabled()) {
            volume.profile.reset();
        }
        const Look l = look();
        EXPECT_NEAR(l.halo, plain.halo, 0.01f) << "a volume " << how << " adds no glow";
        EXPECT_NEAR(l.grey, plain.grey, 0.01f) << "a volume " << how << " keeps the exposure";
    }
}

}
