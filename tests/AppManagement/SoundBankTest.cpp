/*
 * Checks how a sound request is served, either by an idle player from a prebuilt pool or by a
 * short-lived player made for that one sound, and which settings reach it. A test first fills the
 * manager's template, effect list and pool size, then calls InitializePool, then PlaySFX, and
 * inspects the players left in the world. Static calls and Instance() act on the same manager, so
 * a test that builds a second TestDriver fetches the manager again and fills it before use. Sounds
 * requested without a Step between them overlap, which is how the tests exhaust the pool.
 */
#include "AppManagement/SoundBankManager.h"

#include "engine/core/SceneObject.h"
#include "engine/media/AudioSource.h"
#include "engine/media/AudioSystem.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;
using BrickmoorArena::SFXData;
using BrickmoorArena::SoundBankManager;

namespace {

// The buffer holds two samples for each point in time, so its size is twice the length times the
// rate: 0.1 s at a rate of 48000 gives 9600 floats. The constant 0.25 is enough because the tests
// compare clip pointers and lengths, not the sound.
std::shared_ptr<const AudioClip> Clip(const std::string& name, float seconds, int rate)
{
    return std::make_shared<AudioClip>(name, std::vector<float>(size_t(2 * seconds * rate), 0.25f), rate);
}

// Walks depth first and adds an object before its children. Objects match by name alone, so a copy
// without an AudioSource is collected too, and the walk goes on below a match.
void CollectPlayers(SceneObject& object, std::vector<SceneObject*>& out)
{
    if (object.Name() == "SFX Player") {
        out.push_back(&object);
    }
    for (auto* child : object.ChildrenSnapshot()) {
        CollectPlayers(*child, out);
    }
}

// A bank with one template and the "Valid" effect of two 0.1 s clips, in a
// world stepped in 20 ms frames.
class SoundBankTest : public testing::Test {
protected:
    // Leaves the pool unbuilt, so each test can still change the template, the effects and the
    // pool size before it calls InitializePool.
    void SetUp() override
    {
        d.world.GetLog().SetCapture(true);
        // The template creates its object in the world it is handed and captures nothing, so the
        // same function can be given to another world's manager.
        bank.sfxTemplate = [](World& world) -> SceneObject& {
            auto& player = world.CreateObject("SFX Player");
            player.AddComponent<AudioSource>();
            return player;
        };
        SFXData valid;
        valid.sfxID = "Valid";
        valid.clips = { clipA, clipB };
        valid.parameters.volume = 0.8f;
        valid.parameters.pitch = 1.0f;
        valid.parameters.pitchVariation = 0.1f;
        valid.parameters.panLevel = 0.25f;
        valid.parameters.spatialBlend = 1.0f;
        valid.parameters.minDistance = 2.0f;
        valid.parameters.maxDistance = 30.0f;
        bank.sfxes.push_back(valid);
    }

    // Searches every loaded scene, not just the active one, because pooled players hang under a
    // persistent object and must be counted as well.
    std::vector<SceneObject*> Players()
    {
        std::vector<SceneObject*> out;
        for (auto* scene : d.world.Scenes().LoadedScenes()) {
            for (auto* root : scene->RootsSnapshot()) {
                CollectPlayers(*root, out);
            }
        }
        return out;
    }

    // Players that are roots of their scene: the temporary ones.
    std::vector<SceneObject*> TemporaryPlayers()
    {
        std::vector<SceneObject*> out;
        for (auto* p : Players()) {
            // A parent means the player belongs to the pool. Destruction takes effect later than
            // the request, so a player already told to go is still in the tree and has to be
            // skipped here.
            if (!p->Parent() && !p->IsDestroyRequested()) {
                out.push_back(p);
            }
        }
        return out;
    }

    // Members are initialised in the order they are declared: the driver must exist before its
    // mixer can give the rate, and the rate before the clips can be sized.
    TestDriver d;
    int rate { AudioSystem::Of(d.world).Mixer().sampleRate() };
    SoundBankManager& bank { SoundBankManager::Instance() };
    std::shared_ptr<const AudioClip> clipA { Clip("a", 0.1f, rate) };
    std::shared_ptr<const AudioClip> clipB { Clip("b", 0.1f, rate) };
};

}

