/*
 * Checks a screen fade that draws a quad in front of the camera and hides the view by the quad's
 * alpha. Two levels feed it: the fade level, which FadeIn and FadeOut move over time, and a UI
 * level that is set directly. The tests build a fade on a camera, set levels or ask for fades,
 * step the driver and compare the results, often frame by frame. The rest cover the advice text,
 * the quad's geometry and what remains after destruction.
 */
#include "UI/ScreenFade.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace engine;

// A fade on a camera object, its tunables set before its creation step as a
// scene builder sets them. Fades last one second, 50 frames of 0.02 s.
ScreenFade& MakeFade(SceneObject& camera, bool fadeOnStart, bool startFaded = false)
{
    camera.SetActive(false);
    auto& fade = camera.AddComponent<ScreenFade>();
    fade.fadeTime = 1.0f;
    fade.fadeOnStart = fadeOnStart;
    fade.startFaded = startFaded;
    camera.SetActive(true);
    return fade;
}

// The driver must be declared before the camera, whose initialiser uses its world. fade is null
// until Make runs, and the helpers below dereference it, so each test calls Make first.
struct ScreenFadeTest : ::testing::Test {
    TestDriver d;
    SceneObject& camera { d.world.CreateObject("Camera") };
    ScreenFade* fade { nullptr };

    ScreenFade& Make() { return *(fade = &MakeFade(camera, false)); }

    // What the quad draws: its colour's alpha, or -1 while it is not drawn.
    float DrawnAlpha() const
    {
        // A missing renderer and a disabled one both count as not drawn. -1 is no valid alpha, so
        // this differs from a quad drawn at alpha 0.
        auto* renderer = fade->fadeRenderer.Get();
        if (!renderer || !renderer->IsEnabled()) {
            return -1.0f;
        }
        return renderer->SharedMaterial()->GetColor("_Color").a;
    }

    // The fade level after each of `frames` frames.
    std::vector<float> Levels(int frames)
    {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            d.Step();
            out.push_back(fade->currentAlpha);
        }
        return out;
    }
};

// Winding of a triangle seen from a camera at the origin looking down +z:
// the sign of the z of its face normal.
float FacingZ(const Mesh& mesh, size_t first)
{
    // first is a position in the index list, so the quad's second triangle starts at 3. For a =
    // (0, 0), b = (1, 0), c = (0, 1) the result is +1, and swapping b and c gives -1. The value is
    // not normalised; its sign is what counts.
    const auto& idx = mesh.GetIndices(0);
    Vec3 a = mesh.positions[idx[first]], b = mesh.positions[idx[first + 1]], c = mesh.positions[idx[first + 2]];
    return glm::cross(b - a, c - a).z;
}

}

TEST(ScreenFade, FadesRunOnRealTimeAfterTheirDelayAndEndExactly)
{
    struct Case {
        const char* name;
        bool fadeOut;
        float delay;
        float timeScale;
    };
    // The time scale varies but the expected timing does not. Run on game time, a scale of 0 would
    // never move the level, and at 0.25 the 0.3 s delay would last 1.2 s.
    const Case cases[] = {
        { "out, no delay", true, 0.0f, 1.0f },
        { "out, no delay, game paused", true, 0.0f, 0.0f },
        { "out after 0.5 s, game paused", true, 0.5f, 0.0f },
        { "in after 0.3 s, game at quarter speed", false, 0.3f, 0.25f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver local;
        auto& f = MakeFade(local.world.CreateObject("Camera"), false);
        local.Step();
        const float from = c.fadeOut ? 0.0f : 1.0f, to = c.fadeOut ? 1.0f : 0.0f;
        f.SetFadeLevel(from);
        local.world.GetTime().SetTimeScale(c.timeScale);

        c.fadeOut ? f.FadeOut(c.delay) : f.FadeIn(c.delay);
        // Even a zero delay lasts until the next frame; the fade's first step
        // is on the frame its delay ends.
        const int firstFadeFrame = std::max(1, static_cast<int>(c.delay / local.delta + 0.5f));
        // Adding 0.5 before the cast rounds to the nearest frame: at 0.02 s per frame a 0.5 s
        // delay gives frame 25 and 0.3 s gives frame 15, while no delay is raised to 1. The loop
        // stops one frame earlier, after 24, 14 or 0 steps.
        for (int i = 1; i < firstFadeFrame; ++i) {
            local.Step();
            EXPECT_EQ(f.currentAlpha, from) << "the level holds during the delay, frame " << i;
        }
        // The first of these 25 frames is also the fade's first step, so the level comes near 25 x
        // 0.02 = 0.5. The tolerance is one and a half frames.
        local.StepSeconds(0.5f);
        EXPECT_NEAR(f.currentAlpha, 0.5f, 0.03f) << "half the fade time brings the level half way";
        EXPECT_TRUE(f.isFading) << "the fade is running";
        local.StepSeconds(0.5f);
        EXPECT_EQ(f.currentAlpha, to) << "the fade ends exactly at its end level after fadeTime";
        local.StepSeconds(0.5f);
        EXPECT_EQ(f.currentAlpha, to) << "the level stays at the end";
        EXPECT_FALSE(f.isFading) << "and the fade reports that it no longer runs";
    }
}

TEST_F(ScreenFadeTest, LevelRisesSteadilyFrameByFrame)
{
    Make();
    d.Step();
    fade->FadeOut(0.0f);
    auto levels = Levels(55);
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GE(levels[i], levels[i - 1]) << "a fade-out never darkens less, frame " << i;
        // Two frames' share is 2 x 0.02 = 0.04; the extra 0.001 allows for rounding.
        EXPECT_LE(levels[i] - levels[i - 1], 0.041f) << "a frame adds at most two frames' share, frame " << i;
    }
    EXPECT_GT(levels.front(), 0.0f) << "the fade starts on the frame after it was asked";
    EXPECT_EQ(levels.back(), 1.0f) << "and ends fully dark";
}

