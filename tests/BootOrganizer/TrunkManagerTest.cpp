// The trunk manager on a small car: a body animator and one seat animator on
// row 1, whose layers 0 ("Back") and 1 ("Full") move to a state named after
// each trigger they receive, so a test reads which triggers were set.
#include "AppManagement/Outliner.h"
#include "BootOrganizer/TrunkManager.h"
#include "BootOrganizer/TrunkData.h"
#include "BootOrganizer/TrunkVolume.h"
#include "Interaction/ClickableAction.h"
#include "Vehicles/CarAnimated.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/ComponentData.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a new controller on each call, so two animators given its result share no state. Layers 0
// and 1 hold four plain states that no transition leads to, which a test reaches with Play, plus
// one state per trigger. Layer 2 is the boot.
std::shared_ptr<engine::AnimatorController> SeatController()
{
    auto c = std::make_shared<engine::AnimatorController>();
    const char* names[2][2] = { { "BackLow", "BackHigh" }, { "FullLow", "FullHigh" } };
    // The order of the AddLayer calls fixes the indices used elsewhere by number: Back is 0, Full
    // is 1 and Boot, added after the loop, is 2. Seat() and the boot steps on layer 2 depend on
    // it.
    for (int l = 0; l < 2; ++l) {
        auto& layer = c->AddLayer(l == 0 ? "Back" : "Full");
        // "Wait" is added first because the tests that never call Play expect layer 0 to start
        // there.
        for (const char* s : { "Wait", "High", "Low", "Other" }) {
            layer.AddState(s);
        }
        for (const char* trigger : names[l]) {
            c->AddParameter(trigger, engine::AnimatorController::ParameterType::Trigger);
            layer.AddState(trigger);
            // The source is "Any", so the controller itself refuses no trigger. When a layer stays
            // in "Other" or "Low" in a test, it is because the manager sent nothing, not because a
            // transition was missing.
            layer.AddTransition("Any", trigger, trigger);
        }
    }
    auto& boot = c->AddLayer("Boot");
    boot.AddState("Closed");
    boot.AddState("Open");
    c->AddParameter("OpenBoot", engine::AnimatorController::ParameterType::Trigger);
    // "Closed" is added first for the same reason as "Wait": the boot has to start closed for the
    // steps that check that state. No transition leads back to it.
    boot.AddTransition("Closed", "Open", "OpenBoot");
    return c;
}

// Makes a template whose factory adds an empty child called "instance" under the parent it is
// given. The placeholder name differs from every name the tests look for, so a spawned object
// called "Weekend bag" must have been renamed by the manager.
TemplateObject Model(std::string name)
{
    return { std::move(name), [](engine::SceneObject& parent) -> engine::SceneObject& { return parent.CreateChild("instance"); } };
}

// The members are references set up in declaration order, so the order matters: the driver owns
// the world that creates everything else, and the root has to exist before its children and
// components.
struct TrunkCar {
    engine::TestDriver d;
    TrunkData& data { d.world.CreateObject("TrunkData").AddComponent<TrunkData>() };
    engine::SceneObject& root { d.world.CreateObject("Car") };
    CarAnimated& car { root.AddComponent<CarAnimated>() };
    engine::Animator& body { root.AddComponent<engine::Animator>() };
    engine::SceneObject& seatRig { root.CreateChild("SeatRig") };
    engine::Animator& seatAnimator { seatRig.AddComponent<engine::Animator>() };
    // The seat's visible model, apart from its animator so that hiding it
    // leaves the animator running.
    engine::SceneObject& seatObject { root.CreateChild("Seat") };
    engine::SceneObject& hotspotObject { root.CreateChild("Hotspot") };
    ClickableAction& hotspot { hotspotObject.AddComponent<ClickableAction>() };
    engine::SceneObject& shownInDemo { root.CreateChild("Rack") };
    engine::SceneObject& hiddenInDemo { root.CreateChild("Cover") };
    TrunkManager& manager { root.CreateChild("Trunk").AddComponent<TrunkManager>() };

