/*
 * Runs the VRPN component against a small library that plays the tracking server: helpers fetch
 * its entry points by name, feed it tracker, analog and button reports, and read back what the
 * component handed over. The fixture leaves the component disabled, so a test first fills the
 * device lists and the reports and then enables it. Enabling connects and reads at once, which is
 * why the first pose can be checked without a frame step.
 */
#include "Tracking/HalvexPortal/Scripts/vrpn/HalvexPortalVRPNComponent.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/SharedLibrary.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Orvalis::HalvexPortalVRPNComponent;
using Orvalis::VRPNTools;
using Type = HalvexPortalVRPNComponent::TrackerTypes;

// The stand-in library's scripting entry points.
template<typename F>
F* StandIn(const char* name)
{
    // Callers use the returned pointer unchecked, so they depend on SetUp's availability
    // assertion, whose failure keeps the test body from running. The cast checks nothing either: F
    // has to match the exported signature.
    auto* library = VRPNTools::Library();
    return library ? reinterpret_cast<F*>(library->Symbol(name)) : nullptr;
}

void SetTracker(const char* name, int sensor, glm::dvec3 p)
{
    const double pos[3] { p.x, p.y, p.z };
    // Scalar last: this is the identity rotation, so a turn seen on the tracked object comes from
    // the component's own conversion.
    const double quat[4] { 0, 0, 0, 1 };
    StandIn<void(const char*, int32_t, const double*, const double*)>("VRPNStandInSetTracker")(name, sensor, pos, quat);
}

struct StandInState {
    bool open;
    int loops;
    uint32_t sec, hundredths;
};

StandInState State()
{
    StandInState s {};
    s.open = StandIn<int32_t(int32_t*, uint32_t*, uint32_t*)>("VRPNStandInState")(&s.loops, &s.sec, &s.hundredths) != 0;
    return s;
}

// A VRPN rig: the component on a disabled portal root, a referential and a
// tracked object, against the stand-in library beside the test program.
struct VRPNTest : ::testing::Test {
    // The last test expects this 12.345 back as 12 seconds and 34 hundredths. The driver stands
    // first because members initialise in declaration order and the objects below are created in
    // its world.
    engine::TestDriver d { 12.345f };
    engine::SceneObject& root { d.world.CreateObject("Portal") };
    engine::SceneObject& referential { d.world.CreateObject("Referential") };
    engine::SceneObject& tracked { d.world.CreateObject("Tracked") };
    HalvexPortalVRPNComponent& vrpn { root.AddComponent<HalvexPortalVRPNComponent>() };

    void SetUp() override
    {
        ASSERT_TRUE(VRPNTools::IsAvailable()) << "the stand-in library lies beside the test program";
        StandIn<void()>("VRPNStandInReset")();
        vrpn.SetEnabled(false);
        d.world.GetLog().SetCapture(true);
    }

    // Name and sensor have to match the SetTracker calls, so the name stays "DTrack" even for the
    // OptiTrack case; the type alone picks the axis conversion.
    void Track(Type type)
    {
        HalvexPortalVRPNComponent::TrackerInfo t;
        t.TrackerName = "DTrack";
        t.TrackerType = type;
        t.SensorId = 1;
        t.trackedObject = &tracked;
        vrpn.trackers = { t };
        vrpn.referentialObject = &referential;
    }
};

void ExpectNear(glm::vec3 a, glm::vec3 b, const std::string& what)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-5f) << what << " (axis " << k << ")";
    }
}

}

TEST_F(VRPNTest, EachSystemsAxesBecomeTheEngines)
{
    struct Case {
        const char* what;
        Type type;
        glm::vec3 expected;
    };
    for (const Case& c : { Case { "DTrack swaps y and z", Type::DTRACK_STD, { 1, 3, 2 } },
             Case { "DTrack y-up turns z round", Type::DTRACK_YUPZREAR, { 1, 2, -3 } },
             Case { "OptiTrack mirrors x", Type::OPTITRACK_STD, { -1, 2, 3 } } }) {
        Track(c.type);
        SetTracker("DTrack", 1, { 1, 2, 3 });
        vrpn.SetEnabled(true);
        ExpectNear(tracked.GetTransform().Position(), c.expected, c.what);
        EXPECT_NEAR(std::abs(tracked.GetTransform().Rotation().w), 1.0f, 1e-5f) << c.what << ": no rotation stays none";
        // Enabling is what reads the report, so the component goes off again before the next case.
        vrpn.SetEnabled(false);
    }
}

