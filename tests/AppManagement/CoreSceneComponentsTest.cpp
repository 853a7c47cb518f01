/*
 * Exercises camera presets, code following, material fading and window dragging in a small world
 * owned by a TestDriver. Each test builds its objects, calls a component directly or advances
 * frames with Step, and then reads transforms, materials or preferences back. Start-up work
 * happens inside Step, so the fields and objects it depends on are set before the first one. The
 * fixtures build their objects in member initialisers, which makes the order of their members
 * matter.
 */
#include "AppManagement/AttachToQRCode.h"
#include "AppManagement/MaterialModifier.h"
#include "AppManagement/QRCodeIdentifier.h"
#include "AppManagement/UIElementDrag.h"
#include "AppManagement/WebGLTools.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Three camera presets and a camera, with the tool on an inactive object so
// that its start step (which removes it on this platform) never runs.
class WebGLToolsPresets : public testing::Test {
protected:
    void SetUp() override
    {
        tools.cam = Ref<Camera>(&d.world.CreateObject("Cam").AddComponent<Camera>());
        for (int i = 0; i < 3; ++i) {
            auto& preset = d.world.CreateObject("Preset" + std::to_string(i));
            // Position and yaw both depend on i, so landing on the wrong preset fails the
            // comparison: preset 2 sits at x = 2 with a yaw of 60 degrees, preset 0 at x = 0 with
            // none.
            preset.GetTransform().SetPositionAndRotation({ float(i), 1.0f, -5.0f }, Math::Euler(0.0f, 30.0f * float(i), 0.0f));
            tools.cameraPos.emplace_back(preset);
        }
    }
    TestDriver d;
    // Members are initialised in declaration order: the driver first, then this object from its
    // world, then the tool on this object. The object is made inactive inside the initialiser,
    // before the component is added; switching it off later would leave the tool on an active
    // object for a while.
    SceneObject& holder { [this]() -> SceneObject& { auto& o = d.world.CreateObject("Tools"); o.SetActive(false); return o; }() };
    WebGLTools& tools { holder.AddComponent<WebGLTools>() };
};

}

TEST_F(WebGLToolsPresets, PresetsWrapAroundBothWays)
{
    struct Case {
        const char* name;
        int from;
        bool next;
        int to;
    };
    const Case cases[] = {
        { "next from the first", 0, true, 1 },
        { "next from the last goes to the first", 2, true, 0 },
        { "previous from the first goes to the last", 0, false, 2 },
        { "previous from the middle", 1, false, 0 },
    };
    for (const auto& c : cases) {
        tools.currentCamPosition = c.from;
        // These are plain calls, so they work although the tool's object is inactive, and the
        // camera is expected at its new place without a Step. With three presets, next from 2
        // gives 0 and previous from 0 gives 2.
        c.next ? tools.NextCam() : tools.PreviousCam();
        EXPECT_EQ(tools.currentCamPosition, c.to) << c.name;
        auto& preset = tools.cameraPos[size_t(c.to)]->GetTransform();
        auto& camera = tools.cam->GetTransform();
        EXPECT_EQ(camera.Position(), preset.Position()) << c.name << ": the camera takes the preset's position";
        // Rotations are compared by the angle between them, with a small tolerance, because
        // copying through a transform may leave rounding differences.
        EXPECT_LT(Math::Angle(camera.Rotation(), preset.Rotation()), 0.01f) << c.name << ": and its rotation";
    }
}

TEST_F(WebGLToolsPresets, OnThisPlatformItHidesItsCameraAndRemovesItself)
{
    // Taken before the step because the tool removes itself there; from then on the fixture's
    // tools reference must not be used.
    SceneObject& camera = tools.cam->Owner();
    holder.SetActive(true);
    d.Step();
    EXPECT_FALSE(camera.ActiveSelf()) << "the web build's camera is hidden on Android";
    EXPECT_EQ(holder.GetComponent<WebGLTools>(), nullptr) << "the tool removes itself";
    EXPECT_TRUE(holder.ActiveSelf()) << "its object stays";
}

namespace {

// Places an object with an identifier in the world, turned by 45 degrees so that a follower which
// never copies the rotation is caught by the angle check.
SceneObject& Code(World& world, const std::string& name, const std::string& identifier, Vec3 position)
{
    auto& o = world.CreateObject(name);
    o.AddComponent<QRCodeIdentifier>().identifier = identifier;
    o.GetTransform().SetPositionAndRotation(position, Math::Euler(0.0f, 45.0f, 0.0f));
    return o;
}

}