    TrunkCar()
    {
        // The capture lets a test search the log for a message, and the echo is off so that errors
        // a test provokes on purpose don't clutter its output.
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        // The body and the seat rig have equal but separate controllers, so a test can tell
        // whether each of them received a trigger.
        body.SetController(SeatController());
        seatAnimator.SetController(SeatController());
        car.bodyAnimator = &body;
        // Key 1 is the row number passed to UpdateSeatState. Rows count from zero there, so row 1
        // goes with the seats listed in row2Seats.
        car.seatAnimators.Set(1, AnimatorList { { engine::Ref<engine::Animator>(&seatAnimator) } });
        // A step is a trigger, the states it may fire from and the layer to check: "OpenBoot" is
        // sent only while layer 2 is in "Closed".
        manager.trunkAnimation = { "OpenBoot", { "Closed" }, 2 };
        // The rack starts hidden and the cover starts shown, the opposite of what a demo asks for,
        // so both switches are visible when they happen.
        shownInDemo.SetActive(false);

        // The accessory has two names: demos ask for it as "bag", while the spawned object and the
        // outlining use "Weekend bag".
        TrunkAccesory bag;
        bag.name = "bag";
        bag.userObjectEquivalent = "Weekend bag";
        bag.templateObject = Model("bag_model");
        // The catalogue holds this one entry, so any other name, such as "pram", is unknown to the
        // manager.
        data.trunkAccessories.accesories = { bag };
        d.Step();
    }

    // A demo of `elements` accessory names; `opensBoot` adds a step that
    // fires on the closed boot.
    TrunkDemo Demo(std::vector<std::string> elements, bool opensBoot)
    {
        // The demo points at this fixture's own rack, cover and hotspot, so it must be given to
        // the manager of the same TrunkCar and not outlive it.
        TrunkDemo demo;
        demo.name = "demo";
        if (opensBoot) {
            // This is the same step as the manager's trunkAnimation. It fires on a new TrunkCar,
            // whose boot is closed, and that is what brings in the two-second wait before the
            // first accessory.
            demo.animations.push_back({ "OpenBoot", { "Closed" }, 2 });
        }
        for (auto& e : elements) {
            // After the name come the position, left at its default, an identity rotation written
            // w first, and a scale of one.
            demo.accessories.push_back({ e, {}, { 1.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f } });
        }
        demo.objsToActivate = { &shownInDemo };
        demo.objsToDesactivate = { &hiddenInDemo };
        demo.actionToOverride = &hotspot;
        return demo;
    }

    // Stores the demos under "all", the version a new manager already selects, so a test can call
    // DisplayDemo without calling SetVersion first.
    void Configure(std::vector<TrunkDemo> demos)
    {
        TrunkConfiguration config;
        config.demos = std::move(demos);
        manager.trunkByVersion.Set("all", std::move(config));
    }

    // Counts the entries of the manager's list, which it reads directly, without checking whether
    // the objects behind them still exist.
    size_t Spawned() const { return manager.spawnedElements.size(); }
};

// Describes a seat whose layers and trigger names match SeatController. `go` is the model that
// gets hidden, not the object with the animator. The foldable flags keep their defaults, since
// UpdateSeatState is expected to work from the layers and triggers alone.
SeatDescription Seat(engine::SceneObject* go)
{
    SeatDescription seat;
    seat.go = go;
    seat.animationLayerBackFoldable = 0;
    seat.animationLayerFullFoldable = 1;
    seat.backFoldableLowAnimationTrigger = "BackLow";
    seat.fullFoldableLowAnimationTrigger = "FullLow";
    seat.backFoldableHighAnimationTrigger = "BackHigh";
    seat.fullFoldableHighAnimationTrigger = "FullHigh";
    return seat;
}

}