// Each case builds a pool in a world of its own, so no pool from an earlier case can be found by
// name. An ASSERT that fails ends the whole test, and later cases do not run.
TEST_F(SoundBankTest, PoolIsBuiltUnderAPersistentObjectOnlyWhenItCanBe)
{
    struct Case {
        const char* name;
        int quantity;
        bool withTemplate;
        bool templateHasPlayer;
        bool poolObject;
        size_t slots;
        size_t filledSlots;
    };
    const Case cases[] = {
        { "three players", 3, true, true, true, 3, 3 },
        { "zero builds nothing", 0, true, true, false, 0, 0 },
        { "negative builds nothing", -2, true, true, false, 0, 0 },
        { "no template builds nothing", 3, false, true, false, 0, 0 },
        { "copies without a player leave empty slots", 2, true, false, true, 2, 0 },
    };
    for (const auto& c : cases) {
        TestDriver local;
        local.world.GetLog().SetCapture(true);
        // Fetched after the local driver is built. The case without a template depends on this
        // manager starting with none, although the fixture has given one to its own.
        auto& b = SoundBankManager::Instance();
        b.poolQuantity = c.quantity;
        if (c.withTemplate) {
            // Copied to a local so the lambda can hold the flag by value; a structured member
            // cannot be named in a plain capture list.
            bool hasPlayer = c.templateHasPlayer;
            b.sfxTemplate = [hasPlayer](World& world) -> SceneObject& {
                auto& o = world.CreateObject("SFX Player");
                if (hasPlayer) {
                    o.AddComponent<AudioSource>();
                }
                return o;
            };
        }
        SoundBankManager::InitializePool();
        auto* pool = local.world.FindObject("SFX Pool");
        EXPECT_TRUE(local.world.GetLog().Contains("[Sound Bank Manager] Initializing audio player pool.")) << c.name << ": set-up always logs its start";
        ASSERT_EQ(pool != nullptr, c.poolObject) << c.name;
        // The slot count follows the requested quantity even when the copies have no AudioSource:
        // quantity 2 without players gives 2 slots, of which 0 are filled.
        ASSERT_EQ(b.SfxPlayerPool().size(), c.slots) << c.name;
        size_t filled = 0;
        for (auto& slot : b.SfxPlayerPool()) {
            filled += slot ? 1 : 0;
        }
        EXPECT_EQ(filled, c.filledSlots) << c.name << ": a slot holds the copy's player when it has one";
        // The quantity is cast to an unsigned size only in here, where a pool exists, so the case
        // with -2 never reaches the cast.
        if (pool) {
            EXPECT_TRUE(pool->IsPersistent()) << c.name << ": the pool survives scene loads";
            EXPECT_EQ(pool->ChildCount(), static_cast<size_t>(c.quantity)) << c.name << ": one copy per slot, under the pool";
            EXPECT_TRUE(local.world.GetLog().Contains("[Sound Bank Manager] Populating audio player pool. Size : " + std::to_string(c.quantity) + " instances."))
                << c.name << ": the size is logged";
        }
    }
}

TEST_F(SoundBankTest, PooledPlayersOutliveSceneLoads)
{
    d.world.Scenes().Register(0, "Splash", [](Scene& s) { s.Create("Floor"); });
    // Loaded once before the pool is built, so the second load has a scene to replace.
    d.world.Scenes().LoadScene(0);
    bank.poolQuantity = 2;
    SoundBankManager::InitializePool();
    d.world.Scenes().LoadScene(0);
    // Runs a full frame after the load, so a player that went away with the old scene would show
    // as an empty slot below.
    d.Step();
    for (auto& slot : bank.SfxPlayerPool()) {
        EXPECT_TRUE(slot) << "a scene load keeps every pooled player";
    }
    SoundBankManager::PlaySFX("Valid", { 1.0f, 2.0f, 3.0f });
    EXPECT_TRUE(TemporaryPlayers().empty()) << "after a load the pool still serves the sound";
}

