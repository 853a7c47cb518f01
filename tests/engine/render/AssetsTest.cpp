/*
 * Checks the data side of rendering without drawing anything: colour parsing, material properties
 * and queues, per-renderer material copies, mesh winding and normals, bounding boxes and texture
 * row order. Most tests build their objects directly; only the renderer test needs a driver,
 * because its components live on scene objects. The expected numbers are small enough to be
 * followed by hand.
 */
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace engine {

// One input text and its colour; nullopt means that the parser must refuse the text.
struct HtmlCase {
    const char* text;
    std::optional<Color> expected;
};

class HtmlColor : public ::testing::TestWithParam<HtmlCase> { };

TEST_P(HtmlColor, Parses)
{
    auto got = Color::ParseHtmlColor(GetParam().text);
    // This has to stop the test on a mismatch, because the block below dereferences the expected
    // value whenever parsing succeeded.
    ASSERT_EQ(got.has_value(), GetParam().expected.has_value()) << "'" << GetParam().text << "' parses exactly when it is valid";
    if (got) {
        Color e = *GetParam().expected;
        EXPECT_NEAR(got->r, e.r, 1e-6f) << GetParam().text;
        EXPECT_NEAR(got->g, e.g, 1e-6f) << GetParam().text;
        EXPECT_NEAR(got->b, e.b, 1e-6f) << GetParam().text;
        EXPECT_NEAR(got->a, e.a, 1e-6f) << GetParam().text;
    }
}

// Short forms double each digit, so the A in #F0A becomes AA, which is 170. An alpha of 80 in hex
// is 128, and 33 is 51, or 0.2 of 255. The hash may be left out before hex digits, but it is not
// allowed before a colour name.
INSTANTIATE_TEST_SUITE_P(Render, HtmlColor,
    ::testing::Values(HtmlCase { "#FF0000", Color(1, 0, 0, 1) }, HtmlCase { "#00ff0080", Color(0, 1, 0, 128.0f / 255) }, HtmlCase { "#F0A", Color(1, 0, 170.0f / 255, 1) },
        HtmlCase { "336699", Color(0.2f, 0.4f, 0.6f, 1) }, HtmlCase { "red", Color(1, 0, 0, 1) }, HtmlCase { "Grey", Color(128.0f / 255, 128.0f / 255, 128.0f / 255, 1) },
        HtmlCase { "#GG0000", std::nullopt }, HtmlCase { "#12345", std::nullopt }, HtmlCase { "", std::nullopt }, HtmlCase { "#red", std::nullopt },
        HtmlCase { "notacolour", std::nullopt }));

TEST(Material, UnsetPropertiesReadAsShaderDefaultsAndSetOnesAsSet)
{
    Material m("CarPaint");
    EXPECT_TRUE(m.HasProperty("_Coat_Value")) << "car paint declares its clear coat";
    EXPECT_FALSE(m.HasProperty("_Exposure")) << "an undeclared, unset property is absent";
    m.SetFloat("_Exposure", 0.05f);
    EXPECT_TRUE(m.HasProperty("_Exposure")) << "a set property is present";
    m.SetVector("_Tiling_Flakes", { 3, 4, 0, 0 });
    EXPECT_EQ(m.GetVector("_Tiling_Flakes"), Vec4(3, 4, 0, 0));
    // Whole numbers survive storage as floats exactly up to 2^24, so small enum-like values such
    // as this one come back unchanged.
    m.SetInt("_SrcBlend", 5);
    EXPECT_EQ(m.GetInt("_SrcBlend"), 5) << "integers round-trip through floats";
    EXPECT_EQ(m.RenderQueue(), 2000) << "car paint is opaque";
}

TEST(Material, QueueFollowsSurfaceAndMode)
{
    Material glass("Glass");
    EXPECT_EQ(glass.RenderQueue(), 3000) << "glass is transparent by default";
    glass.SetFloat("_Surface", 0);
    EXPECT_EQ(glass.RenderQueue(), 2000) << "opaque glass (driving) draws with the opaque queue";
    Material fade("Standard");
    fade.SetFloat("_Mode", 2);
    EXPECT_TRUE(fade.IsTransparent()) << "fade mode blends";
    // The mode still says fade, so the change in the answer shows that IsTransparent follows the
    // explicit queue and not the mode.
    fade.renderQueue = 2450;
    EXPECT_FALSE(fade.IsTransparent()) << "an explicit queue wins";
}

TEST(MeshRenderer, InstanceMaterialsAreCopiedOnceAndLeaveTheSharedOneAlone)
{
    TestDriver driver;
    auto shared = std::make_shared<Material>("Standard");
    shared->SetColor("_Color", { 1, 0, 0, 1 });
    auto& a = driver.world.CreateObject("A").AddComponent<MeshRenderer>();
    auto& b = driver.world.CreateObject("B").AddComponent<MeshRenderer>();
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    // The first call clones the shared material and puts the clone into this renderer's slot.
    // Later calls find the clone there and return it, so edits made through it persist.
    auto instance = a.GetMaterial();
    EXPECT_NE(instance, shared) << "the renderer gets its own copy";
    EXPECT_EQ(a.GetMaterial(), instance) << "the copy is made once";
    instance->SetColor("_Color", { 0, 0, 1, 1 });
    EXPECT_EQ(shared->GetColor("_Color"), Color(1, 0, 0, 1)) << "editing the instance leaves the shared material alone";
    EXPECT_EQ(b.SharedMaterial(), shared) << "other renderers keep the shared material";
    EXPECT_EQ(a.SharedMaterial(), instance) << "after instancing the renderer's shared slot is its copy";
}

TEST(Mesh, PrimitivesAreValidAndFaceOutwards)
{
    for (Mesh m : { Mesh::Cube(2.0f), Mesh::Sphere(1.0f, 16, 8), Mesh::Plane(4.0f), Mesh::Quad(1.0f) }) {
        // Validity is checked first because the loop below uses the indices to address positions
        // and normals without any range check.
        ASSERT_TRUE(m.IsValid()) << m.name;
        const auto& idx = m.GetIndices(0);
        for (size_t i = 0; i < idx.size(); i += 3) {
            Vec3 a = m.positions[idx[i]], b = m.positions[idx[i + 1]], c = m.positions[idx[i + 2]];
            Vec3 n = glm::cross(b - a, c - a);
            // Summing the three vertex normals gives the triangle's average direction, which also
            // works on the sphere, where they differ. A positive dot product means that the
            // winding agrees with it; a triangle of zero area gives 0 and fails.
            Vec3 stored = m.normals[idx[i]] + m.normals[idx[i + 1]] + m.normals[idx[i + 2]];
            ASSERT_GT(glm::dot(n, stored), 0.0f) << m.name << ": triangle " << i / 3 << " winds with its normals (front faces outwards)";
        }
    }
    Mesh cube = Mesh::Cube(2.0f);
    EXPECT_EQ(cube.bounds.extents, Vec3(1.0f)) << "the cube's bounds are its half size";
}

TEST(Mesh, RecalculateNormalsMatchesTheFacesAndBadIndicesAreCaught)
{
    Mesh m = Mesh::Cube(1.0f);
    auto expected = m.normals;
    // Clearing the normals ensures that the comparison sees recalculated values and not the ones
    // the cube was built with.
    m.normals.clear();
    m.RecalculateNormals();
    ASSERT_EQ(m.normals.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_LT(glm::length(m.normals[i] - expected[i]), 1e-5f) << "vertex " << i << " gets its face normal back";
    }
    m.SetTriangles({ 0, 1, 99 }, 1);
    EXPECT_FALSE(m.IsValid()) << "an index past the vertices makes the mesh invalid";
}

TEST(Bounds, TransformedHoldsEveryCorner)
{
    Bounds b { { 1, 0, 0 }, { 1, 2, 3 } };
    // Scaling by 2 and turning by 90 degrees about y changes the extents from (1, 2, 3) to (6, 4,
    // 2), so a box that ignored the rotation would miss some corners.
    Mat4 m = Math::TRS({ 5, 0, 0 }, Math::Euler(0, 90, 0), Vec3(2.0f));
    Bounds w = b.Transformed(m);
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the sign on x, y and z. For i = 5 the signs are +, -, +,
        // which gives the corner (2, -2, 3).
        Vec3 corner = b.center + b.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        Vec3 p = Vec3(m * Vec4(corner, 1.0f));
        // The box is widened by a small margin because its corners lie exactly on the faces, where
        // rounding could put them just outside.
        EXPECT_TRUE(Bounds({ w.center, w.extents + Vec3(1e-4f) }).Contains(p)) << "corner " << i << " is inside the world box";
    }
    Bounds e { { 0, 0, 0 }, { 0, 0, 0 } };
    // Each axis grows separately: y = -1 lowers the minimum only, so the maximum stays at 0 on
    // that axis.
    e.Encapsulate(Vec3(2, -1, 0));
    EXPECT_EQ(e.Max(), Vec3(2, 0, 0)) << "encapsulate grows the box to the point";
}

TEST(Texture2D, ImagesAreStoredBottomRowFirstAndUpdatesStayInside)
{
    Image img;
    img.width = 1;
    img.height = 2;
    img.pixels = { 255, 0, 0, 255, 0, 0, 255, 255 }; // top red, bottom blue
    auto t = Texture2D::FromImage(img, false);
    // Byte 2 is the blue channel of the first stored pixel, and only the bottom pixel of the
    // picture has blue.
    EXPECT_EQ(t->Pixels()[2], 255) << "row 0 (v = 0) is the picture's bottom row";
    EXPECT_EQ(t->GetImage().pixels, img.pixels) << "GetImage gives the picture back top row first";
    uint8_t px[4] { 1, 2, 3, 4 };
    // Starting at row 1 with a height of 2 would end at row 3 of a texture with 2 rows. The buffer
    // also holds just one pixel, so the refusal must come before any copying.
    EXPECT_FALSE(t->Update(0, 1, 1, 2, px, 4)) << "a block leaving the texture is refused";
    EXPECT_TRUE(t->Update(0, 1, 1, 1, px, 4));
    // A row is one pixel of 4 bytes, so row 1 starts at byte 4.
    EXPECT_EQ(t->Pixels()[4], 1) << "the block lands at its row";
}

}
