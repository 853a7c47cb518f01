// Measuring a box in AR with scripted aims: a camera held over a floor
// collider is moved so that the aim ray lands where a test wants the next
// corner, then the test taps.
#include "BootOrganizer/MeasuringPoint.h"
#include "BootOrganizer/MeasuringSegment.h"
#include "BootOrganizer/ScanTrunkObject.h"

#include "engine/core/ScreenSize.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The floor and the scan planes have layers of their own, so a ray cast with one mask passes
// through the other kind.
constexpr int FloorLayer = 8;
constexpr int ScanLayer = 9;

// The aim goes from the camera through the scan to the target object: AimAt moves the camera and
// reads the target back, and AddPoint then takes the corner there. Tests drive the scan through
// these helpers and read its points, lines and labels directly.
struct Scan {
    engine::TestDriver d { 1.0f / 60.0f };
    engine::SceneObject& eye { d.world.CreateObject("Camera") };
    engine::SceneObject& target { d.world.CreateObject("Target") };
    engine::SceneObject& panel { d.world.CreateObject("ScanPanel") };
    ScanTrunkObject& scan { panel.AddComponent<ScanTrunkObject>() };
    // Empty until scanDone fires, which tells "nothing reported" from a reported size of zero.
    std::optional<engine::Vec3> reported;

    engine::ui::Text& Text(const char* name) { return d.world.CreateObject(name).AddComponent<engine::ui::Text>(); }

    explicit Scan(engine::Vec2 screen = { 1080.0f, 1920.0f })
    {
        engine::ScreenSize::Of(d.world).size = screen;
        eye.SetTag("MainCamera");
        eye.AddComponent<engine::Camera>();
        // Held 1.2 m up behind the box, looking down at it.
        eye.GetTransform().SetPositionAndRotation({ 0.2f, 1.2f, -1.2f }, engine::Math::Euler(45.0f, 0.0f, 0.0f));

        auto& floor = d.world.CreateObject("Floor");
        floor.SetLayer(FloorLayer);
        auto& box = floor.AddComponent<engine::BoxCollider>();
        // With a thickness of 0.02 and its centre at -0.01, the box has its top face at y = 0, the
        // height at which the tests put their floor corners.
        box.SetSize({ 20.0f, 0.02f, 20.0f });
        box.SetCenter({ 0.0f, -0.01f, 0.0f });

        // The scan takes masks, not layer numbers, so each layer is shifted into its bit.
        scan.planeLayerMask = 1u << FloorLayer;
        scan.scanPlanesLayerMask = 1u << ScanLayer;
        // The horizontal plane's forward axis is turned to up, which lays it flat, while the two
        // vertical planes start without rotation.
        scan.horizontalPlane = &ScanTrunkObject::CreateScanPlane(d.world, "Horizontal", ScanLayer,
            engine::Math::LookRotation(engine::Math::Up, engine::Math::Forward));
        scan.verticalPlane = &ScanTrunkObject::CreateScanPlane(d.world, "Vertical", ScanLayer, engine::Math::Identity());
        scan.verticalPlane2 = &ScanTrunkObject::CreateScanPlane(d.world, "Vertical2", ScanLayer, engine::Math::Identity());
        scan.targetObject = &target;
        scan.pointTemplate = [](engine::World& w) -> engine::SceneObject& { return MeasuringPoint::Create(w, "Point", { 1.0f, 1.0f, 1.0f }); };
        scan.lineTemplate = [](engine::World& w) -> engine::SceneObject& {
            return MeasuringSegment::Create(w, "Segment", { 1.0f, 1.0f, 1.0f }, 0.004f, nullptr);
        };
        scan.widthUI = &Text("Width");
        scan.depthUI = &Text("Depth");
        scan.heightUI = &Text("Height");
        // The callback keeps a pointer to this fixture, so the fixture must stay where it was
        // built for as long as the scan can report.
        scan.scanDone.Add(&panel, [this](engine::Vec3 size) { reported = size; });
        d.Step(2);
    }