// All four requests come before the first step, so none of the three pooled players can finish and
// be reused for the fourth.
TEST_F(SoundBankTest, AFourthSoundInOneFrameGetsATemporaryPlayerGoneAfterItsClip)
{
    bank.poolQuantity = 3;
    SoundBankManager::InitializePool();
    for (int i = 0; i < 4; ++i) {
        // The index becomes the x position, so the fourth sound, with i = 3, can be recognised at
        // (3, 0, 0).
        SoundBankManager::PlaySFX("Valid", { float(i), 0.0f, 0.0f });
    }
    for (auto& slot : bank.SfxPlayerPool()) {
        EXPECT_TRUE(slot->isPlaying()) << "the first three sounds take the three pooled players";
    }
    auto temporary = TemporaryPlayers();
    ASSERT_EQ(temporary.size(), 1u) << "the fourth sound gets a player of its own, outside the pool";
    EXPECT_EQ(temporary[0]->GetTransform().Position(), Vec3(3.0f, 0.0f, 0.0f)) << "made at the sound's position";
    auto* source = temporary[0]->GetComponent<AudioSource>();
    EXPECT_TRUE(source->isPlaying()) << "the temporary player plays at once";
    // A Ref turns false once its object is destroyed, whereas the raw pointer could not be tested
    // after that.
    Ref<SceneObject> handle(temporary[0]);

    // Four 20 ms frames make 0.08 s, short of the 0.1 s clip; the two further frames below make
    // 0.12 s, past its end.
    d.Step(4);
    EXPECT_TRUE(handle) << "kept while its 0.1 s clip plays";
    d.Step(2);
    EXPECT_FALSE(handle) << "gone once its clip's length has passed";
    EXPECT_EQ(Players().size(), 3u) << "the pooled players stay";
    EXPECT_NE(bank.GetAvailableSFXPlayer(), nullptr) << "pooled players are idle again after their clip";
}

// A forced volume of -1 stands for "use the effect's own", giving 0.8 here, while 0 is a real
// value and silences the sound. The other settings are expected to be the same on both paths.
TEST_F(SoundBankTest, PlayersTakeTheEffectsSettingsAndTheVolumeOnlyFromAForcedValueOtherThanMinusOne)
{
    struct Case {
        const char* name;
        bool pooled;
        float forcedVolume;
        float volume;
    };
    const Case cases[] = {
        { "pooled, effect's volume", true, -1.0f, 0.8f },
        { "pooled, forced half", true, 0.5f, 0.5f },
        { "pooled, forced silence", true, 0.0f, 0.0f },
        { "temporary, effect's volume", false, -1.0f, 0.8f },
        { "temporary, forced half", false, 0.5f, 0.5f },
    };
    for (const auto& c : cases) {
        TestDriver local;
        auto& b = SoundBankManager::Instance();
        // The local manager needs its own copies of the template and effects, since the fixture
        // filled only its own manager.
        b.sfxTemplate = bank.sfxTemplate;
        b.sfxes = bank.sfxes;
        b.poolQuantity = c.pooled ? 1 : 0;
        SoundBankManager::InitializePool();
        SoundBankManager::PlaySFX("Valid", { 0.0f, 1.0f, 5.0f }, c.forcedVolume);
        AudioSource* player = nullptr;
        if (c.pooled) {
            player = b.SfxPlayerPool().at(0).Get();
        } else if (auto* o = local.world.FindObject("SFX Player")) {
            player = o->GetComponent<AudioSource>();
        }
        ASSERT_NE(player, nullptr) << c.name;
        EXPECT_TRUE(player->isPlaying()) << c.name;
        EXPECT_FLOAT_EQ(player->volume(), c.volume) << c.name;
        EXPECT_FLOAT_EQ(player->spatialBlend(), 1.0f) << c.name << ": spatial blend from the effect";
        EXPECT_FLOAT_EQ(player->panStereo(), 0.25f) << c.name << ": pan from the effect";
        EXPECT_FLOAT_EQ(player->minDistance(), 2.0f) << c.name << ": minimum distance from the effect";
        EXPECT_FLOAT_EQ(player->maxDistance(), 30.0f) << c.name << ": maximum distance from the effect";
        EXPECT_TRUE(player->clip() == clipA || player->clip() == clipB) << c.name << ": one of the effect's clips";
        EXPECT_EQ(player->GetTransform().Position(), Vec3(0.0f, 1.0f, 5.0f)) << c.name << ": the player sits at the sound";
    }
}

TEST_F(SoundBankTest, OnlyPooledPlayersVaryThePitch)
{
    bank.poolQuantity = 1;
    SoundBankManager::InitializePool();
    auto* pooled = bank.SfxPlayerPool().at(0).Get();
    std::set<float> pitches;
    std::set<const AudioClip*> clips;
    for (int i = 0; i < 200; ++i) {
        // No time passes in this loop, so without the Stop the player would still be busy and
        // every later sound would go to a temporary player, leaving this one's pitch and clip
        // unchanged.
        pooled->Stop();
        SoundBankManager::PlaySFX("Valid", {});
        ASSERT_TRUE(pooled->isPlaying());
        EXPECT_GE(pooled->pitch(), 0.9f) << "pitch 1 minus at most the 0.1 variation";
        EXPECT_LE(pooled->pitch(), 1.1f) << "pitch 1 plus at most the 0.1 variation";
        pitches.insert(pooled->pitch());
        clips.insert(pooled->clip().get());
    }
    EXPECT_GT(pitches.size(), 1u) << "the pooled pitch is drawn anew each time";
    EXPECT_EQ(clips.size(), 2u) << "both clips of the effect get picked";

    // The pooled player is busy now: the next sound takes the temporary path.
    SoundBankManager::PlaySFX("Valid", {});
    auto temporary = TemporaryPlayers();
    ASSERT_EQ(temporary.size(), 1u);
    EXPECT_FLOAT_EQ(temporary[0]->GetComponent<AudioSource>()->pitch(), 1.0f) << "a temporary player plays at exactly the effect's pitch";
}

