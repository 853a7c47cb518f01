// A tablet and a headset in one process: two worlds stepped in turn, each
// made current in turn, each doing everything a showroom does between frames.
// Whatever one world starts must go on in that world and nowhere else.

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ModelAsset.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiQuery.h"
#include "engine/core/ScreenSize.h"

#include "assets/GlbWriter.h"
#include "assets/TestArchives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace engine;
using namespace engine::testing;

namespace {

// Notes, for each thing that happened, which world was current.
struct Probe : Component {
    // A multimap keeps repeated notes, so one call that lands in the wrong world shows up beside
    // the ones that landed right.
    std::multimap<std::string, World*> seen;
    // Asks for the current world at the moment of the call, not the probe's own one: the test
    // compares the two afterwards.
    void Note(const std::string& what) { seen.emplace(what, World::Current()); }
};

// The one name serves as file name and is handed to the model writer, so each device's bundle can
// be told from the other's.
std::vector<uint8_t> TriangleBundle(const std::string& name) { return MakeZip({ { "models/" + name + ".glb", TriangleGlb(name) } }); }

// Suspends for a frame before it returns, so the awaiting routine gets its value after a real
// resume: 21 comes back as 42.
RoutineOf<int> Twice(Probe& p, int value)
{
    co_await NextFrame {};
    p.Note("child");
    co_return value * 2;
}

// Walks through the kinds of wait one after the other and leaves a note after each. `bundleName`
// is taken by value, so the copy lives as long as the suspended routine, while `p` and `scored`
// are references and must outlive it.
Routine EveryWait(Probe& p, Event<int>& scored, std::string bundleName)
{
    co_await NextFrame {};
    p.Note("next frame");
    co_await EndOfFrame {};
    p.Note("end of frame");
    co_await Seconds { 0.05f };
    p.Note("seconds");
    co_await RealSeconds { 0.05f };
    p.Note("real seconds");
    // Taken before the wait begins: with frame 10 here, the condition first holds at frame 13.
    const uint64_t from = p.GetWorld().GetTime().frameCount();
    Until later { [&p, from] { return p.GetWorld().GetTime().frameCount() > from + 2; } };
    co_await later;
    p.Note("until");
    const int doubled = co_await Twice(p, 21);
    p.Note(doubled == 42 ? "child value" : "wrong child value");
    // Stays here until the test raises the event, and the note carries the raised value, so frame
    // 12 gives "event 12".
    const int score = co_await scored;
    p.Note("event " + std::to_string(score));
    auto open = AssetBundle::LoadFromMemoryAsync(TriangleBundle(bundleName), bundleName);
    co_await open;
    p.Note(open->bundle ? "bundle opened" : "bundle refused");
    // Ending here leaves "done" unnoted, so the test loop runs to its time limit and the missing
    // notes are then reported.
    if (!open->bundle) {
        co_return;
    }
    auto load = open->bundle->LoadAssetAsync(bundleName, AssetType::Model);
    co_await load;
    p.Note(load->asset.model ? "model loaded" : "model missing");
    if (load->asset.model) {
        // No parent is passed, so the call itself names no world. Looking the copy up in the
        // probe's own world shows where it went.
        load->asset.model->Instantiate(nullptr);
        p.Note(p.GetWorld().FindObject(bundleName) ? "model instantiated here" : "model instantiated elsewhere");
    }
    p.Note("done");
}

// One player: a world with its own screen, a button to click, an event to raise and the probe that
// records it all.
struct Device {
    explicit Device(const std::string& name)
        : bundleName(name + "_Car")
    {
        ScreenSize::Of(driver.world).size = { 400.0f, 300.0f };
        probe = &driver.world.CreateObject("Probe").AddComponent<Probe>();
        auto& canvas = driver.world.CreateObject("Canvas").AddComponent<ui::Canvas>();
        driver.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
        auto& button = ui::RectTransform::Create(canvas.Owner(), "Button");
        button.SetSizeDelta({ 100.0f, 50.0f });
        button.Owner().AddComponent<ui::Image>();
        button.Owner().AddComponent<ui::Button>().onClick.Add(probe, [p = probe] { p->Note("click"); });
    }
    // Declared first, so the world is built before the other members and destroyed after them.
    TestDriver driver;
    Probe* probe { nullptr };
    Event<int> scored;
    std::string bundleName;
    // Counts the note whichever world it was made in, so a routine that strayed still ends the
    // loop and is caught by the later check.
    bool Done() const { return probe->seen.count("done") > 0; }
};

}