TEST(AttachToQRCode, FollowsTheLastMatchOfOneScanAndNeverScansAgain)
{
    TestDriver d;
    Code(d.world, "Other", "qr-wheel", { 9.0f, 0.0f, 0.0f });
    Code(d.world, "First", "qr-Door-1", { 1.0f, 0.0f, 0.0f });
    auto& last = Code(d.world, "Last", "QR-DOOR-2", { 2.0f, 0.0f, 0.0f });
    auto& follower = d.world.CreateObject("Follower");
    auto& attach = follower.AddComponent<AttachToQRCode>();
    // Written in lower case on purpose. After start it reads "DOOR", which is found in both
    // "qr-Door-1" and "QR-DOOR-2" only if the identifiers are compared without regard to case;
    // "qr-wheel" does not contain it.
    attach.targetSceneObjectName = "door";
    d.Step();
    EXPECT_EQ(attach.targetSceneObjectName, "DOOR") << "the name is upper-cased at start";
    ASSERT_EQ(attach.target.Get(), &last) << "of two matches in other cases, the one met last wins";
    EXPECT_EQ(follower.GetTransform().Position(), Vec3(2.0f, 0.0f, 0.0f)) << "the follower takes the code's position";
    EXPECT_LT(Math::Angle(follower.GetTransform().Rotation(), last.GetTransform().Rotation()), 0.01f) << "and its rotation";

    // This code also matches and is created after the current target, so a second scan would be
    // expected to pick it. The target still being the old one shows that no such scan took place.
    Code(d.world, "Later", "QR-DOOR-3", { 3.0f, 0.0f, 0.0f });
    last.GetTransform().SetPosition({ 5.0f, 0.0f, 0.0f });
    d.Step();
    EXPECT_EQ(attach.target.Get(), &last) << "with a target no frame scans again";
    EXPECT_EQ(follower.GetTransform().Position(), Vec3(5.0f, 0.0f, 0.0f)) << "the target is followed as it moves";
}

TEST(AttachToQRCode, KeepsScanningUntilACodeMatches)
{
    TestDriver d;
    Code(d.world, "Other", "qr-wheel", { 9.0f, 0.0f, 0.0f });
    auto& follower = d.world.CreateObject("Follower");
    // A position away from the origin, so a follower that jumped to a default position would be
    // noticed.
    follower.GetTransform().SetPosition({ 0.0f, 7.0f, 0.0f });
    auto& attach = follower.AddComponent<AttachToQRCode>();
    attach.targetSceneObjectName = "Hood";
    // Several frames pass without a match, which shows that a failed scan does not end the search;
    // the code added below is then found in a single step.
    d.Step(3);
    EXPECT_FALSE(attach.target) << "no identifier contains the name";
    EXPECT_EQ(follower.GetTransform().Position(), Vec3(0.0f, 7.0f, 0.0f)) << "without a target nothing moves";
    auto& hood = Code(d.world, "Hood", "qr-hood", { 4.0f, 0.0f, 0.0f });
    d.Step();
    EXPECT_EQ(attach.target.Get(), &hood) << "a code that appears later is found";
}

namespace {

// A mesh with two materials: a translucent red one in mode 0 and an opaque
// green one in mode 3.
class MaterialModifierTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto red = std::make_shared<Material>();
        red->SetMainColor({ 1.0f, 0.0f, 0.0f, 0.8f });
        red->SetFloat("_Mode", 0.0f);
        auto green = std::make_shared<Material>();
        green->SetMainColor({ 0.0f, 1.0f, 0.0f, 1.0f });
        green->SetFloat("_Mode", 3.0f);
        // Both materials are in place before the first step, so the modifier starts on a renderer
        // that already has its initial colours and modes.
        renderer.SetSharedMaterials({ red, green });
        d.Step();
    }
    // Reads the renderer's own materials afresh on each call, not the shared ones, which a later
    // test expects to stay unchanged.
    Material& At(size_t i) { return *renderer.Materials()[i]; }

    TestDriver d;
    SceneObject& object { d.world.CreateObject("Body") };
    MeshRenderer& renderer { object.AddComponent<MeshRenderer>() };
    MaterialModifier& modifier { object.AddComponent<MaterialModifier>() };
};

}

