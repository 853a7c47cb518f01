/*
 * Runs object trees through a world and checks when component callbacks happen, how destruction,
 * activation and scene loading take effect, and in which order tree walks visit objects. Recording
 * components append their callbacks to a list reached through a global pointer; a test that uses
 * it sets the pointer, then creates the driver, and clears the pointer at the end. Enabling and
 * disabling call back at once, while Start and destruction wait for a Step, so the list is cleared
 * between actions to show what each one added.
 */
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

using namespace engine;

namespace {

// Null while no test is listening. The list is a local of the running test, so the pointer must be
// back at null before a later world could write through it.
std::vector<std::string>* g_steps = nullptr;

// Notes the object's name with each lifecycle callback, for example P.Awake, so one list shows the
// order across several objects.
struct Steps : Component {
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* step)
    {
        if (g_steps) { // the world's own teardown runs after a test let go of its list
            g_steps->push_back(Name() + "." + step);
        }
    }
};

struct Counter : Component {
    int frames = 0, fixed = 0, late = 0;
    void Update() override { ++frames; }
    void FixedUpdate() override { ++fixed; }
    void LateUpdate() override { ++late; }
};

}

// Rows 1, 4, 6 and 7 of the lifecycle table in Component.h.
TEST(Lifecycle, OrderAcrossAHierarchy)
{
    std::vector<std::string> steps;
    g_steps = &steps;
    // Declared after the list: locals are destroyed in reverse order, so the world goes first,
    // while the list still exists.
    TestDriver d;
    auto& parent = d.world.CreateObject("P");
    parent.AddComponent<Steps>();
    auto& child = parent.CreateChild("C");
    child.AddComponent<Steps>();
    EXPECT_EQ(steps, (std::vector<std::string> { "P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable" })) << "creation parent before children";
    steps.clear();
    // Adding a component does not run its Start; the first frame does.
    d.Step();
    EXPECT_EQ(steps, (std::vector<std::string> { "C.Start", "P.Start" })) << "start children before parent";
    steps.clear();
    parent.SetActive(false);
    EXPECT_EQ(steps, (std::vector<std::string> { "C.OnDisable", "P.OnDisable" })) << "disable children first";
    steps.clear();
    parent.SetActive(true);
    EXPECT_EQ(steps, (std::vector<std::string> { "P.OnEnable", "C.OnEnable" })) << "no second Awake or Start";
    steps.clear();
    // Destroy runs no callback by itself. The next Step brings them, with the whole tree disabled
    // before the first OnDestroy.
    d.world.Destroy(parent);
    EXPECT_TRUE(steps.empty()) << "destruction waits for the end of the frame";
    d.Step();
    EXPECT_EQ(steps, (std::vector<std::string> { "C.OnDisable", "P.OnDisable", "C.OnDestroy", "P.OnDestroy" }));
    g_steps = nullptr;
}

TEST(Lifecycle, AComponentDestroyedBeforeItsFirstFrameNeverStarts)
{
    std::vector<std::string> steps;
    g_steps = &steps;
    TestDriver d;
    auto& o = d.world.CreateObject("Doomed");
    o.AddComponent<Steps>();
    // Adding the component already ran Awake and OnEnable, so OnDisable and OnDestroy still follow
    // to match them. Start is missing, since it would have come in the first frame.
    d.world.Destroy(o);
    d.Step();
    EXPECT_EQ(steps, (std::vector<std::string> { "Doomed.Awake", "Doomed.OnEnable", "Doomed.OnDisable", "Doomed.OnDestroy" }));
    g_steps = nullptr;
}

TEST(Lifecycle, AwakeWaitsForActivation)
{
    std::vector<std::string> steps;
    g_steps = &steps;
    TestDriver d;
    auto& o = d.world.CreateObject("X");
    // Deactivating before the component is added is what holds back Awake, and OnDestroy is paired
    // with Awake, so it stays away too.
    o.SetActive(false);
    o.AddComponent<Steps>();
    EXPECT_TRUE(steps.empty()) << "nothing runs on an inactive object";
    d.world.Destroy(o);
    d.Step();
    EXPECT_TRUE(steps.empty()) << "a component that never woke gets no OnDestroy";
    g_steps = nullptr;
}