    // Moves the camera until the aim lands on `point`: on a plane, moving
    // the camera along the plane moves the hit by as much.
    void AimAt(engine::Vec3 point)
    {
        // The target only follows in the frames stepped here, so each round lets it catch up
        // before measuring the miss. With the target at x = 0.1 and the point at 0.4, the camera
        // moves 0.3 along x. Later rounds take up what the first leaves, such as when the hit was
        // not yet on the plane wanted. The camera is never turned, or the shift would not carry
        // over to the hit.
        for (int round = 0; round < 3; ++round) {
            d.Step(3);
            const engine::Vec3 miss = point - target.GetTransform().Position();
            eye.GetTransform().SetPosition(eye.GetTransform().Position() + miss);
        }
        // The last round ends by moving the camera, so the target needs these frames to reach its
        // final place.
        d.Step(3);
    }

    // AddPoint is given no position and uses the current aim, so aiming must come first. The
    // frames afterwards let the scan take up its next state before another aim.
    void TapAt(engine::Vec3 point)
    {
        AimAt(point);
        scan.AddPoint();
        d.Step(3);
    }

    // A box of width along x, depth along +z and height, its first corner at the origin.
    void Measure(float width, float depth, float height)
    {
        // The intro has to be passed before the first tap. The four taps then give the first
        // corner, the width, the depth and the height, and their order cannot change, since each
        // builds on the corners before it.
        scan.ValidIntro();
        TapAt({ 0.0f, 0.0f, 0.0f });
        TapAt({ width, 0.0f, 0.0f });
        TapAt({ width, 0.0f, depth });
        // The vertical planes stand on the depth point: aim up the far face.
        TapAt({ width * 0.5f, height, depth });
    }
};

