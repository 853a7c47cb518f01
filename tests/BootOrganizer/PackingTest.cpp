// The packing facade on a stepped clock: what its listeners see, frame by
// frame, and which job gets to publish.
#include "BootOrganizer/Packing.h"
#include "TrunkFixtures.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using engine::Vec3;
using Packing::BoundingBox;
using Packing::Luggage;
using Packing::LuggageList;
using namespace TrunkFixtures;

namespace {

// The name carries the id, which makes cubes of equal size distinguishable.
std::shared_ptr<Luggage> Cube(int id, float side)
{
    return std::make_shared<Luggage>(BoundingBox(side, side, side), id, "cube" + std::to_string(id), Luggage::HARD,
        false, false, "", std::nullopt, std::nullopt);
}

std::shared_ptr<Packing::TrunkLayout> Layout(Vec3 size)
{
    auto layout = std::make_shared<Packing::TrunkLayout>();
    // The box has one corner at the origin, and its sizes are in metres, the same unit as the
    // cubes' sides.
    layout->polygons = std::make_shared<Packing::PolygonList>(BoxFaces({ 0, 0, 0 }, size));
    return layout;
}

// Room for two 4 cm cubes side by side.
std::shared_ptr<Packing::TrunkLayout> TwoCubeLayout() { return Layout({ 0.08f, 0.04f, 0.04f }); }

// Ids run from 0 to count - 1. A count of 0 gives an empty list.
LuggageList Cubes(int count)
{
    LuggageList items;
    for (int i = 0; i < count; ++i) {
        items.push_back(Cube(i, 0.04f));
    }
    return items;
}

// A facade in a world, with its two listeners recording.
struct Rig {
    // The driver is declared first because the next member is created in its world, and members
    // are initialised in order of declaration.
    engine::TestDriver d;
    Packing::Packing& packing { d.world.CreateObject("Packing").AddComponent<Packing::Packing>() };
    std::vector<std::pair<int, int>> reports;
    int done { 0 };
    Rig()
    {
        // Both listeners hold a pointer to this rig, so a rig must stay where it was built and
        // must not be copied or moved.
        packing.objectPacked.Set([this](int placed, int total) { reports.emplace_back(placed, total); });
        packing.packedDone.Set([this] { ++done; });
    }
};

using Reports = std::vector<std::pair<int, int>>;

}

TEST(Packing, ReportsEachItemAndPublishesTheFrameAfterTheLast)
{
    Rig r;
    // Timeline for three cubes with room for two: the call places the first (1, 3), frame 1 the
    // second (2, 3), frame 2 refuses the third and repeats (2, 3), and frame 3 publishes.
    r.packing.PackLuggage(Cubes(3), TwoCubeLayout());
    EXPECT_EQ(r.packing.Generation, 1) << "the first job is number 1";
    EXPECT_EQ(r.reports, (Reports { { 1, 3 } })) << "the first item is tried inside the call";
    r.d.Step();
    EXPECT_EQ(r.reports.size(), 2u) << "one more item in the next frame";
    r.d.Step();
    EXPECT_EQ(r.reports.back(), std::make_pair(2, 3)) << "the refused last item leaves the final report below the total";
    EXPECT_EQ(r.done, 0) << "nothing is published with the last item";
    EXPECT_EQ(r.packing.BestPacking, nullptr) << "and there is no result yet";
    r.d.Step();
    EXPECT_EQ(r.done, 1) << "the frame after the last item publishes";
    ASSERT_NE(r.packing.BestPacking, nullptr) << "a result is kept";
    // The pointers are compared, so the published result shares the list that the job was filling
    // and is not a copy.
    EXPECT_EQ(r.packing.BestPacking->PackedLuggage, r.packing.packedLuggageList) << "it holds the job's own list";
    EXPECT_EQ(r.packing.BestPacking->PackedLuggage->size(), 2u) << "two cubes placed";
    EXPECT_EQ(r.packing.BestPacking->NotPackedLuggage->size(), 1u) << "one refused";
    r.d.Step(3);
    EXPECT_EQ(r.reports.size(), 3u) << "nothing more is reported";
    EXPECT_EQ(r.done, 1) << "nor published";
}