TEST(TrunkManagerTest, VersionFallsBackToAllOrToNothingWithAnError)
{
    // An exact match wins over "all": "v1" gives one demo although "all" has two. "v9" falls back
    // to "all" and its two demos, and the reported version changes with it. With no "all" to fall
    // back on, the version becomes empty, and the same happens when "all" itself is requested from
    // an empty table.
    struct Row {
        std::vector<std::pair<std::string, int>> table; // version id, demo count
        std::string requested;
        std::string expectVersion;
        int expectDemos;
        bool expectAvailable;
        bool expectError;
    } rows[] = {
        { { { "all", 2 }, { "v1", 1 } }, "v1", "v1", 1, true, false },
        { { { "all", 2 }, { "v1", 1 } }, "v9", "all", 2, true, false },
        { { { "v1", 1 } }, "v9", "", 0, false, true },
        { {}, "all", "", 0, false, true },
    };
    for (const Row& row : rows) {
        // A new car per row also means a new log, so an error from one row can't satisfy the check
        // of the next.
        TrunkCar c;
        for (const auto& [version, demos] : row.table) {
            TrunkConfiguration config;
            // Default demos are enough, as only their number is read.
            config.demos.resize(static_cast<size_t>(demos));
            // Every set-up hides something, so an empty GetObjectsToHide() can only mean that no
            // set-up was selected. That is why it is compared with expectError below.
            config.objsToHide = { &c.hiddenInDemo };
            c.manager.trunkByVersion.Set(version, std::move(config));
        }
        c.manager.SetVersion(row.requested);
        const std::string what = "version '" + row.requested + "' over " + std::to_string(row.table.size()) + " set-ups";
        EXPECT_EQ(c.manager.GetVersion(), row.expectVersion) << what;
        EXPECT_EQ(c.manager.GetNBDemos(), row.expectDemos) << what;
        EXPECT_EQ(c.manager.IsConfigAvailable(), row.expectAvailable) << what;
        EXPECT_EQ(c.manager.GetObjectsToHide().empty(), row.expectError) << what << ": objects to hide only with a set-up";
        // By now GetVersion() is empty in the error rows, so the message has to be built from the
        // requested name and not from the stored one.
        EXPECT_EQ(c.d.world.GetLog().Contains("[TrunkManager] No trunk configuration for version : " + row.requested), row.expectError)
            << what << ": the error names the requested version";
    }
}

TEST(TrunkManagerTest, EmptyTableIsNotAvailableEvenUnderAll)
{
    TrunkCar c;
    // The selected name and the presence of a set-up are separate things: the name reads "all"
    // here although the table is empty. Only a SetVersion call that finds nothing clears it.
    EXPECT_EQ(c.manager.GetVersion(), "all") << "a new manager selects \"all\"";
    EXPECT_FALSE(c.manager.IsConfigAvailable()) << "no set-up at all is never available";
    EXPECT_EQ(c.manager.GetNBDemos(), 0) << "no set-up has no demo";
}

TEST(TrunkManagerTest, SeatStatesFoldFromWaitOrHighAndUnfoldFromLow)
{
    // Each layer is judged alone. A fold fires from "Wait" or "High" and an unfold from "Low";
    // from elsewhere the layer keeps its state. FULLFOLDED from "Low"/"Wait" therefore leaves the
    // back layer at "Low" and moves the full layer to "FullLow". REMOVED folds the backrest as
    // BACKRESTFOLDED does and also hides the model, while NOTAVAILABLE unfolds as USED does.
    struct Row {
        SeatState state;
        const char* backFrom;
        const char* fullFrom;
        const char* backTo;
        const char* fullTo;
        bool seatShown;
    } rows[] = {
        { SeatState::BACKRESTFOLDED, "Wait", "Wait", "BackLow", "Wait", true },
        { SeatState::BACKRESTFOLDED, "High", "Wait", "BackLow", "Wait", true },
        { SeatState::BACKRESTFOLDED, "Other", "Wait", "Other", "Wait", true },
        { SeatState::BACKRESTFOLDED, "Low", "Wait", "Low", "Wait", true },
        { SeatState::FULLFOLDED, "Wait", "High", "BackLow", "FullLow", true },
        { SeatState::FULLFOLDED, "Low", "Wait", "Low", "FullLow", true },
        { SeatState::REMOVED, "Wait", "Wait", "BackLow", "Wait", false },
        { SeatState::USED, "Low", "Low", "BackHigh", "FullHigh", true },
        { SeatState::USED, "Wait", "Low", "Wait", "FullHigh", true },
        { SeatState::NOTAVAILABLE, "Low", "High", "BackHigh", "High", true },
    };
    for (const Row& row : rows) {
        TrunkCar c;
        TrunkConfiguration config;
        config.seatsDescription.row2Seats = { Seat(&c.seatObject) };
        c.manager.trunkByVersion.Set("all", std::move(config));
        // The model starts in the opposite of the expected visibility: shown for REMOVED and
        // hidden for the other states. The check at the end thus needs a real switch in both
        // directions, and a model left untouched fails it.
        c.seatObject.SetActive(row.state == SeatState::REMOVED);
        // Both animators start from the same states, because a seat change has to reach the car
        // body as well as the seat's own rig.
        for (engine::Animator* a : { &c.body, &c.seatAnimator }) {
            a->Play(row.backFrom, 0);
            a->Play(row.fullFrom, 1);
        }
        c.manager.UpdateSeatState(1, 0, row.state);
        // A trigger set by the manager only shows as a new state once the animators have advanced,
        // so one frame runs before the states are read.
        c.d.Step();
        const std::string what = "state " + std::to_string(static_cast<int>(row.state)) + " from " + row.backFrom + "/" + row.fullFrom;
        for (engine::Animator* a : { &c.body, &c.seatAnimator }) {
            const char* who = a == &c.body ? " (body)" : " (seat)";
            EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, row.backTo) << what << who << ": back layer";
            EXPECT_EQ(a->GetCurrentAnimatorStateInfo(1).name, row.fullTo) << what << who << ": full layer";
        }
        EXPECT_EQ(c.seatObject.ActiveSelf(), row.seatShown) << what << ": the seat model is hidden only when removed";
    }
}

