/*
 * Checks which copy of a singleton component survives, and how singleton assets are found or made.
 * Manager is persistent, so its first copy wins and later ones remove themselves; Local is not, so
 * its newest copy takes over and goes with its scene. The instance belongs to the current world,
 * and destruction takes effect when a frame is stepped, so the tests step before they look for a
 * removed copy. SingletonAsset looks an asset up by class name, and its Instance creates an empty
 * one if none is found.
 */
#include "AppManagement/Singleton.h"
#include "AppManagement/SingletonAsset.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Manager : Singleton<Manager> {
    int value = 0;
    bool ranPastGuard = false;
    void Awake() override
    {
        // The base step comes first because it decides whether this copy is a duplicate and sets
        // willBeDestroyed. Without the return below, a copy about to go would still run its own
        // setup.
        Singleton::Awake();
        if (willBeDestroyed) {
            return;
        }
        ranPastGuard = true;
    }
    bool WillBeDestroyed() const { return willBeDestroyed; }
};

struct Local : Singleton<Local> {
    // Set in the constructor, so the value is in place before the creation step runs.
    Local() { isPersistant = false; }
};

// Lies in an unnamed namespace, yet ShortClassName must give the bare name, because assets are
// registered under it.
struct SoundBankManager {
    int poolSize = 0;
};

}

TEST(Singleton, FirstPersistentCopyWinsAndTheSecondRemovesItself)
{
    TestDriver d;
    auto& a = d.world.CreateObject("A").AddComponent<Manager>();
    auto& bObject = d.world.CreateObject("B");
    auto& b = bObject.AddComponent<Manager>();
    EXPECT_EQ(Manager::instance(), &a);
    EXPECT_TRUE(b.WillBeDestroyed());
    EXPECT_FALSE(b.ranPastGuard) << "an overriding creation step stops at the flag";
    // A Ref turns false once its object is destroyed, whereas bObject must not be touched after
    // the step.
    Ref<SceneObject> bRef(bObject);
    d.Step();
    EXPECT_FALSE(bRef) << "the copy's whole object is gone at the end of the frame";
    EXPECT_EQ(Manager::instance(), &a);
}

TEST(Singleton, FirstCopyKeepsItsStateAcrossASceneReload)
{
    TestDriver d;
    // The builder runs on each load, so the second LoadScene makes a new Manager beside the
    // persistent one.
    d.world.Scenes().Register(0, "Splash", [](Scene& s) { s.Create("Managers").AddComponent<Manager>(); });
    d.world.Scenes().LoadScene(0);
    Manager* first = Manager::instance();
    ASSERT_NE(first, nullptr);
    // Marks the first copy: a fresh Manager would read 0 after the reload.
    first->value = 42;
    d.Step();
    d.world.Scenes().LoadScene(0);
    d.Step();
    ASSERT_EQ(Manager::instance(), first) << "the reloaded scene's copy removed itself";
    EXPECT_EQ(Manager::instance()->value, 42);
    int copies = 0;
    for (auto* scene : d.world.Scenes().LoadedScenes()) {
        for (auto* root : scene->RootsSnapshot()) {
            copies += root->GetComponent<Manager>() ? 1 : 0;
        }
    }
    EXPECT_EQ(copies, 1);
}

TEST(Singleton, NonPersistentNewestReplacesAndDestroyingTheOlderKeepsIt)
{
    TestDriver d;
    d.world.Scenes().Register(0, "Scene", [](Scene&) {});
    d.world.Scenes().LoadScene(0);
    auto& olderObject = d.world.CreateObject("Old");
    olderObject.AddComponent<Local>();
    auto& newer = d.world.CreateObject("New").AddComponent<Local>();
    EXPECT_EQ(Local::instance(), &newer);
    // The older copy's removal must not clear the instance, which already points to the newer one.
    d.world.Destroy(olderObject);
    d.Step();
    EXPECT_EQ(Local::instance(), &newer);
    EXPECT_FALSE(newer.Owner().IsPersistent()) << "it goes with its scene";
    d.world.Scenes().LoadScene(0);
    EXPECT_EQ(Local::instance(), nullptr);
}

TEST(Singleton, InstanceReadsAbsentOnceDestroyed)
{
    TestDriver d;
    EXPECT_EQ(Manager::instance(), nullptr) << "absent before the first creation step";
    auto& o = d.world.CreateObject("M");
    o.AddComponent<Manager>();
    d.world.Destroy(o);
    d.Step();
    EXPECT_EQ(Manager::instance(), nullptr);
}

TEST(Singleton, TwoWorldsNeverShareAnInstance)
{
    TestDriver tablet;
    auto& t = tablet.world.CreateObject("M").AddComponent<Manager>();
    TestDriver headset;
    auto& h = headset.world.CreateObject("M").AddComponent<Manager>();
    EXPECT_FALSE(h.WillBeDestroyed());
    headset.world.MakeCurrent();
    EXPECT_EQ(Manager::instance(), &h);
    tablet.world.MakeCurrent();
    EXPECT_EQ(Manager::instance(), &t);
}

TEST(SingletonAsset, InstanceCreatesAnEmptyAssetWhereGetInstanceFindsNone)
{
    TestDriver d;
    EXPECT_EQ(SingletonAsset<SoundBankManager>::ShortClassName(), "SoundBankManager");
    // Asked before Instance(), which would create the asset and make this lookup succeed.
    EXPECT_EQ(SingletonAsset<SoundBankManager>::GetInstance(), nullptr) << "nothing is built in";
    auto& made = SingletonAsset<SoundBankManager>::Instance();
    EXPECT_EQ(made.poolSize, 0) << "an empty asset with its defaults";
    EXPECT_EQ(&SingletonAsset<SoundBankManager>::Instance(), &made) << "kept for the run";
}

TEST(SingletonAsset, BuiltInAssetIsFoundByClassName)
{
    TestDriver d;
    // Registered before the first lookup, with a pool size of 8 that tells this asset from an
    // empty one, whose size is 0.
    d.world.GetResources().RegisterBuiltIn<SoundBankManager>("SoundBankManager", [] {
        auto a = std::make_shared<SoundBankManager>();
        a->poolSize = 8;
        return a;
    });
    auto* loaded = SingletonAsset<SoundBankManager>::GetInstance();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->poolSize, 8);
    EXPECT_EQ(&SingletonAsset<SoundBankManager>::Instance(), loaded);
}