TEST(Packing, CancelStopsTheJobAndAdvancesTheGeneration)
{
    struct Case {
        bool withJob;
        const char* what;
    };
    const Case cases[] = { { false, "without a job" }, { true, "while a job runs" } };
    for (const Case& c : cases) {
        // A fresh rig for each case keeps counters, generation and BestPacking from carrying over.
        Rig r;
        if (c.withJob) {
            r.packing.PackLuggage(Cubes(3), TwoCubeLayout());
        }
        // The generation depends on the case, 0 or 1 jobs having been started, so the test
        // compares with the value just before Cancel.
        const int before = r.packing.Generation;
        const size_t reportsBefore = r.reports.size();
        r.packing.Cancel();
        EXPECT_EQ(r.packing.Generation, before + 1) << c.what << ": Cancel advances the generation by one";
        // Three frames would be enough for this job to publish; six leave a margin in which a late
        // report would show.
        r.d.Step(6);
        EXPECT_EQ(r.reports.size(), reportsBefore) << c.what << ": no report after Cancel";
        EXPECT_EQ(r.done, 0) << c.what << ": nothing is published";
        EXPECT_EQ(r.packing.BestPacking, nullptr) << c.what << ": BestPacking stays as it was";
    }
}

TEST(Packing, OnlyTheNewerOfTwoJobsReportsAndPublishes)
{
    Rig r;
    r.packing.PackLuggage(Cubes(3), TwoCubeLayout());
    // The list has to be fetched before the second call, since the facade then points to the new
    // job's list.
    auto firstList = r.packing.packedLuggageList;
    r.packing.PackLuggage(Cubes(1), TwoCubeLayout());
    EXPECT_EQ(r.packing.Generation, 2) << "two calls without Cancel raise the generation by two";
    EXPECT_EQ(r.reports, (Reports { { 1, 3 }, { 1, 1 } })) << "each job's first report carries its own counts";
    // Eight frames are more than either job needs, so the older one has the time to finish as
    // well.
    r.d.Step(8);
    EXPECT_EQ(r.reports.size(), 2u) << "the superseded job, still running, reports nothing more";
    EXPECT_EQ(r.done, 1) << "only the newer job publishes";
    ASSERT_NE(r.packing.BestPacking, nullptr) << "a result is kept";
    EXPECT_EQ(r.packing.BestPacking->PackedLuggage->size(), 1u) << "the result is the newer job's";
    EXPECT_NE(r.packing.BestPacking->PackedLuggage, firstList) << "the older job filled a list of its own";
    // A newer job silences the older one but does not halt it: its two cubes are placed, yet
    // neither its reports nor its result reach the listeners.
    EXPECT_EQ(firstList->size(), 2u) << "which it filled to its end";
}

TEST(Packing, AnEmptyListPublishesAnEmptyResult)
{
    Rig r;
    // Without items there is no first try inside the call, so publication comes one frame later,
    // in keeping with the rule that a result follows the last item by a frame.
    r.packing.PackLuggage({}, TwoCubeLayout());
    r.d.Step();
    EXPECT_EQ(r.done, 1) << "packedDone once";
    EXPECT_TRUE(r.reports.empty()) << "no progress without items";
    ASSERT_NE(r.packing.BestPacking, nullptr) << "a result is published";
    EXPECT_TRUE(r.packing.BestPacking->PackedLuggage->empty() && r.packing.BestPacking->NotPackedLuggage->empty())
        << "with no item in either list";
}

// Nothing can be packed without faces, so packedDone comes at once and not a frame later as for an
// empty item list. Listeners must therefore be set before the call.
TEST(Packing, ALayoutWithoutFacesIsDoneInsideTheCall)
{
    struct Case {
        std::shared_ptr<Packing::TrunkLayout> layout;
        const char* what;
    };
    auto noFaces = std::make_shared<Packing::TrunkLayout>();
    noFaces->polygons = std::make_shared<Packing::PolygonList>();
    // The three ways of having no faces are a null layout, a null face list and an empty one; all
    // have to end alike.
    const Case cases[] = { { nullptr, "no layout" }, { std::make_shared<Packing::TrunkLayout>(), "a layout without a list" },
        { noFaces, "a layout with an empty list" } };
    for (const Case& c : cases) {
        Rig r;
        r.packing.PackLuggage(Cubes(2), TwoCubeLayout());
        // Two cubes need two frames to be packed and published, so after four the first job is
        // over and has left a result to compare with.
        r.d.Step(4);
        auto earlier = r.packing.BestPacking;
        // The first job has already raised both counters, so they are cleared to count the second
        // call alone.
        r.done = 0;
        r.reports.clear();
        r.packing.PackLuggage(Cubes(2), c.layout);
        EXPECT_EQ(r.done, 1) << c.what << ": packedDone is raised inside the call";
        r.d.Step(3);
        EXPECT_EQ(r.done, 1) << c.what << ": and only once";
        EXPECT_TRUE(r.reports.empty()) << c.what << ": nothing is packed";
        // The same object is expected, so after packedDone a listener may still find the result of
        // an earlier job here.
        EXPECT_EQ(r.packing.BestPacking, earlier) << c.what << ": BestPacking keeps its former value";
    }
}