// The second effect shares the id but has its own clip and a volume of 0.3, so using it would show
// in either value.
TEST_F(SoundBankTest, OnlyTheFirstEffectOfAnIdIsEverUsed)
{
    SFXData shadow;
    shadow.sfxID = "Valid";
    auto clipC = Clip("c", 0.1f, rate);
    shadow.clips = { clipC };
    shadow.parameters.volume = 0.3f;
    bank.sfxes.push_back(shadow);
    bank.poolQuantity = 1;
    SoundBankManager::InitializePool();
    auto* pooled = bank.SfxPlayerPool().at(0).Get();
    // Clips are picked at random, so a single round could miss the third clip by luck. If all
    // three were drawn evenly, fifty rounds would miss it about twice in a billion runs.
    for (int i = 0; i < 50; ++i) {
        EXPECT_NE(SoundBankManager::GetSFX("Valid"), clipC) << "GetSFX never reaches the second effect of the id";
        pooled->Stop();
        SoundBankManager::PlaySFX("Valid", {});
        EXPECT_NE(pooled->clip(), clipC) << "a play never reaches the second effect of the id";
        EXPECT_FLOAT_EQ(pooled->volume(), 0.8f) << "the first effect's settings apply";
    }
}

// The cases run first without a pool and then with one, because a failed lookup ends differently:
// a temporary player is destroyed, a pooled one is kept and stays idle. The first loop must
// precede InitializePool, as it expects no players at all.
TEST_F(SoundBankTest, MissingEffectsAndEmptyClipListsPlayNothing)
{
    SFXData silent;
    silent.sfxID = "Silent";
    bank.sfxes.push_back(silent);
    struct Case {
        const char* name;
        const char* id;
    };
    const Case cases[] = {
        { "unknown id", "Missing" },
        { "ids are compared with their letter case", "valid" },
        { "an effect without clips", "Silent" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SoundBankManager::GetSFX(c.id), nullptr) << c.name << ": no clip to give";

        // Temporary path: the copy made for the sound goes at once.
        SoundBankManager::PlaySFX(c.id, {});
        EXPECT_TRUE(TemporaryPlayers().empty()) << c.name << ": a temporary player is destroyed at once";
        // The destroyed copy leaves the tree only when the frame ends, so the check on all players
        // needs this step.
        d.Step();
        EXPECT_TRUE(Players().empty()) << c.name << ": and gone by the end of the frame";
    }

    bank.poolQuantity = 1;
    SoundBankManager::InitializePool();
    auto* pooled = bank.SfxPlayerPool().at(0).Get();
    for (const auto& c : cases) {
        SoundBankManager::PlaySFX(c.id, { 0.0f, 0.0f, 9.0f });
        EXPECT_FALSE(pooled->isPlaying()) << c.name << ": the pooled player stays silent";
        EXPECT_EQ(pooled->GetTransform().Position(), Vec3(0.0f, 0.0f, 9.0f)) << c.name << ": it was moved before the effect was looked up";
    }
    EXPECT_NE(SoundBankManager::GetSFX("Valid"), nullptr) << "a known effect with clips gives one";
}

TEST_F(SoundBankTest, WithoutTemplateOrPoolNothingIsMade)
{
    bank.sfxTemplate = nullptr;
    // A positive size makes the missing template the only reason for not building a pool.
    bank.poolQuantity = 2;
    SoundBankManager::InitializePool();
    SoundBankManager::PlaySFX("Valid", {});
    EXPECT_EQ(d.world.FindObject("SFX Pool"), nullptr) << "no template, no pool";
    EXPECT_TRUE(Players().empty()) << "no template, no temporary player";
    EXPECT_EQ(bank.GetAvailableSFXPlayer(), nullptr) << "no pool, no idle player";
}