TEST(TrunkManagerTest, SeatOutsideTheRowsDoesNothing)
{
    TrunkCar c;
    TrunkConfiguration config;
    config.seatsDescription.row2Seats = { Seat(&c.seatObject) };
    c.manager.trunkByVersion.Set("all", std::move(config));
    // The pairs are a row past the end, a negative row, a second seat in a row that has one, and a
    // row with no seat described. REMOVED is used because it both folds and hides, so a seat
    // reached by mistake would show in either check.
    for (auto [row, seat] : { std::pair { 3, 0 }, std::pair { -1, 0 }, std::pair { 1, 1 }, std::pair { 0, 0 } }) {
        c.manager.UpdateSeatState(row, seat, SeatState::REMOVED);
    }
    c.d.Step();
    EXPECT_TRUE(c.seatObject.ActiveSelf()) << "no valid seat was addressed, so none was hidden";
    EXPECT_EQ(c.seatAnimator.GetCurrentAnimatorStateInfo(0).name, "Wait") << "no valid seat was addressed, so none folded";
}

TEST(TrunkManagerTest, DemoWaitsTwoSecondsOnlyWhenAStepFiredThenSpawnsEveryFifthOfASecond)
{
    // With nothing fired the bags come at 0 s and 0.2 s, so the count is 1 at 0.1 s and 2 at 0.3
    // s. With the boot opening they come at 2.0 s and 2.2 s, which gives 0 at 1.9 s, 1 at 2.1 s
    // and 2 at 2.3 s. If the unknown "pram" took its own wait, the second bag would come at 0.4 s
    // and the count at 0.3 s would still be 1.
    struct Row {
        bool opensBoot;
        std::vector<std::string> elements;
        // Accessories spawned at once, after 0.1 s, after 0.3 s, after 1.9 s, 2.1 s and 2.3 s.
        std::vector<size_t> expect;
    } rows[] = {
        { false, { "bag", "bag" }, { 1, 1, 2, 2, 2, 2 } },
        // An unknown accessory is skipped without its wait.
        { false, { "bag", "pram", "bag" }, { 1, 1, 2, 2, 2, 2 } },
        { true, { "bag", "bag" }, { 0, 0, 0, 0, 1, 2 } },
    };
    for (const Row& row : rows) {
        TrunkCar c;
        c.Configure({ c.Demo(row.elements, row.opensBoot) });
        c.manager.DisplayDemo(0);
        // The marks sit a tenth of a second away from the moments an accessory is due, so the
        // rounding of time to whole frames doesn't decide a result.
        const float marks[] = { 0.0f, 0.1f, 0.3f, 1.9f, 2.1f, 2.3f };
        float at = 0.0f;
        for (size_t i = 0; i < row.expect.size(); ++i) {
            // Steps only the difference to the previous mark, since the marks count from the start
            // of the demo. The first step is 0 s long and reads what was spawned at once.
            c.d.StepSeconds(marks[i] - at);
            at = marks[i];
            EXPECT_EQ(c.Spawned(), row.expect[i]) << (row.opensBoot ? "boot opened" : "nothing fired") << ", "
                                                  << row.elements.size() << " elements, at " << at << " s";
        }
        // Stops the test here if the list is empty, because front() on the next line needs an
        // element.
        ASSERT_FALSE(c.manager.spawnedElements.empty()) << "the demo spawned its accessories";
        EXPECT_EQ(c.manager.spawnedElements.front()->Name(), "Weekend bag") << "a spawned accessory is named as its user object";
        // Half a second outlasts a fifth-of-a-second wait that may still follow the last
        // accessory, so the routine has had time to end.
        c.d.StepSeconds(0.5f);
        EXPECT_FALSE(c.manager.fillTrunkRoutine) << "the demo routine is over once every accessory is in";
    }
}