// Each fade is the given value times the material's initial alpha: 0.5 gives 0.8 * 0.5 = 0.4 for
// red and 1.0 * 0.5 = 0.5 for green. A second 0.5 gives the same result, not 0.2, because it does
// not start from the current alpha. Below one both materials go to mode 2; from one upwards the
// initial modes 0 and 3 return, and a value of 2 leaves red at 0.8 rather than 1.6.
TEST_F(MaterialModifierTest, AlphaFadesFromTheInitialAlphaAndComesBack)
{
    struct Case {
        const char* name;
        std::vector<float> values;
        float redAlpha, greenAlpha;
        float redMode, greenMode;
        bool shown;
    };
    const Case cases[] = {
        { "zero hides the renderer", { 0.0f }, 0.0f, 0.0f, 2.0f, 2.0f, false },
        { "half fades from the initial alpha", { 0.5f }, 0.4f, 0.5f, 2.0f, 2.0f, true },
        { "half twice does not compound", { 0.5f, 0.5f }, 0.4f, 0.5f, 2.0f, 2.0f, true },
        { "one brings the initial look back", { 0.5f, 1.0f }, 0.8f, 1.0f, 0.0f, 3.0f, true },
        { "one shows a hidden renderer again", { 0.0f, 1.0f }, 0.8f, 1.0f, 0.0f, 3.0f, true },
        { "above one is the initial look", { 2.0f }, 0.8f, 1.0f, 0.0f, 3.0f, true },
    };
    for (const auto& c : cases) {
        // The rows share one modifier, so each begins by restoring the initial look; otherwise a
        // renderer hidden by the first row would carry over into the next.
        modifier.SetAlpha(1.0f);
        for (float v : c.values) {
            modifier.SetAlpha(v);
        }
        EXPECT_FLOAT_EQ(At(0).GetMainColor().a, c.redAlpha) << c.name;
        EXPECT_FLOAT_EQ(At(1).GetMainColor().a, c.greenAlpha) << c.name;
        EXPECT_FLOAT_EQ(At(0).GetFloat("_Mode"), c.redMode) << c.name;
        EXPECT_FLOAT_EQ(At(1).GetFloat("_Mode"), c.greenMode) << c.name;
        EXPECT_EQ(renderer.IsEnabled(), c.shown) << c.name;
        EXPECT_FLOAT_EQ(At(0).GetMainColor().r, 1.0f) << c.name << ": red, green and blue are kept";
        EXPECT_FLOAT_EQ(At(1).GetMainColor().g, 1.0f) << c.name << ": red, green and blue are kept";
    }
}

TEST_F(MaterialModifierTest, ColourThenAlphaKeepsTheNewColourAndResetRestoresAll)
{
    // The new colour has alpha 1, yet the fade below must give red 0.5 * 0.8 = 0.4. An alpha taken
    // from this colour would give 0.5.
    modifier.SetColor({ 0.0f, 0.0f, 1.0f, 1.0f });
    modifier.SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(At(0).GetMainColor().b, 1.0f) << "a fade keeps the colour set before";
    EXPECT_FLOAT_EQ(At(0).GetMainColor().a, 0.4f) << "alpha comes from the initial alpha, not the set colour's";

    modifier.ResetColor();
    EXPECT_EQ(At(0).GetMainColor(), Color(1.0f, 0.0f, 0.0f, 0.8f)) << "reset gives the first material its initial colour";
    EXPECT_EQ(At(1).GetMainColor(), Color(0.0f, 1.0f, 0.0f, 1.0f)) << "reset gives the second material its initial colour";
    EXPECT_FLOAT_EQ(At(1).GetFloat("_Mode"), 3.0f) << "and its initial mode";
    EXPECT_EQ(renderer.SharedMaterials()[0]->GetMainColor(), Color(1.0f, 0.0f, 0.0f, 0.8f)) << "the shared material is never touched";
}