TEST_F(ScreenFadeTest, QuadShowsTheLargerLevelAndIsNotDrawnWhenBothAreZero)
{
    struct Case {
        float level;
        float uiLevel;
        float storedUiLevel;
        float drawn; // -1: not drawn
    };
    // The UI level is clamped before the two are compared: 1.5 is stored as 1 and wins over 0.2,
    // while -0.5 is stored as 0 and loses to 0.7.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, -1.0f },
        { 0.3f, 0.0f, 0.0f, 0.3f },
        { 0.2f, 0.6f, 0.6f, 0.6f },
        { 0.2f, 1.5f, 1.0f, 1.0f },
        { 0.7f, -0.5f, 0.0f, 0.7f },
        { 0.0f, -2.0f, 0.0f, -1.0f },
    };
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", ui level " + std::to_string(c.uiLevel));
        // No frame is stepped between these calls and the checks, so the calls themselves must
        // update the quad and switch it back on after the first row hid it.
        fade->SetUIFade(c.uiLevel);
        fade->SetFadeLevel(c.level);
        EXPECT_EQ(fade->uiFadeAlpha, c.storedUiLevel) << "the second level is clamped to [0, 1]";
        EXPECT_FLOAT_EQ(DrawnAlpha(), c.drawn) << "the quad shows the larger level, and nothing at 0";
    }
    Color colour = fade->fadeMaterial->GetColor("_Color");
    EXPECT_FLOAT_EQ(colour.r, 0.01f) << "the quad keeps the fade colour's red";
    EXPECT_FLOAT_EQ(colour.b, 0.01f) << "and its blue";
    EXPECT_EQ(fade->fadeMaterial->RenderQueue(), 5000) << "the quad draws after everything else";
    EXPECT_TRUE(fade->fadeMaterial->IsTransparent()) << "the quad blends by its alpha";
}

TEST_F(ScreenFadeTest, FullUiLevelKeepsTheViewDarkThroughAFadeIn)
{
    Make();
    d.Step();
    fade->SetUIFade(1.5f);
    fade->SetFadeLevel(1.0f);
    fade->FadeIn(0.0f);
    // Sixty frames run 10 past the fade's 50, so the quad is also checked when the fade level is 0
    // and the UI level alone keeps it dark.
    for (int i = 0; i < 60; ++i) {
        d.Step();
        ASSERT_EQ(DrawnAlpha(), 1.0f) << "the quad stays fully dark while the fade level falls, frame " << i;
    }
    EXPECT_EQ(fade->currentAlpha, 0.0f) << "the fade level itself reached 0";
}

TEST(ScreenFade, FirstFrameLevelThenTheStartFade)
{
    struct Case {
        bool fadeOnStart;
        bool startFaded;
        float firstFrame;
        bool fades;
    };
    // startFaded matters only together with fadeOnStart. With fadeOnStart alone the first frame is
    // clear, and the fade then starts from dark on the second.
    const Case cases[] = {
        { true, false, 0.0f, true },
        { true, true, 1.0f, true },
        { false, true, 0.0f, false },
        { false, false, 0.0f, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("fadeOnStart ") + (c.fadeOnStart ? "on" : "off") + ", startFaded " + (c.startFaded ? "on" : "off"));
        TestDriver local;
        auto& f = MakeFade(local.world.CreateObject("Camera"), c.fadeOnStart, c.startFaded);
        local.Step();
        EXPECT_EQ(f.currentAlpha, c.firstFrame) << "the first frame shows the start level";
        local.Step();
        if (c.fades) {
            EXPECT_GT(f.currentAlpha, 0.9f) << "from the next frame the start fade runs from dark";
        } else {
            EXPECT_EQ(f.currentAlpha, 0.0f) << "without the start fade the view stays clear";
            EXPECT_FALSE(f.isFading) << "and no fade runs";
        }
        local.StepSeconds(1.1f);
        EXPECT_EQ(f.currentAlpha, 0.0f) << "after fadeTime the view is clear";
        auto* renderer = f.fadeRenderer.Get();
        ASSERT_NE(renderer, nullptr) << "the quad's renderer exists";
        EXPECT_FALSE(renderer->IsEnabled()) << "a clear view draws no quad";
    }
}

