/*
 * Hands body samples to the hub, moves a fake clock and checks where the player's head and other
 * joints go. A frame picks a body of the system according to the tracking mode, may extrapolate it
 * from its last two samples, and writes its joints to the skeleton objects. When the system is
 * missing or its samples are too old, a standing body takes over. The order within a test matters:
 * samples go to the hub first, then the clock is set, then one step applies both. Further tests
 * cover the closeness warning and the flattened third-person pose.
 */
#include "Tracking/HalvexPortal/Scripts/Tracking/HalvexPortalUpdatePlayerFromTracking.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Orvalis::BodyDataInfo;
using Orvalis::HalvexPortalNetwork;
using Orvalis::SystemData;
using Orvalis::SystemsMap;
using Orvalis::Tracking::BodyTrackerConfig;
using Update = Orvalis::HalvexPortalUpdatePlayerFromTracking;
using Mode = Update::TrackingRef;
using TimePoint = std::chrono::system_clock::time_point;

// One head seen by one sensor; its torso half a metre below.
struct Seen {
    // Position of the head; the viewer stands at negative z, so a z nearer to 0 is closer to the
    // screen.
    float x, z;
    int sensor { 0 };
};

// A portal root at the origin with the hub, a few skeleton objects and a
// clock the test moves by hand.
struct PlayerUpdateTest : ::testing::Test {
    // A place that no case expects, so a joint still there was not written.
    static constexpr glm::vec3 Untouched { 9, 9, 9 };

    engine::TestDriver d;
    engine::SceneObject& root { d.world.CreateObject("Portal") };
    HalvexPortalNetwork& hub { root.AddComponent<HalvexPortalNetwork>() };
    Update& update { root.AddComponent<Update>() };
    engine::SceneObject& player { root.CreateChild("Player") };
    engine::SceneObject& head { player.CreateChild("PlayerHead") };
    engine::SceneObject& torso { player.CreateChild("PlayerTorso") };
    const TimePoint t0 { std::chrono::hours(500000) };

    PlayerUpdateTest()
    {
        // The clock is fixed before any frame runs, so the age of a sample depends only on the
        // times a test sets.
        d.clock().SetFake(t0);
        head.GetTransform().SetPosition(Untouched);
        torso.GetTransform().SetPosition(Untouched);
        update.userID = -1;
    }

    // Builds one body by hand; the torso shares the head's x and z, so a test can tell from its x
    // which body was chosen.
    std::shared_ptr<BodyDataInfo> Body(Seen s, int user, TimePoint at, float y = 1.7f)
    {
        auto b = std::make_shared<BodyDataInfo>();
        b->sensorId = s.sensor;
        b->lastUpdate = at;
        b->bodyData->userId = user;
        b->bodyData->head->position = { s.x, y, s.z };
        b->bodyData->torso->position = { s.x, y - 0.5f, s.z };
        return b;
    }

    // Hands the hub one sample set of system 0, users numbered from 1.
    void Sample(const std::vector<Seen>& seen, TimePoint at)
    {
        auto system = std::make_shared<SystemData>();
        for (size_t i = 0; i < seen.size(); ++i) {
            // The user number is the index plus 1, which lets a test get back from a chosen user
            // to its entry in the list.
            system->bodies.push_back(Body(seen[i], static_cast<int>(i) + 1, at));
        }
        hub.SetTrackersInfo({ { 0, system } });
    }

    glm::vec3 Head() const { return head.GetTransform().Position(); }
};

// Compares axis by axis, so a failure names the axis that is off.
void ExpectNear(glm::vec3 a, glm::vec3 b, const std::string& what)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-4f) << what << " (axis " << k << ")";
    }
}

}