TEST(Destroy, TakesEffectAtTheEndOfTheFrameAndEmptiesHandles)
{
    TestDriver d;
    auto& o = d.world.CreateObject("Doomed");
    auto& child = o.CreateChild("Child");
    auto& c = child.AddComponent<Counter>();
    Ref<SceneObject> objectRef(o);
    Ref<Counter> componentRef(c);
    bool seenDuringFrame = false;
    // Looks from inside the frame, after the Destroy call but before the frame ends, where both
    // the handle and the lookup must still find the object.
    d.OnRender([&] { seenDuringFrame = static_cast<bool>(objectRef) && d.world.FindObject("Doomed"); });
    d.world.Destroy(o);
    EXPECT_TRUE(objectRef) << "still there right after Destroy";
    d.Step();
    EXPECT_TRUE(seenDuringFrame) << "still counted until the end of the frame";
    EXPECT_FALSE(objectRef) << "handle empty after the frame";
    EXPECT_FALSE(componentRef) << "handles to its children's components too";
    EXPECT_EQ(d.world.FindObject("Doomed"), nullptr);
}

TEST(Destroy, ComponentAloneLeavesItsObject)
{
    TestDriver d;
    auto& o = d.world.CreateObject("Keeper");
    auto& c = o.AddComponent<Counter>();
    Ref<Counter> ref(c);
    d.world.Destroy(c);
    d.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.GetComponent<Counter>(), nullptr);
    EXPECT_NE(d.world.FindObject("Keeper"), nullptr);
}

// Row 5.
TEST(FrameLoop, StepsRunAtTheirRates)
{
    // Frames of 50 ms against physics steps of 20 ms: one frame holds two and a half steps, so the
    // remainder has to carry over for four frames to give exactly ten.
    TestDriver d(0.05f);
    auto& c = d.world.CreateObject("C").AddComponent<Counter>();
    d.Step(4); // 0.2 s
    EXPECT_EQ(c.frames, 4);
    EXPECT_EQ(c.late, 4);
    EXPECT_EQ(c.fixed, 10) << "0.2 s of 0.02 s physics steps";
    c.SetEnabled(false);
    d.Step(2);
    EXPECT_EQ(c.frames, 4) << "a disabled component gets no steps";
}

namespace {
// Notes its frame steps in a shared list; the first one also runs the
// test's script for the frame before its own note, so the others are
// enabled and disabled in the middle of the walk.
struct Walker : Component {
    std::vector<std::string>* notes = nullptr;
    std::function<void()> script;
    void Update() override
    {
        if (script) {
            script();
        }
        notes->push_back(Name());
    }
};
struct Silent : Component { };
}