TEST(TrunkManagerTest, OutliningFindsTheDemosAccessoriesOrThePackedLuggageByNameIgnoringCase)
{
    TrunkCar c;
    auto& outliner = c.d.world.CreateObject("Outliner").AddComponent<Outliner>();
    engine::SceneObject& volumeObject = c.root.CreateChild("TrunkVolume");
    c.manager.volume = &volumeObject.AddComponent<TrunkVolume>();
    // This packed object has the same name as the demo's bags, so only the manager's choice
    // between demo and volume can keep it from pulsing.
    engine::SceneObject& packed = volumeObject.CreateChild("Weekend bag");
    engine::SceneObject& otherPacked = volumeObject.CreateChild("Skis");
    c.Configure({ c.Demo({ "bag", "bag" }, false) });
    c.manager.DisplayDemo(0);
    // Both bags are in by then: nothing fired, so they are due at 0 s and 0.2 s.
    c.d.StepSeconds(0.5f);
    ASSERT_EQ(c.Spawned(), 2u) << "the demo spawned its two bags";

    c.manager.OutlineObjects("WEEKEND BAG");
    for (const auto& spawned : c.manager.spawnedElements) {
        EXPECT_TRUE(outliner.HasEntry(spawned.Get())) << "a demo's accessory of that name pulses, whatever the case";
    }
    EXPECT_FALSE(outliner.HasEntry(&packed)) << "while a demo shows, the volume's objects are left alone";

    // The flag is switched off by hand because clearing a demo leaves it set. The spawned bags
    // stay in the list, so the next search has to ignore them in favour of the volume's children.
    c.manager.isDemo = false;
    c.manager.OutlineObjects("skis");
    EXPECT_TRUE(outliner.HasEntry(&otherPacked)) << "packed luggage is found on the volume by its name";
    EXPECT_FALSE(outliner.HasEntry(&packed)) << "and only the luggage of that name pulses";
}

TEST(TrunkManagerTest, ClearingADemoStopsItsRoutineAndUndoesItsSwitches)
{
    TrunkCar c;
    // The boot step matters here: it keeps the routine in its two-second wait, so the demo is
    // cleared at 0.5 s with no accessory placed yet.
    c.Configure({ c.Demo({ "bag", "bag" }, true) });
    c.manager.DisplayDemo(0);
    c.d.StepSeconds(0.5f);
    EXPECT_TRUE(c.shownInDemo.ActiveSelf()) << "the demo shows its objects";
    EXPECT_FALSE(c.hiddenInDemo.ActiveSelf()) << "the demo hides its objects";

    // The id -1 starts nothing and only undoes the running demo. The three seconds that follow go
    // past 2.0 s and 2.2 s, when the two bags would have appeared had the routine kept running.
    c.manager.DisplayDemo(-1);
    c.d.StepSeconds(3.0f);
    EXPECT_EQ(c.Spawned(), 0u) << "a cleared demo brings no accessory back";
    EXPECT_FALSE(c.manager.fillTrunkRoutine) << "the cleared demo's routine is stopped";
    EXPECT_FALSE(c.shownInDemo.ActiveSelf()) << "clearing hides what the demo showed";
    EXPECT_TRUE(c.hiddenInDemo.ActiveSelf()) << "clearing shows what the demo hid";
    // Since isDemo and currentDemo both survive a clear, neither tells whether a demo is showing
    // at the moment.
    EXPECT_TRUE(c.manager.isDemo) << "clearing leaves the demo flag";
    EXPECT_EQ(c.manager.currentDemo, 0) << "clearing leaves the last demo started";
}