TEST_F(ScreenFadeTest, AdviceShowsOnlyAboveFourFifthsAndWhenAllowed)
{
    Make();
    auto& adviceObject = camera.CreateChild("Advice");
    auto& advice = adviceObject.AddComponent<ui::Text>();
    fade->fadeOutAdvice = &advice;
    struct Case {
        float level;
        bool allowed;
        bool shown;
    };
    // The threshold is strict: 0.8 itself keeps the advice hidden and 0.81 shows it. Forbidding it
    // outweighs even a level of 1.
    const Case cases[] = {
        { 0.5f, true, false },
        { 0.8f, true, false },
        { 0.81f, true, true },
        { 1.0f, true, true },
        { 1.0f, false, false },
        { 0.0f, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.allowed ? ", allowed" : ", forbidden"));
        c.allowed ? fade->ActivateAdvice() : fade->DesactivateAdvice();
        fade->SetFadeLevel(c.level);
        d.Step();
        EXPECT_EQ(adviceObject.ActiveSelf(), c.shown) << "the advice shows exactly above 0.8 when allowed";
    }
    // The UI level alone does not bring the advice.
    fade->SetFadeLevel(0.0f);
    fade->SetUIFade(1.0f);
    d.Step();
    EXPECT_FALSE(adviceObject.ActiveSelf()) << "the advice follows the fade level, not the UI level";

    // Forbidden first, so that the advice can reappear only if the call with a text also allows
    // it.
    fade->DesactivateAdvice();
    fade->ActivateAdvice("[FADE_ADVICE]");
    fade->SetFadeLevel(1.0f);
    d.Step();
    EXPECT_EQ(advice.text, "[FADE_ADVICE]") << "ActivateAdvice with a text sets it";
    EXPECT_TRUE(adviceObject.ActiveSelf()) << "and allows the advice again";
}

TEST_F(ScreenFadeTest, QuadCoversTheViewFacingTheCameraAndGoesWithTheComponent)
{
    Make();
    auto* filter = fade->fadeMesh.Get();
    ASSERT_NE(filter, nullptr) << "the fade made its mesh holder";
    ASSERT_NE(filter->mesh, nullptr) << "holding a mesh";
    const Mesh& quad = *filter->mesh;
    ASSERT_TRUE(quad.IsValid()) << "the quad is a valid mesh";
    ASSERT_EQ(quad.VertexCount(), 4u) << "one quad of four vertices";
    // At distance 1 a reach of 2 puts each edge atan(2), about 63 degrees, off the axis, so the
    // quad fills a field of view of up to about 126 degrees.
    for (const auto& p : quad.positions) {
        EXPECT_EQ(p.z, 1.0f) << "the quad lies one metre ahead";
        EXPECT_EQ(std::abs(p.x), 2.0f) << "and reaches 2 m to either side";
        EXPECT_EQ(std::abs(p.y), 2.0f) << "and 2 m up and down";
    }
    // The engine's own quad faces a camera looking down +z; the fade quad
    // must wind the same way or back-face culling drops it.
    Mesh reference = Mesh::Quad(1.0f);
    ASSERT_EQ(quad.GetIndices(0).size(), 6u) << "two triangles";
    // The product is positive when both normals point the same way along z, so the check does not
    // depend on which sign the engine treats as the front.
    for (size_t t = 0; t < 6; t += 3) {
        EXPECT_GT(FacingZ(quad, t) * FacingZ(reference, 0), 0.0f) << "triangle " << t / 3 << " faces the camera";
    }
    EXPECT_EQ(fade->fadeMaterial->ShaderName(), ScreenFade::FadeShader) << "the quad draws unlit";

    // Only the component is destroyed, so the camera can still be asked what is left on it. The
    // fade pointer must not be used after this.
    d.world.Destroy(*fade);
    d.Step();
    EXPECT_EQ(camera.GetComponent<ScreenFade>(), nullptr) << "the fade is gone";
    EXPECT_EQ(camera.GetComponent<MeshRenderer>(), nullptr) << "its renderer went with it";
    EXPECT_EQ(camera.GetComponent<MeshFilter>(), nullptr) << "and its mesh holder";
}

TEST_F(ScreenFadeTest, DestroyingTheObjectMidFadeIsClean)
{
    Make();
    d.Step();
    fade->FadeOut(0.0f);
    fade->FadeIn(0.2f);
    // The fade-in's 0.2 s delay has passed by then and about 0.1 s of its one second has run, so
    // the camera is destroyed while a fade is in progress.
    d.StepSeconds(0.3f);
    d.world.Destroy(camera);
    d.Step(3);
    EXPECT_EQ(d.world.Routines().Count(), 0u) << "no fade outlives its component";
}