// Row 5 while the frame steps enable and disable each other: what is enabled
// during the walk steps from the next frame on, what is disabled before its
// turn does not step, and each component keeps its own place in the list.
TEST(FrameLoop, ComponentsEnabledAndDisabledDuringTheWalkStepFromTheNextFrame)
{
    TestDriver d;
    std::vector<std::string> notes;
    std::map<std::string, Walker*> w;
    for (const char* name : { "T", "D", "S", "B", "C" }) {
        auto& o = d.world.CreateObject(name);
        if (std::string(name) == "S") {
            o.AddComponent<Silent>(); // leaves the frame list at its first walk, amid the others
            continue;
        }
        w[name] = &o.AddComponent<Walker>();
        w[name]->notes = &notes;
    }
    // B and C begin disabled, so the first frame can enable them in the middle of the walk.
    w["B"]->SetEnabled(false);
    w["C"]->SetEnabled(false);
    // One frame of the scenario: the switches T makes, in order, the names that must then be
    // noted, and the reason.
    struct Frame {
        std::vector<std::pair<const char*, bool>> toggles;
        std::vector<std::string> stepped;
        const char* what;
    };
    // Each row starts from the state the previous one left. After row 1 the enabled walkers are T
    // and C. Row 3 swaps C for D and B, and row 4 takes B out again, leaving T and D. Row 5 adds C
    // behind them, which shows in row 6 as T, D, C.
    const std::vector<Frame> frames {
        { { { "B", true }, { "C", true }, { "B", false }, { "D", false } }, { "T" }, "enabled during the walk waits; D was disabled before its turn" },
        { {}, { "T", "C" }, "C steps the next frame, B was disabled again before the walk ended" },
        { { { "C", false }, { "D", true }, { "B", true } }, { "T" }, "C leaves from its new place" },
        { { { "B", false } }, { "T", "D" }, "B leaves from where the end of the last walk put it" },
        { { { "C", true } }, { "T", "D" }, "C waits for the next frame again" },
        { {}, { "T", "D", "C" }, "in the order they were enabled" },
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        // The index is captured by value. The script is replaced before each Step and runs at T's
        // turn, which comes first because T was created first, so the others still have their
        // turns ahead.
        w["T"]->script = [&, f] {
            for (auto [name, on] : frames[f].toggles) {
                w[name]->SetEnabled(on);
            }
        };
        notes.clear();
        d.Step();
        EXPECT_EQ(notes, frames[f].stepped) << "frame " << f + 1 << ": " << frames[f].what;
    }
}

TEST(FrameLoop, TimeSumsAreExact)
{
    TestDriver d(1.0f / 60.0f);
    d.Step(600);
    // Compared for equality, not nearness: time is added up in ticks, so 600 frames give exactly
    // 600 times the ticks of one, where a running float sum could gather rounding errors.
    EXPECT_EQ(d.world.GetTime().Ticks(), 600 * Time::ToTicks(1.0f / 60.0f));
    TestDriver e(0.02f);
    e.Step(15);
    EXPECT_EQ(e.world.GetTime().Ticks(), Time::ToTicks(0.3f)) << "15 frames of 20 ms are exactly 0.3 s";
}