TEST(TrunkManagerTest, SecondDemoDeletesTheFirstsAccessories)
{
    TrunkCar c;
    c.Configure({ c.Demo({ "bag", "bag" }, false), c.Demo({ "bag" }, false) });
    c.manager.DisplayDemo(0);
    c.d.StepSeconds(0.5f);
    ASSERT_EQ(c.Spawned(), 2u) << "the first demo is in";
    // A Ref tests false once its object is destroyed, so it can still be asked after the second
    // demo has replaced the first. A plain pointer could not.
    engine::Ref<engine::SceneObject> first = c.manager.spawnedElements.front();
    c.manager.DisplayDemo(1);
    c.d.Step();
    EXPECT_FALSE(first) << "the first demo's accessory is destroyed";
    // The second demo has one bag and fires nothing, so the bag is there at once. A count of 3
    // would mean the first two entries had stayed in the list.
    EXPECT_EQ(c.Spawned(), 1u) << "only the second demo's accessory remains";
    EXPECT_EQ(c.manager.currentDemo, 1) << "the second demo is the current one";
}

TEST(TrunkManagerTest, HotspotBlockersBalanceOverSeveralDemos)
{
    TrunkCar c;
    c.Configure({ c.Demo({ "bag" }, false), c.Demo({ "bag" }, true) });
    // The sequence covers switching both ways and starting the same demo twice in a row. Both
    // demos block the same hotspot, so each start has to release the previous blocker before or
    // after taking its own; otherwise the count would climb to 5.
    for (int id : { 0, 1, 0, 1, 1 }) {
        c.manager.DisplayDemo(id);
        // A tenth of a second into its first run, demo 1 is still waiting for the boot, so its
        // blocker has to be held from the start and not from the first accessory.
        c.d.StepSeconds(0.1f);
        EXPECT_EQ(c.hotspot.OverrideCount(), 1) << "demo " << id << " holds one blocker while it shows";
    }
    c.manager.DisplayDemo(-1);
    // No frame is stepped before this check: the blocker has to be back as soon as DisplayDemo(-1)
    // returns.
    EXPECT_EQ(c.hotspot.OverrideCount(), 0) << "clearing the demo gives its blocker back";

    c.manager.DisplayDemo(0);
    c.d.Step();
    // The demo is not cleared first, so ResetAnimations has to release the blocker by itself.
    c.manager.ResetAnimations();
    EXPECT_EQ(c.hotspot.OverrideCount(), 0) << "resetting gives the blocker back";
    EXPECT_FALSE(c.hotspot.IsOverridden()) << "the hotspot answers again after a reset";
}

TEST(TrunkManagerTest, InitTrunkDisplayHidesObjectsAndOpensTheBoot)
{
    TrunkCar c;
    TrunkConfiguration config;
    // These objects belong to the set-up as a whole and are hidden without any demo running,
    // unlike a demo's objsToDesactivate.
    config.objsToHide = { &c.hiddenInDemo };
    c.manager.trunkByVersion.Set("all", std::move(config));
    c.manager.InitTrunkDisplay();
    c.d.Step();
    EXPECT_FALSE(c.hiddenInDemo.ActiveSelf()) << "the organiser hides its objects";
    // The step comes from the trunkAnimation set in the TrunkCar constructor. It fires because the
    // boot layer starts in "Closed".
    EXPECT_EQ(c.body.GetCurrentAnimatorStateInfo(2).name, "Open") << "the boot opens";
    EXPECT_TRUE(c.d.world.GetLog().Contains("Launch Animation : OpenBoot")) << "the fired step is logged";
}