TEST_F(PlayerUpdateTest, TheModeChoosesWhichBodyDrivesThePlayer)
{
    // The sensor number is an index into the tracker list. For the left half a body qualifies
    // through a tracker with a positive OffsetX: sensor 0 does, sensor 1 does not, although its
    // body is closer and also at x below 0.
    BodyTrackerConfig leftTracker;
    leftTracker.OffsetX = 0.5f;
    BodyTrackerConfig rightTracker;
    rightTracker.OffsetX = -0.5f;
    struct Case {
        const char* what;
        Mode mode;
        std::vector<Seen> seen;
        std::optional<std::vector<BodyTrackerConfig>> trackers;
        int user; // -1: nothing moves
        float headX;
    };
    // In the median case the heads at -0.5 and 0.5 give a head at 0, while the user and the other
    // joints come from the closer body, user 2 at 0.5. So the head and the torso part ways there.
    const Case cases[] {
        { "the nearest head drives a single player", Mode::SinglePlayer, { { 0.1f, -1.2f }, { 0.2f, -0.8f } }, {}, 2, 0.2f },
        { "on a tie the first body wins", Mode::SinglePlayer, { { 0.1f, -0.8f }, { 0.2f, -0.8f } }, {}, 1, 0.1f },
        { "the median head sits between the heads", Mode::MedianPlayer, { { -0.5f, -1.2f }, { 0.5f, -0.8f } }, {}, 2, 0.0f },
        { "the left half takes the body at x < 0", Mode::SplitScreenLeftPlayer, { { -0.3f, -1.0f }, { 0.3f, -0.5f } }, {}, 1, -0.3f },
        { "nobody on the left half moves nothing", Mode::SplitScreenLeftPlayer, { { 0.3f, -0.5f } }, {}, -1, 0.0f },
        { "the right half takes the body at x >= 0", Mode::SplitScreenRightPlayer, { { -0.3f, -0.5f }, { 0.0f, -1.0f } }, {}, 2, 0.0f },
        { "with two trackers the body's tracker must look from that side", Mode::SplitScreenLeftPlayer,
            { { -0.3f, -0.5f, 1 }, { -0.2f, -1.0f, 0 } }, std::vector { leftTracker, rightTracker }, 2, -0.2f },
        { "a sensor outside the tracker list qualifies on no half", Mode::SplitScreenLeftPlayer, { { -0.3f, -0.5f, 5 } },
            std::vector { leftTracker, rightTracker }, -1, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Poses and user are put back, so a case in which nothing moves cannot pass or fail on
        // what the one before it left.
        head.GetTransform().SetPosition(Untouched);
        torso.GetTransform().SetPosition(Untouched);
        update.userID = -1;
        update.trackingMode = c.mode;
        update.trackerList = c.trackers;
        Sample(c.seen, t0);
        d.Step();
        EXPECT_EQ(update.userID, c.user) << "the chosen body's user drives the player";
        // Without a chosen user there is no entry to look up; the index below would turn into a
        // huge unsigned number.
        if (c.user < 0) {
            ExpectNear(Head(), Untouched, "the head keeps its last pose");
            continue;
        }
        EXPECT_NEAR(Head().x, c.headX, 1e-5f) << "the head goes where it should";
        const float torsoX = c.seen[static_cast<size_t>(c.user - 1)].x;
        EXPECT_NEAR(torso.GetTransform().Position().x, torsoX, 1e-5f) << "the other joints follow the chosen body";
    }
}

TEST_F(PlayerUpdateTest, ExtrapolationRunsFromThePairOfSamplesAndStaysCapped)
{
    BodyTrackerConfig interpolated;
    // Extrapolation is switched on per tracker; sensor 0 of the samples below uses this entry.
    interpolated.Interpolation = true;
    update.trackerList = std::vector { interpolated };
    struct Case {
        const char* what;
        std::chrono::milliseconds age; // of the newest sample
        bool previous;
        float headX;
    };
    // The head moves 0.04 in 40 ms, so 20 ms later it is 0.02 further, at 0.16. After 3 seconds
    // the push is cut to 100 ms, which is 2.5 steps or 0.1, and gives 0.24. That age is still
    // below the 15 seconds after which the standing body takes over.
    const Case cases[] {
        { "40 ms apart and 20 ms old: half a step further", 20ms, true, 0.16f },
        { "a sample long lost is pushed at most 100 ms", 3000ms, true, 0.14f + 0.04f * 2.5f },
        { "with no previous sample the head stays where it was seen", 20ms, false, 0.14f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the hub between cases; otherwise the last case would find a previous sample left
        // by the one before.
        hub.SetTrackersInfo({});
        if (c.previous) {
            Sample({ { 0.10f, -1.0f } }, t0);
        }
        Sample({ { 0.14f, -1.0f } }, t0 + 40ms);
        d.clock().SetFake(t0 + 40ms + c.age);
        d.Step();
        EXPECT_NEAR(Head().x, c.headX, 1e-5f) << "the head is extrapolated";
        ASSERT_TRUE(update.interpolatedBody) << "the extrapolated body is kept";
        // The time is that of the newer sample, not of the frame that extrapolated it.
        EXPECT_EQ(update.interpolatedBody->lastUpdate, t0 + 40ms) << "it keeps its sample's time";
    }
}

TEST_F(PlayerUpdateTest, AfterFifteenSecondsTheStandingBodyTakesOverOnItsHalf)
{
    auto& config = root.AddComponent<Orvalis::HalvexPortalConfig>();
    // Kept from starting, so the safe area filled in below is the one in use.
    config.SetEnabled(false);
    config.screenSafeAreas.resize(1);
    // The standing places follow from this x and the wall width: a quarter of 2 is 0.5, so the
    // left player stands at 0.2 - 0.5 = -0.3 and the right one at 0.7. Height and depth are not
    // taken from the centre.
    config.screenSafeAreas[0].localCenter = { 0.2f, 1.0f, 0.0f };
    update.wallWidth = 2.0f;
    BodyTrackerConfig interpolated;
    interpolated.Interpolation = true;
    update.trackerList = std::vector { interpolated };
    struct Case {
        const char* what;
        Mode mode;
        float seen, x;
    };
    for (const Case& c : { Case { "a single player stands at the safe area's centre", Mode::SinglePlayer, 0.0f, 0.2f },
             Case { "the left half's player stands a quarter wall to the left", Mode::SplitScreenLeftPlayer, -0.1f, -0.3f },
             Case { "the right half's player stands a quarter wall to the right", Mode::SplitScreenRightPlayer, 0.1f, 0.7f } }) {
        SCOPED_TRACE(c.what);
        update.trackingMode = c.mode;
        // The clock goes back to t0 for each case, so the time kept from the case before is
        // cleared first.
        update.lastBodyUpdate = TimePoint::min();
        d.clock().SetFake(t0);
        Sample({ { c.seen, -1.0f } }, t0);
        // Two samples at the same place give no movement to extrapolate, so the head stays at z -1
        // for as long as the body counts.
        Sample({ { c.seen, -1.0f } }, t0 + 40ms);
        d.clock().SetFake(t0 + 40ms + 14s);
        d.Step();
        EXPECT_NEAR(Head().z, -1.0f, 1e-5f) << "within 15 s the last sample still drives the player";
        // The limit is counted from the newer sample, at 40 ms; this is 10 ms beyond it.
        d.clock().SetFake(t0 + 40ms + 15s + 10ms);
        d.Step();
        ExpectNear(Head(), { c.x, 1.7f, -1.7f }, "the standing body's head");
    }
}

TEST_F(PlayerUpdateTest, WithoutItsSystemInTheHubThePlayerStands)
{
    // The hub has been given nothing at all, and without a configuration the standing body is
    // centred at x 0.
    d.Step();
    ExpectNear(Head(), { 0.0f, 1.7f, -1.7f }, "the standing body drives the player when the hub lacks the system");
}

TEST_F(PlayerUpdateTest, TheWarningFadesInOverTheLastHalfMetre)
{
    auto& warning = root.CreateChild("Warning");
    auto& renderer = warning.AddComponent<engine::MeshRenderer>();
    // The alpha is read from the renderer's material, so it needs one before the first frame.
    renderer.SetSharedMaterial(std::make_shared<engine::Material>("Unlit"));
    update.warningObject = &warning;
    struct Case {
        float z, alpha;
        bool shown;
    };
    // Alpha rises from 0 at z -0.8 to 1 at z -0.3: at -0.55 the head is 0.25 into the half metre,
    // which gives 0.5.
    for (const Case& c : { Case { -0.8f, 0.0f, false }, Case { -0.55f, 0.5f, true }, Case { -0.3f, 1.0f, true } }) {
        // Stamped with the current time, so the sample has no age and drives the player directly.
        Sample({ { 0.0f, c.z } }, d.clock().Now());
        d.Step();
        EXPECT_NEAR(renderer.GetMaterial()->GetMainColor().a, c.alpha, 1e-5f) << "the warning's alpha at head z " << c.z;
        EXPECT_EQ(renderer.IsEnabled(), c.shown) << "the warning shows exactly when its alpha is above 0, at z " << c.z;
    }
    // The last sample still has the head at z -0.3, where alpha was 1, so it is the flag alone
    // that hides the warning.
    update.disableWarning = true;
    d.Step();
    EXPECT_FALSE(renderer.IsEnabled()) << "a disabled warning stays hidden however close the viewer is";
}

TEST_F(PlayerUpdateTest, ThirdPersonFlattensTheBodyAndStretchesItsSideways)
{
    // Added before the first frame and known to the update only by its name, as no reference is
    // handed over.
    auto& hand = player.CreateChild("PlayerLeftHand");
    d.Step();
    update.isThirdPerson = true;
    update.movementExtrapolation = 2.0f;
    auto system = std::make_shared<SystemData>();
    auto body = Body({ 0.35f, -1.0f }, 1, d.clock().Now());
    // Differs from the head in x and z, so that moving with the torso can be told from being
    // scaled or flattened alone.
    body->bodyData->torso->position = { 0.3f, 1.2f, -0.9f };
    body->bodyData->leftHand->position = { -0.1f, 1.1f, -0.7f };
    system->bodies.push_back(body);
    hub.SetTrackersInfo({ { 0, system } });
    d.Step();
    // The torso goes from x 0.3 to 0.6, a shift of 0.3 that the other joints share: the hand goes
    // from -0.1 to 0.2 and the head from 0.35 to 0.65. Doubling each joint on its own would give
    // -0.2 and 0.7 and stretch the body. Heights stay, and all depths become -1.5.
    ExpectNear(torso.GetTransform().Position(), { 0.6f, 1.2f, -1.5f }, "the torso's x is doubled on the plane");
    ExpectNear(hand.GetTransform().Position(), { 0.2f, 1.1f, -1.5f }, "another joint moves with the torso");
    ExpectNear(Head(), { 0.65f, 1.7f, -1.5f }, "so does the head");
}