TEST(FrameLoop, MainThreadQueueDrainsAtTheStartOfTheFrame)
{
    TestDriver d;
    int ran = 0;
    // Posting only queues the task; ran stays 0 until a frame drains the queue.
    d.world.Queue().Post([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    d.Step();
    EXPECT_EQ(ran, 1);
}

TEST(FrameLoop, MainThreadQueueWakesTheWaiterWhenAWorkerPosts)
{
    TestDriver d;
    EXPECT_FALSE(d.world.Queue().WaitForTask(std::chrono::milliseconds(0))) << "an empty queue has nothing to wake for";
    int ran = 0;
    std::thread worker([&] { d.world.Queue().Post([&] { ++ran; }); });
    // The post may land before or after the wait begins, and either must end it. The 30 s are an
    // upper limit, not an expected time.
    EXPECT_TRUE(d.world.Queue().WaitForTask(std::chrono::seconds(30))) << "a post from another thread ends the wait";
    // A thread must be joined before its object is destroyed, and this one uses locals by
    // reference.
    worker.join();
    EXPECT_EQ(ran, 0) << "waiting does not run the task";
    d.Step();
    EXPECT_EQ(ran, 1) << "the frame runs what the worker posted";
}

TEST(Scenes, LoadByNameAndIndexAndKeepPersistentObjects)
{
    TestDriver d;
    int builds = 0;
    d.world.Scenes().Register(0, "Splash", [&](Scene& s) {
        ++builds;
        s.Create("SplashRoot");
    });
    d.world.Scenes().Register(1, "Showroom_AR", [](Scene& s) { s.Create("ShowroomRoot"); });
    ASSERT_TRUE(d.world.Scenes().LoadScene(0));
    auto& keeper = d.world.CreateObject("Keeper");
    keeper.CreateChild("KeeperChild");
    keeper.GetTransform().SetLocalPosition({ 1, 2, 3 });
    // The mark is set on the root alone; its child and its local position have to come through the
    // load with it.
    keeper.MarkPersistent();
    std::shared_ptr<AsyncOperation> op;
    // The load is requested from inside a frame, and the test for an empty op keeps the second
    // frame from asking again.
    d.OnRender([&] {
        if (!op) {
            op = d.world.Scenes().LoadSceneAsync("Showroom_AR");
        }
    });
    d.Step();
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone) << "an asynchronous load is not done in the frame it was asked in";
    EXPECT_NE(d.world.FindObject("SplashRoot"), nullptr);
    // The second frame carries out the switch: the old scene goes, the new one is built and the
    // operation is marked done.
    d.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(d.world.FindObject("SplashRoot"), nullptr) << "the old scene is gone";
    EXPECT_NE(d.world.FindObject("ShowroomRoot"), nullptr);
    auto* k = d.world.FindObject("Keeper");
    ASSERT_NE(k, nullptr) << "persistent objects survive";
    EXPECT_EQ(k->GetTransform().LocalPosition(), Vec3(1, 2, 3));
    EXPECT_NE(k->Find("KeeperChild"), nullptr);
    EXPECT_FALSE(d.world.Scenes().LoadScene("Missing")) << "an unknown scene is refused";
}

TEST(SceneObject, ParentingKeepsWorldPoseAndFindsPaths)
{
    TestDriver d;
    auto& a = d.world.CreateObject("A");
    a.GetTransform().SetLocalPosition({ 10, 0, 0 });
    a.GetTransform().SetLocalRotation(Math::Euler(0, 90, 0));
    auto& b = d.world.CreateObject("B");
    b.GetTransform().SetPosition({ 10, 0, 5 });
    // B's offset from A is (0,0,5) in the world. Undoing A's 90 degree yaw turns it into (-5,0,0),
    // the local position that keeps B where it was.
    b.SetParent(&a);
    EXPECT_NEAR(glm::distance(b.GetTransform().Position(), Vec3(10, 0, 5)), 0.0f, 1e-5f) << "world position stays";
    EXPECT_NEAR(glm::distance(b.GetTransform().LocalPosition(), Vec3(-5, 0, 0)), 0.0f, 1e-5f) << "+z of the world is -x of a parent turned 90 degrees";
    EXPECT_EQ(d.world.Scenes().PersistentScene().Find("A/B"), &b);
    EXPECT_EQ(a.Find("B"), &b);
    EXPECT_EQ(b.Path(), "A/B");
    // This would close a loop in the tree, so it is refused and A stays a root.
    a.SetParent(&b);
    EXPECT_EQ(a.Parent(), nullptr) << "an object cannot become a child of its own child";
}

namespace {
// Reads, at Awake, what its builder set after adding it.
struct Wired : Component {
    // Filled in after AddComponent returns, so it is set at Awake only if waking is held back
    // until then.
    Ref<SceneObject> target;
    bool targetSetAtAwake = false;
    void Awake() override
    {
        targetSetAtAwake = static_cast<bool>(target);
        Note("Awake");
    }
    void OnEnable() override { Note("OnEnable"); }
    void Note(const char* step)
    {
        if (g_steps) {
            g_steps->push_back(Name() + "." + step);
        }
    }
};

// Adds a Steps component to a new object during its frame step, its late
// step or a routine, as a spawner would.
struct Spawner : Component {
    enum class When { FrameStep, Routine } when = When::FrameStep;
    bool done = false;
    void Update() override
    {
        // The done flag limits this to a single spawn, since the frame step comes round again in
        // later frames.
        if (when == When::FrameStep && !done) {
            Spawn();
        }
    }
    void Start() override
    {
        if (when == When::Routine) {
            StartRoutine(Later());
        }
    }
    Routine Later()
    {
        // Waiting a frame moves the spawn out of Start and into the routine pass of the following
        // frame.
        co_await NextFrame {};
        Spawn();
    }
    void Spawn()
    {
        done = true;
        GetWorld().CreateObject("Spawned").AddComponent<LateRecorder>();
    }
    // Records bare step names without the object's name, as one object is spawned and the order of
    // its own steps is what counts.
    struct LateRecorder : Component {
        void Start() override { Note("Start"); }
        void Update() override { Note("Update"); }
        void LateUpdate() override { Note("LateUpdate"); }
        void Note(const char* step)
        {
            if (g_steps) {
                g_steps->push_back(step);
            }
        }
    };
};
}

// Row 2 of the lifecycle table: activating a hierarchy wakes all of it, then enables all of it.
TEST(Lifecycle, ActivatingAHierarchyAwakesEverythingBeforeAnyOnEnable)
{
    std::vector<std::string> steps;
    g_steps = &steps;
    TestDriver d;
    auto& parent = d.world.CreateObject("P");
    // Inactive before it gets components or children, so nothing wakes until the whole tree is in
    // place.
    parent.SetActive(false);
    parent.AddComponent<Steps>();
    auto& child = parent.CreateChild("C");
    child.AddComponent<Steps>();
    // Off is switched off itself, so activating its ancestors does not make it active.
    child.CreateChild("Off").SetActive(false);
    child.Find("Off")->AddComponent<Steps>();
    parent.SetActive(true);
    EXPECT_EQ(steps, (std::vector<std::string> { "P.Awake", "C.Awake", "P.OnEnable", "C.OnEnable" }))
        << "Awake parents first, then OnEnable in the same order; an inactive child stays asleep";
    g_steps = nullptr;
}

// Row 3: a batch (a scene builder, a model instantiation) wires before anything wakes.
TEST(Lifecycle, ABatchActivatesWhatItBuiltWhenItEnds)
{
    std::vector<std::string> steps;
    g_steps = &steps;
    TestDriver d;
    d.world.Scenes().Register(0, "Built", [](Scene& scene) {
        auto& root = scene.Create("Root");
        auto& wired = root.AddComponent<Wired>();
        auto& child = root.CreateChild("Child");
        // Child refers to Root and Root to Child; if Awake ran inside AddComponent, neither would
        // see its target there.
        child.AddComponent<Wired>().target = &root;
        wired.target = &child; // set after AddComponent: still seen at Awake
        auto& off = root.CreateChild("Off");
        off.AddComponent<Wired>();
        off.SetActive(false);
        g_steps->push_back("built");
    });
    ASSERT_TRUE(d.world.Scenes().LoadScene(0));
    EXPECT_EQ(steps, (std::vector<std::string> { "built", "Root.Awake", "Child.Awake", "Root.OnEnable", "Child.OnEnable" }))
        << "nothing wakes inside the builder; the inactive object stays asleep";
    auto* root = d.world.FindObject("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->GetComponent<Wired>()->targetSetAtAwake) << "fields set after AddComponent are there at Awake";
    EXPECT_TRUE(root->Find("Child")->GetComponent<Wired>()->targetSetAtAwake);

    steps.clear();
    {
        // A batch ends in its destructor, so the braces decide when activation happens: closing
        // the inner one does nothing yet, closing the outer one wakes both objects.
        World::ActivationBatch outer(d.world);
        d.world.CreateObject("A").AddComponent<Wired>();
        {
            World::ActivationBatch inner(d.world);
            d.world.CreateObject("B").AddComponent<Wired>();
        }
        EXPECT_TRUE(steps.empty()) << "an inner batch waits for the outermost one";
    }
    // A and B are separate roots, each woken and enabled before the next one begins, unlike a
    // parent and child, whose Awake calls come before either OnEnable.
    EXPECT_EQ(steps, (std::vector<std::string> { "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable" }));
    g_steps = nullptr;
}

// Row 4: Start comes before the first step of any kind, whenever the component was added.
TEST(Lifecycle, AComponentAddedMidFrameStartsBeforeItsLateStep)
{
    for (auto when : { Spawner::When::FrameStep, Spawner::When::Routine }) {
        std::vector<std::string> steps;
        g_steps = &steps;
        TestDriver d;
        d.world.CreateObject("Spawner").AddComponent<Spawner>().when = when;
        // Three frames are enough for both ways: the routine begins in frame 1 and spawns in frame
        // 2.
        d.Step(3);
        ASSERT_FALSE(steps.empty());
        // With Start in front, neither the update nor the late update of the spawning frame ran
        // ahead of it; the count then rules out a second Start.
        EXPECT_EQ(steps.front(), "Start") << (when == Spawner::When::FrameStep ? "added in a frame step" : "added in a routine");
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "Start"), 1);
        g_steps = nullptr;
    }
}