TEST(TwoWorlds, EverythingResumesInItsOwnWorldAndNothingCrossesOver)
{
    Device tablet("Tablet");
    Device headset("Headset");
    Device* devices[] = { &tablet, &headset };

    // Each world's work is started with the other world current.
    for (Device* d : devices) {
        Device* other = d == &tablet ? &headset : &tablet;
        // With the wrong world current at the start, work that remembered the current world
        // instead of its owner's would resume in the wrong place.
        other->driver.world.MakeCurrent();
        d->probe->StartRoutine(EveryWait(*d->probe, d->scored, d->bundleName));
        d->probe->Invoke("Later", 0.1f, [p = d->probe] { p->Note("delayed call"); });
        d->probe->InvokeRepeating("Tick", 0.02f, 0.1f, [p = d->probe] { p->Note("repeating call"); });
        // A listener of this device on the other device's event: it still runs here.
        other->scored.Add(d->probe, [p = d->probe](int) { p->Note("listener on the other world's event"); });
    }

    // A wall-clock limit, so a wait that never resumes ends in failed checks instead of a hung
    // test.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int frame = 0; !(tablet.Done() && headset.Done()) && std::chrono::steady_clock::now() < limit; ++frame) {
        for (Device* d : devices) {
            Device* other = d == &tablet ? &headset : &tablet;
            d->driver.world.MakeCurrent();
            d->driver.Step();
            // Between frames, with the other world current: taps and raises aimed at this one.
            other->driver.world.MakeCurrent();
            if (frame == 3) {
                EXPECT_TRUE(ui::UiQuery::Click(d->driver.world, "Canvas/Button")) << "the button is found in its own world";
            }
            // The other world is current here, so this device's routine has to resume in a world
            // that is not the current one. The same raise also calls the other device's listener,
            // added in the loop above.
            if (frame == 12) {
                d->scored.Invoke(frame);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    const char* expected[] = { "next frame", "end of frame", "seconds", "real seconds", "until", "child", "child value", "event 12",
        "bundle opened", "model loaded", "model instantiated here", "done", "delayed call", "repeating call", "click",
        "listener on the other world's event" };
    for (Device* d : devices) {
        const std::string who = d == &tablet ? "tablet" : "headset";
        for (const char* what : expected) {
            EXPECT_GE(d->probe->seen.count(what), 1u) << who << ": " << what << " happened";
        }
        // Checks each note, repeats included, where the loop before it only asks that each thing
        // happened at least once.
        for (auto& [what, world] : d->probe->seen) {
            EXPECT_EQ(world, &d->driver.world) << who << ": " << what << " ran in its own world";
        }
    }
    {
        // The bundle list takes no world as argument and answers for the current one, so the scope
        // picks whose bundles are counted. Two were loaded in this process, and one must show
        // here.
        World::Scope scope(tablet.driver.world);
        auto loaded = AssetBundle::GetAllLoadedAssetBundles();
        ASSERT_EQ(loaded.size(), 1u) << "the tablet holds only its own bundle";
        EXPECT_EQ(loaded[0]->Name(), tablet.bundleName);
    }
    {
        World::Scope scope(headset.driver.world);
        auto loaded = AssetBundle::GetAllLoadedAssetBundles();
        ASSERT_EQ(loaded.size(), 1u) << "the headset holds only its own bundle";
        EXPECT_EQ(loaded[0]->Name(), headset.bundleName);
    }
}