TEST_F(VRPNTest, ThePoseIsExpressedInTheReferentialsFrame)
{
    referential.GetTransform().SetPosition({ 0, 0, -2 });
    referential.GetTransform().SetRotation(engine::Math::Euler(0, 180, 0));
    Track(Type::DTRACK_YUPZREAR);
    SetTracker("DTrack", 1, { 1, 0, 0 });
    vrpn.SetEnabled(true);
    // The report (1, 0, 0) keeps its value under this type, the half turn about y makes it (-1, 0,
    // 0), and adding the referential's position gives (-1, 0, -2).
    ExpectNear(tracked.GetTransform().Position(), { -1, 0, -2 }, "a referential turned round puts the tracker behind it");
    EXPECT_NEAR(std::abs(glm::dot(tracked.GetTransform().Rotation(), referential.GetTransform().Rotation())), 1.0f, 1e-5f)
        << "the tracker takes the referential's turn";

    // The rotation sent is still the identity, so a zero position is enough to drop the report.
    // Taken as a pose it would move the object to the referential's own place, (0, 0, -2).
    SetTracker("DTrack", 1, { 0, 0, 0 });
    d.Step();
    ExpectNear(tracked.GetTransform().Position(), { -1, 0, -2 }, "an all-zero report keeps the last pose");
}

TEST_F(VRPNTest, AnalogsButtonsAndTheTimeHandedToTheLibrary)
{
    std::vector<double> channels(200);
    for (size_t i = 0; i < channels.size(); ++i) {
        channels[i] = static_cast<double>(i) + 0.5;
    }
    StandIn<void(const char*, int32_t, const double*)>("VRPNStandInSetAnalog")("Wand", 200, channels.data());
    StandIn<void(const char*, int32_t, int32_t)>("VRPNStandInSetButton")("Wand", 3, 1);
    vrpn.analogs = { { true, "Wand", 200, {}, false }, { true, "Wand", 2, {}, false } };
    // The second button starts out pressed but has no report, so a default written over it would
    // show.
    vrpn.buttons = { { true, "Wand", 3, false, false }, { true, "Wand", 4, true, false } };
    vrpn.Frequency = 0;
    vrpn.SetEnabled(true);
    const auto lines = d.world.GetLog().CapturedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[VRPN] Start VRPN connection at 0 Hz"), lines.end())
        << "the log gives the rate as configured";
    EXPECT_EQ(vrpn.Frequency, 60) << "a rate of 0 becomes 60";
    const auto& wide = vrpn.analogs[0].values;
    ASSERT_EQ(wide.size(), 200u) << "an analog keeps one value per channel";
    EXPECT_EQ(wide[127], 127.5) << "the first 128 channels are read";
    // Channel 128 was sent as 128.5, so the 0 shows that it was not copied.
    EXPECT_EQ(wide[128], 0.0) << "channels past 128 are not";
    EXPECT_EQ(vrpn.analogs[1].values, (std::vector<double> { 0.5, 1.5 })) << "a 2-channel analog reads 2";
    EXPECT_TRUE(vrpn.buttons[0].state) << "a pressed button reads pressed";
    EXPECT_TRUE(vrpn.buttons[1].state) << "a button with no report keeps its state";

    d.Step();
    const StandInState s = State();
    EXPECT_TRUE(s.open) << "the connection is open while enabled";
    EXPECT_EQ(s.sec, 12u) << "whole seconds since start";
    EXPECT_EQ(s.hundredths, 34u) << "the second's fraction in hundredths";
    vrpn.SetEnabled(false);
    EXPECT_FALSE(State().open) << "disabling closes the connection";
}