// Row 6: an object leaving the active hierarchy stops every routine on it.
TEST(Lifecycle, DeactivationStopsTheRoutinesOfDisabledComponentsToo)
{
    TestDriver d;
    auto& object = d.world.CreateObject("O");
    auto& c = object.AddComponent<Counter>();
    // This disables the component but leaves its object active, which is enough for starting a
    // routine.
    c.SetEnabled(false);
    int ticks = 0;
    auto forever = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame {};
        }
    };
    auto h = c.StartRoutine(forever(ticks));
    d.Step(2);
    EXPECT_TRUE(h.IsRunning()) << "a disabled component on an active object may run routines";
    object.SetActive(false);
    const int before = ticks;
    d.Step(3);
    EXPECT_FALSE(h.IsRunning()) << "deactivating the object stopped it";
    EXPECT_EQ(ticks, before);
}

// Walks over the tree P { A { A1 { X } }, B { X } } keep their documented
// orders: disable in reverse pre-order and destroy in post-order (children
// first either way), finds depth first in pre-order.
TEST(SceneObject, WalksKeepTheirOrderOnABranchedTree)
{
    std::vector<std::string> steps;
    g_steps = &steps;
    TestDriver d;
    auto& p = d.world.CreateObject("P");
    auto& a = p.CreateChild("A");
    auto& a1 = a.CreateChild("A1");
    auto& b = p.CreateChild("B");
    // Both leaves are called X, so a lookup by that name shows which branch is walked first.
    auto& deepX = a1.CreateChild("X");
    auto& shallowX = b.CreateChild("X");
    for (auto* o : { &p, &a, &a1, &b, &deepX, &shallowX }) {
        o->AddComponent<Steps>();
    }
    d.Step();
    EXPECT_EQ(d.world.FindObject("X"), &deepX) << "pre-order: A's subtree before B";
    EXPECT_EQ(p.GetComponentInChildren<Steps>(), p.GetComponent<Steps>()) << "the object itself first";
    a1.SetActive(false);
    EXPECT_EQ(d.world.FindObject("X"), &shallowX) << "an inactive subtree is left out";
    EXPECT_EQ(d.world.FindObject("X", true), &deepX) << "unless asked for";
    // A1 and the X below it are two of the six components, which leaves four.
    EXPECT_EQ(p.GetComponentsInChildren<Steps>().size(), 4u) << "all but A1's inactive subtree";
    EXPECT_EQ(p.GetComponentsInChildren<Steps>(true).size(), 6u);
    // Active again, so the destruction below has all six components to disable.
    a1.SetActive(true);
    steps.clear();
    d.world.Destroy(p);
    d.Step();
    std::vector<std::string> expected;
    // Pre-order is P, A, A1, X, B, X, and this is that list read backwards; the first X is the one
    // under B.
    for (const char* n : { "X", "B", "X", "A1", "A", "P" }) {
        expected.push_back(std::string(n) + ".OnDisable");
    }
    // Post-order finishes A's whole branch before B's, so here the first X is the one under A1.
    for (const char* n : { "X", "A1", "A", "X", "B", "P" }) {
        expected.push_back(std::string(n) + ".OnDestroy");
    }
    EXPECT_EQ(steps, expected) << "children before their parents, each walk in its own order";
    g_steps = nullptr;
}