// The reported vector holds width, height and depth, not the order of the taps, so the first
// case's depth of 0.3 comes last. Labels and report round differently: a depth of 0.2567 m reads
// "26" in whole centimetres but is reported as 0.257.
TEST(ScanTrunkObject, AFullMeasurementReportsMetresInMillimetreSteps)
{
    struct Case {
        float width, depth, height;
        const char* labels[3];
        engine::Vec3 metres;
    };
    const Case cases[] = {
        { 0.415f, 0.3f, 0.2f, { "42", "30", "20" }, { 0.415f, 0.2f, 0.3f } },
        { 0.4123f, 0.2567f, 0.1004f, { "41", "26", "10" }, { 0.412f, 0.1f, 0.257f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // A new world for each case, so no corner, label or report is carried over.
        Scan s;
        s.Measure(c.width, c.depth, c.height);
        EXPECT_EQ(s.scan.currentState, ScanTrunkObject::END) << "four taps end the measurement";
        EXPECT_EQ(s.scan.points.size(), 8u) << "the box has eight corners";
        EXPECT_EQ(s.scan.lines.size(), 12u) << "and twelve edges";
        EXPECT_EQ(s.scan.widthUI->GetText(), c.labels[0]) << "the width label shows whole centimetres, halves to even";
        EXPECT_EQ(s.scan.depthUI->GetText(), c.labels[1]) << "the depth label shows whole centimetres";
        EXPECT_EQ(s.scan.heightUI->GetText(), c.labels[2]) << "the height label shows whole centimetres";

        s.scan.Validate();
        // The corner objects leave the world with the frame, so the lookup by name below needs
        // this step.
        s.d.Step();
        ASSERT_TRUE(s.reported) << "validating reports the measurement";
        // The tolerance is far below a millimetre, so the unrounded width of the second case,
        // 0.4123, would fail against 0.412.
        EXPECT_NEAR(s.reported->x, c.metres.x, 1e-6f) << "the width in metres, to the millimetre";
        EXPECT_NEAR(s.reported->y, c.metres.y, 1e-6f) << "the height in metres, to the millimetre";
        EXPECT_NEAR(s.reported->z, c.metres.z, 1e-6f) << "the depth in metres, to the millimetre";
        EXPECT_EQ(s.scan.currentState, ScanTrunkObject::FIRSTPOINT) << "validating leaves the scan ready for the next object";
        EXPECT_TRUE(s.scan.points.empty() && s.scan.lines.empty()) << "no corner or edge is left";
        EXPECT_EQ(s.d.world.FindObject("Point"), nullptr) << "the corner objects are gone";
        EXPECT_EQ(s.scan.widthUI->GetText(), "-") << "the labels are cleared";
        EXPECT_FALSE(s.panel.ActiveSelf()) << "validating closes the panel";
    }
}

TEST(ScanTrunkObject, TheDepthFollowsTheAimToEitherSideOfTheFirstEdge)
{
    struct Case {
        float aimZ;
        float cornerZ;
    };
    // The same distance on both sides of the first edge, which runs along x at z = 0.
    const Case cases[] = { { 0.25f, 0.25f }, { -0.25f, -0.25f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aimZ);
        Scan s;
        s.scan.ValidIntro();
        s.TapAt({ 0.0f, 0.0f, 0.0f });
        s.TapAt({ 0.4f, 0.0f, 0.0f });
        // Only aimed, not tapped: the corners and the depth label must follow the aim while the
        // depth is still open.
        s.AimAt({ 0.4f, 0.0f, c.aimZ });
        EXPECT_NEAR(s.scan.points[3]->GetTransform().Position().z, c.cornerZ, 1e-3f) << "the depth edge points to the aim's side";
        EXPECT_NEAR(s.scan.points[2]->GetTransform().Position().x, 0.4f, 1e-3f) << "the far corner stays square to the first edge";
        // Length is in centimetres, so 0.25 m on either side reads 25.
        EXPECT_FLOAT_EQ(s.scan.lines[1]->Length(), 25.0f) << "the depth is a distance, never negative";
        EXPECT_EQ(s.scan.depthUI->GetText(), "25") << "the depth label follows the aim";
    }
}

TEST(ScanTrunkObject, ValidatingBeforeAnyPointReportsZero)
{
    Scan s;
    s.scan.Activate();
    s.scan.ValidIntro();
    s.d.Step();
    // No corner was tapped, yet the report must come. It is checked before any further frame, so
    // Validate has to call scanDone itself.
    s.scan.Validate();
    ASSERT_TRUE(s.reported) << "validating reports even without a measurement";
    EXPECT_EQ(*s.reported, engine::Vec3 { 0.0f }) << "no measurement since start is a zero size";
}

TEST(ScanTrunkObject, ClosingWithoutValidatingReportsNothingAndKeepsTheMeasurementHidden)
{
    Scan s;
    s.scan.Activate();
    s.scan.ValidIntro();
    s.TapAt({ 0.0f, 0.0f, 0.0f });
    s.TapAt({ 0.3f, 0.0f, 0.0f });
    s.scan.Desctivate();
    s.d.Step();
    EXPECT_FALSE(s.reported) << "closing reports no size";
    EXPECT_FALSE(s.panel.ActiveSelf()) << "closing hides the panel";
    // Two taps already give four corners, because the far side of the base is laid out while the
    // depth is being aimed.
    ASSERT_EQ(s.scan.points.size(), 4u) << "the corners are kept";
    EXPECT_FALSE(s.scan.points[0]->ActiveSelf()) << "but not shown in the room while the panel is closed";
    EXPECT_FALSE(s.target.ActiveSelf()) << "nor is the aim marker";

    // The state goes back to the intro but the old corners and labels come back with it: the 0.3 m
    // edge still reads "30".
    s.scan.Activate();
    s.d.Step();
    EXPECT_EQ(s.scan.currentState, ScanTrunkObject::INTRO) << "opening again starts at the intro";
    EXPECT_TRUE(s.scan.points[0]->ActiveSelf()) << "and shows the measurement left by closing";
    EXPECT_EQ(s.scan.widthUI->GetText(), "30") << "whose width still reads";
}

TEST(ScanTrunkObject, TheAimPointMovesToAQuarterOfTheWidthInLandscape)
{
    struct Case {
        engine::Vec2 screen;
        // When set, it decides between portrait and landscape in place of the screen's size.
        std::optional<engine::ScreenOrientation> orientation;
        engine::Vec2 aim;
    };
    // The odd sizes show the rounding: half of 1081 is taken as 540 and half of 361 as 180, while
    // the 0.65 and 0.25 shares keep their fractions. The last case has a portrait size but is told
    // it is landscape, so it aims at a quarter of 1080, which is 270, and at half the height.
    const Case cases[] = {
        { { 1081.0f, 1921.0f }, std::nullopt, { 540.0f, 1921.0f * 0.65f } },
        { { 641.0f, 361.0f }, std::nullopt, { 641.0f * 0.25f, 180.0f } },
        { { 1080.0f, 1920.0f }, engine::ScreenOrientation::LandscapeRight, { 270.0f, 960.0f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.x);
        engine::TestDriver d;
        auto& screen = engine::ScreenSize::Of(d.world);
        screen.size = c.screen;
        screen.orientation = c.orientation;
        EXPECT_EQ(ScanTrunkObject::AimPoint(d.world), c.aim) << "portrait aims low in the middle, landscape at a quarter of the width";
    }
}

TEST(MeasuringSegment, ReadsCentimetresToTheMillimetreOrItsFixedText)
{
    struct Case {
        float metres;
        const char* fixedText;
        float length;
        const char* label;
    };
    // The first two lie on either side of half a millimetre: 415.49 mm goes down to 41.5 cm and
    // 415.51 mm up to 41.6 cm. Ends in the same place still give a length, and a fixed text
    // replaces the whole label, unit included, but leaves Length as measured.
    const Case cases[] = {
        { 0.41549f, "", 41.5f, "41.5 cm" },
        { 0.41551f, "", 41.6f, "41.6 cm" },
        { 0.0f, "", 0.0f, "0.0 cm" },
        { 1.2f, "W", 120.0f, "W" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        engine::TestDriver d;
        auto& a = d.world.CreateObject("A");
        auto& b = d.world.CreateObject("B");
        b.GetTransform().SetPosition({ 0.0f, 0.0f, c.metres });
        auto& segment = *MeasuringSegment::Create(d.world, "Segment", { 1.0f, 1.0f, 1.0f }, 0.01f, nullptr).GetComponent<MeasuringSegment>();
        // No frame runs before the checks, so the length and the label must not wait for an
        // update.
        segment.SetPoints(a, b);
        segment.fixedText = c.fixedText;
        EXPECT_FLOAT_EQ(segment.Length(), c.length) << "the distance rounded to the millimetre, in centimetres";
        EXPECT_EQ(segment.LabelText(), c.label) << "the label reads the fixed text, or the length and its unit";
    }
}

TEST(MeasuringPoint, KeepsItsSizeOnScreenAtAnyDistance)
{
    engine::TestDriver d;
    auto& eye = d.world.CreateObject("Camera");
    eye.SetTag("MainCamera");
    eye.AddComponent<engine::Camera>().fieldOfView = 60.0f;
    auto& point = MeasuringPoint::Create(d.world, "Point", { 1.0f, 1.0f, 1.0f });
    float shares[2] {};
    const float distances[2] = { 0.5f, 4.0f };
    for (int k = 0; k < 2; ++k) {
        // The camera keeps its starting pose at the origin, so the z coordinate is the distance
        // from it.
        point.GetTransform().SetPosition({ 0.0f, 0.0f, distances[k] });
        d.Step();
        // Height seen at this distance with a 60 degree field of view, half of it on each side of
        // the axis: about 0.577 at 0.5 m and 4.619 at 4 m. For an equal share the dot's scale must
        // grow eightfold.
        const float visible = 2.0f * distances[k] * std::tan(glm::radians(30.0f));
        shares[k] = point.GetTransform().LocalScale().x / visible;
    }
    EXPECT_NEAR(shares[0], shares[1], 1e-5f) << "the dot covers the same share of the screen near and far";
    EXPECT_NEAR(shares[0], point.GetComponent<MeasuringPoint>()->screenShare, 1e-5f) << "that share is the one asked for";
}

}