TEST(TrunkManagerTest, RecordsReadFromModelExtras)
{
    // The records are read straight from parsed text, without a world or a car. The text leaves
    // out some fields and uses one state number that does not exist, so the defaults can be
    // checked along with the values.
    auto data = engine::ComponentData::Parse(R"({
        "v1": {
            "layoutToSeats": [ { "row1": [0, 2], "row2": [3, 9], "row3": [] } ],
            "demos": [ { "name": "ski", "animations": [ { "animationToLaunch": "Fold", "animationStatesToCheck": ["Wait", "High"], "animationLayerToCheck": 3 } ],
                         "accessories": [ { "name": "skis", "localPosition": [0.1, 0.2, 0.3] } ] } ],
            "animationsToReset": [ { "animationToLaunch": "CloseTrunk", "animationStatesToCheck": ["Open"], "animationLayerToCheck": 5 } ],
            "seatsDescription": { "row2Seats": [ { "isBackRestFoldable": true, "backrestFoldableLinked": [1], "animationLayerFullFoldable": 4,
                                                   "fullFoldableLowAnimationTrigger": "FullLow" } ] }
        },
        "all": {}
    })");
    ASSERT_TRUE(data.has_value()) << "the fixture is JSON";
    TrunkByVersion table = TrunkRecords::ReadByVersion(*data);
    // The empty "all" object counts as a set-up too, so a version can be present without any
    // content.
    ASSERT_EQ(table.Count(), 2u) << "one set-up per version id";
    ASSERT_NE(table.Find("v1"), nullptr) << "the version's set-up is found by its id";
    // A reference into `table`, which has to stay alive and unchanged while it is used.
    const TrunkConfiguration& v1 = *table.Find("v1");

    ASSERT_EQ(v1.layoutToSeats.entries.size(), 1u) << "one layout";
    const TrunkLayoutSeatsConfiguration& layout = v1.layoutToSeats.entries[0].first;
    // The numbers map to states as 0 for USED, 2 for BACKRESTFOLDED and 3 for FULLFOLDED. The 9 in
    // row 2 matches none and falls back to USED, without dropping the seat and shifting those
    // after it.
    EXPECT_EQ(layout.row1, (std::vector<SeatState> { SeatState::USED, SeatState::BACKRESTFOLDED })) << "row 1 states";
    EXPECT_EQ(layout.row2, (std::vector<SeatState> { SeatState::FULLFOLDED, SeatState::USED })) << "an unknown state reads as USED";

    ASSERT_EQ(v1.demos.size(), 1u) << "one demo";
    const TrunkDemo& demo = v1.demos[0];
    EXPECT_EQ(demo.spriteColor.w, 1.0f) << "a demo's icon tint defaults to opaque";
    EXPECT_EQ(demo.spriteColor.x, 1.0f) << "a demo's icon tint defaults to white";
    ASSERT_EQ(demo.animations.size(), 1u) << "one demo step";
    EXPECT_EQ(demo.animations[0].animationStatesToCheck, (std::vector<std::string> { "Wait", "High" })) << "the step's states";
    EXPECT_EQ(demo.animations[0].animationLayerToCheck, 3) << "the step's layer";
    ASSERT_EQ(demo.accessories.size(), 1u) << "one demo element";
    // The element gives only a name and a position, so its scale has to come from the default. A
    // scale of zero would make the accessory vanish.
    EXPECT_EQ(demo.accessories[0].scale, engine::Vec3(1.0f)) << "an element's scale defaults to one";
    EXPECT_EQ(demo.accessories[0].position, engine::Vec3(0.1f, 0.2f, 0.3f)) << "an element's local position";

    ASSERT_EQ(v1.animationsToReset.size(), 1u) << "one reset step";
    EXPECT_EQ(v1.animationsToReset[0].animationToLaunch, "CloseTrunk") << "the reset step's trigger";
    ASSERT_EQ(v1.seatsDescription.row2Seats.size(), 1u) << "one seat on row 1";
    const SeatDescription& seat = v1.seatsDescription.row2Seats[0];
    EXPECT_TRUE(seat.isBackRestFoldable) << "the seat's backrest folds";
    EXPECT_EQ(seat.backrestFoldableLinked, std::vector<int> { 1 }) << "the seat's linked backrests";
    EXPECT_EQ(seat.animationLayerFullFoldable, 4) << "the seat's flat-fold layer";
    EXPECT_EQ(seat.fullFoldableLowAnimationTrigger, "FullLow") << "the seat's flat-fold trigger";
    EXPECT_FALSE(seat.go) << "a seat without a model reads as none";
}