// A chain deeper than any stack allows recursion for: the sanitizer build,
// whose frames are larger, is the real check.
TEST(SceneObject, AChainOfSixtyFiveThousandIsBuiltActivatedFoundAndDestroyed)
{
    constexpr int Depth = 65000;
    std::vector<std::string> steps;
    g_steps = &steps;
    TestDriver d;
    auto build = [&](const std::string& name) {
        SceneObject* o = &d.world.CreateObject(name);
        SceneObject* top = o;
        // Only the two ends carry a component, which keeps the expected lists short however long
        // the chain is.
        o->AddComponent<Steps>();
        for (int i = 1; i < Depth; ++i) {
            o = &o->CreateChild(name + std::to_string(i));
        }
        o->AddComponent<Steps>();
        return std::make_pair(top, o);
    };
    auto [top, bottom] = build("T");
    SceneObject* otherBottom = build("U").second; // left to the world's teardown
    d.Step();
    SceneObject* middle = bottom;
    // Climbs 32500 links up from the bottom, so the switch below cuts the chain near its middle.
    for (int i = 0; i < Depth / 2; ++i) {
        middle = middle->Parent();
    }
    // A copy of the name, since it is still needed after the object is destroyed.
    const std::string bottomName = bottom->Name();
    EXPECT_EQ(d.world.FindObject(bottomName), bottom) << "found at the chain's end";
    EXPECT_EQ(top->GetComponentsInChildren<Steps>().size(), 2u) << "the chain's end is reached";
    // 65000 names are joined by 64999 slashes.
    const std::string path = bottom->Path();
    EXPECT_EQ(std::count(path.begin(), path.end(), '/'), Depth - 1) << "the path names the whole chain";

    steps.clear();
    // The top lies above the middle and stays active, so the lower end alone reports OnDisable.
    middle->SetActive(false);
    EXPECT_FALSE(bottom->ActiveInHierarchy()) << "the end goes inactive with the middle";
    EXPECT_EQ(steps, (std::vector<std::string> { bottomName + ".OnDisable" }));
    EXPECT_EQ(d.world.FindObject(bottomName), nullptr) << "an inactive end is not found";
    EXPECT_EQ(top->GetComponentInChildren<Steps>(), top->GetComponent<Steps>());
    // Activity follows the new ancestors at once: the top is active, the middle is not. The
    // callbacks these moves may cause are cleared before the next check.
    bottom->SetParent(top);
    EXPECT_TRUE(bottom->ActiveInHierarchy()) << "moved under the top, the end is active again";
    bottom->SetParent(middle);
    EXPECT_FALSE(bottom->ActiveInHierarchy()) << "and inactive once back under the middle";
    steps.clear();
    middle->SetActive(true);
    EXPECT_TRUE(bottom->ActiveInHierarchy());
    EXPECT_EQ(steps, (std::vector<std::string> { bottomName + ".OnEnable" }));

    // The handle can be tested after the destruction, when the plain pointer may no longer be
    // used.
    Ref<SceneObject> bottomRef(bottom);
    steps.clear();
    d.world.Destroy(*top);
    d.Step();
    EXPECT_EQ(steps, (std::vector<std::string> { bottomName + ".OnDisable", "T.OnDisable", bottomName + ".OnDestroy", "T.OnDestroy" }))
        << "the end before the top";
    EXPECT_FALSE(bottomRef) << "the whole chain is gone";
    EXPECT_TRUE(otherBottom->ActiveInHierarchy()) << "the other chain stays";
    g_steps = nullptr;
}