TEST(MaterialModifier, AnyModeSwitchesToAlphaBlending)
{
    for (float mode : { 0.0f, 2.0f, 3.0f }) {
        Material m;
        // Two keywords are switched on beforehand so that the checks below prove they are switched
        // off, and not merely that a new material lacks them.
        m.EnableKeyword("_ALPHATEST_ON");
        m.EnableKeyword("_ALPHAPREMULTIPLY_ON");
        MaterialModifier::SetMaterialMode(m, mode);
        EXPECT_FLOAT_EQ(m.GetFloat("_Mode"), mode) << "mode " << mode;
        // The blend factors and keywords are the same for all three modes; only the stored "_Mode"
        // value differs.
        EXPECT_EQ(m.GetInt("_SrcBlend"), 5) << "mode " << mode << ": source alpha";
        EXPECT_EQ(m.GetInt("_DstBlend"), 10) << "mode " << mode << ": one minus source alpha";
        EXPECT_FALSE(m.IsKeywordEnabled("_ALPHATEST_ON")) << "mode " << mode;
        EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON")) << "mode " << mode;
        EXPECT_FALSE(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON")) << "mode " << mode;
    }
}

TEST(UIElementDrag, AWindowNeverMovedKeepsItsScenePosition)
{
    TestDriver d;
    auto& window = d.world.CreateObject("Help");
    window.GetTransform().SetPosition({ 10.0f, 20.0f, 0.0f });
    window.AddComponent<UIElementDrag>();
    d.Step();
    EXPECT_EQ(window.GetTransform().Position(), Vec3(10.0f, 20.0f, 0.0f)) << "no saved keys, no move";
    // The key is the object's name followed by a suffix per axis, so windows that share a name
    // share a stored position.
    EXPECT_FALSE(d.world.GetPrefs().HasKey("Help-xWindow")) << "nothing is stored before a drag";
}

TEST(UIElementDrag, ADragMovesTheWindowWithThePointerAndTheNextRunFindsItThere)
{
    TestDriver d;
    auto& window = d.world.CreateObject("Help");
    window.GetTransform().SetPosition({ 300.0f, 400.0f, 5.0f });
    auto& drag = window.AddComponent<UIElementDrag>();
    d.Step();

    // The pointer reaches the component by two routes: the driver's touch feeds the input, and the
    // press event is handed over by direct call. Both use the same id and place, so the offset
    // does not depend on which of them is read.
    d.TouchDown(0, { 100.0f, 200.0f });
    d.Step();
    ui::PointerEventData press;
    press.pointerId = 0;
    press.position = { 100.0f, 200.0f };
    drag.OnPointerDown(press);
    EXPECT_TRUE(drag.dragging);
    // Worked out from the window at (300, 400, 5) and the pointer at (100, 200): 300 - 100 = 200
    // and 400 - 200 = 200.
    EXPECT_EQ(drag.offsetPosition, Vec3(200.0f, 200.0f, 5.0f)) << "offset: position minus pointer, z kept";

    // The move arrives only through the input and takes effect in the next step: 150 + 200 = 350
    // and 260 + 200 = 460.
    d.TouchMove(0, { 150.0f, 260.0f });
    d.Step();
    EXPECT_EQ(window.GetTransform().Position(), Vec3(350.0f, 460.0f, 5.0f)) << "the window keeps its offset to the pointer";

    d.TouchUp(0, { 150.0f, 260.0f });
    // The event still holds the press position. The values stored are nevertheless 350 and 460,
    // where the window stands, and not the 300 and 400 that this position plus the offset would
    // give.
    drag.OnPointerUp(press);
    d.Step();
    EXPECT_FALSE(drag.dragging);
    auto& prefs = d.world.GetPrefs();
    EXPECT_FLOAT_EQ(prefs.GetFloat("Help-xWindow"), 350.0f) << "x is stored under the window's name";
    EXPECT_FLOAT_EQ(prefs.GetFloat("Help-yWindow"), 460.0f) << "y is stored under the window's name";
    EXPECT_FLOAT_EQ(prefs.GetFloat("Help-zWindow"), 5.0f) << "z is stored under the window's name";

    // The same window in a later scene starts where it was left.
    auto& again = d.world.CreateObject("Help");
    // This window has the same name and was given no position, so the coordinates found after the
    // step can only come from the stored keys.
    again.AddComponent<UIElementDrag>();
    d.Step();
    EXPECT_EQ(again.GetTransform().Position(), Vec3(350.0f, 460.0f, 5.0f)) << "the stored position is loaded at start";
}
