/*
 * Plays short generated clips through a MusicList and checks which piece sounds, how loud its
 * layers are and how MusicManager chooses a piece for a car. Player builds the list, and the tests
 * step the driver's clock because fades and piece endings take simulated time. In a smooth mix the
 * list hands over from source0 to source1, and currentSource tells which one is heard. Pressure is
 * turned into an intensity, which decides the layers that fade in. The manager is driven through
 * the spawner's carSpawned event.
 */
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarsSpawner.h"
#include "Vehicles/Music/MusicList.h"
#include "Vehicles/Music/MusicManager.h"
#include "Vehicles/Music/MusicSource.h"

#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Six seconds give 6 * 8000 * 2 = 96,000 values, two for each tick of the rate, as for two
// channels. The constant 0.1 is enough because the tests read source volumes, not sound.
std::shared_ptr<const engine::AudioClip> Clip(float seconds)
{
    constexpr int Rate = 8000;
    return std::make_shared<engine::AudioClip>("clip", std::vector<float>(static_cast<std::size_t>(seconds * Rate) * 2, 0.1f), Rate);
}

// One main track at 0.8 and two intensity layers at 0.5 and 0.25. The volumes differ so that a
// check can tell which track reached its level.
Music Piece(const std::string& name, float seconds)
{
    return { name, { { Clip(seconds), 0.8f } }, { { Clip(seconds), 0.5f }, { Clip(seconds), 0.25f } } };
}

// A list of two six-second pieces, A and B, built with A selected.
struct Player {
    engine::TestDriver d;
    MusicList* list { nullptr };
    explicit Player(bool smooth)
    {
        auto& object = d.world.CreateObject("Music");
        // The object stays inactive until the pieces and flags are set, so anything the component
        // does on activation finds them in place.
        object.SetActive(false);
        list = &object.AddComponent<MusicList>();
        list->musics = { Piece("A", 6.0f), Piece("B", 6.0f) };
        list->isSmoothMix = smooth;
        list->switchTrack = true;
        object.SetActive(true);
        list->SetMusicByID(0);
    }
    engine::AudioSource* Main(MusicSource* s) const { return s->mainSources[0].Get(); }
};

TEST(MusicList, ACrossFadeHandsThePlayOverToTheNextPieceInTheLastThreeSeconds)
{
    Player p(true);
    p.list->Play();
    auto* a = p.list->source0.Get();
    auto* b = p.list->source1.Get();
    // The pieces last 6 s, so the mix is due at 6 - 3 = 3 s: 2.9 s is just before it, and the next
    // step ends at 3.2 s.
    p.d.StepSeconds(2.9f);
    EXPECT_FALSE(p.list->isMixInProgress) << "no mix before the last 3 s of the piece";
    EXPECT_FALSE(b->IsPlaying()) << "the second player waits";
    p.d.StepSeconds(0.3f);
    EXPECT_TRUE(p.list->isMixInProgress) << "the mix starts 3 s before the end";
    EXPECT_TRUE(b->IsPlaying()) << "the second player starts the next piece";
    ASSERT_TRUE(b->currentMusic) << "it holds a piece";
    EXPECT_EQ(b->currentMusic->name, "B") << "the next piece is B";
    // Each fade waits half the mix, then moves a frame's time over half the mix every tenth of a second.
    p.d.StepSeconds(2.0f);
    // At 5.2 s the mix is 2.2 s old, past the 1.5 s that each fade waits, so both volumes have
    // begun to move.
    const float rising = p.Main(b)->volume();
    EXPECT_GT(rising, 0.0f) << "halfway through, B is rising";
    EXPECT_LT(p.Main(a)->volume(), 0.8f) << "and A is falling";
    // Reaches 6.7 s, beyond the 6 s of A.
    p.d.StepSeconds(1.5f);
    EXPECT_FALSE(p.list->isMixInProgress) << "the mix is over once A ended";
    EXPECT_EQ(p.list->currentSource.Get(), b) << "the player of B is the one heard now";
    EXPECT_FALSE(a->IsPlaying()) << "A is silent";
    EXPECT_GT(p.Main(b)->volume(), rising) << "B goes on rising";
}

TEST(MusicList, WithoutAMixTheSamePieceRepeatsUnlessTheListSwitches)
{
    for (bool switching : { false, true }) {
        Player p(false);
        p.list->switchTrack = switching;
        p.list->Play();
        // Half a second past the end of the piece, so what plays now was started by the list
        // itself.
        p.d.StepSeconds(6.5f);
        ASSERT_TRUE(p.list->source0->IsPlaying()) << "a piece that ended is followed by another";
        EXPECT_EQ(p.list->source0->currentMusic->name, switching ? "B" : "A") << "switchTrack " << switching << " picks the next piece";
    }
}

TEST(MusicList, PressureBringsTheIntensityLayersIn)
{
    struct Case {
        float pressure;
        int intensity;
    };
    Player p(false);
    p.list->Play();
    // The pairs 250 and 251 pin one step's edge. 401 gives intensity 3 although the piece has two
    // layers, so the intensity is not limited by the layer count. The closing 0 returns to no
    // layers before the fades are timed.
    for (const Case k : { Case { 100.0f, 0 }, Case { 181.0f, 1 }, Case { 250.0f, 1 }, Case { 251.0f, 2 }, Case { 401.0f, 3 }, Case { 0.0f, 0 } }) {
        p.list->SetPressure(k.pressure);
        EXPECT_EQ(p.list->currentIntensity, static_cast<float>(k.intensity)) << "pressure " << k.pressure;
    }
    p.list->SetPressure(251.0f);
    p.d.StepSeconds(0.45f);
    auto* s = p.list->currentSource.Get();
    EXPECT_EQ(s->intensitySources[0]->volume(), 0.0f) << "the layers wait half the second of their fade";
    p.d.StepSeconds(1.5f);
    EXPECT_NEAR(s->intensitySources[0]->volume(), 0.5f, 1e-4f) << "intensity 2 brings the first layer in";
    EXPECT_NEAR(s->intensitySources[1]->volume(), 0.25f, 1e-4f) << "and the second";
    // 190 falls between 181 and 250, the range that gives intensity 1.
    p.list->SetPressure(190.0f);
    p.d.StepSeconds(2.0f);
    EXPECT_NEAR(s->intensitySources[0]->volume(), 0.5f, 1e-4f) << "intensity 1 keeps the first layer";
    EXPECT_EQ(s->intensitySources[1]->volume(), 0.0f) << "and takes the second out";
}

TEST(MusicList, AnIndexPastTheListSelectsTheLastPiece)
{
    Player p(false);
    p.list->SetMusicByID(7);
    EXPECT_EQ(p.list->currentMusic, 1) << "clamped to the last piece";
}

TEST(MusicManager, EachCarGetsItsOwnMusicAndACarWithoutOneStopsIt)
{
    Player p(true);
    auto& spawnerObject = p.d.world.CreateObject("Spawner");
    auto& spawner = spawnerObject.AddComponent<CarsSpawner>();
    auto& managerObject = p.d.world.CreateObject("MusicManager");
    // Activated only once the spawner, the list and the table are assigned, because the manager
    // has to start listening to that spawner.
    managerObject.SetActive(false);
    auto& manager = managerObject.AddComponent<MusicManager>();
    manager.spawner = &spawner;
    manager.musicList = p.list;
    manager.musicsByCar = { { "Vordi_Aster_2025", "B" }, { "Vordi_Pico_2025", "A" } };
    managerObject.SetActive(true);

    auto car = [&](const std::string& id) {
        auto& object = p.d.world.CreateObject(id);
        auto& c = object.AddComponent<CarAnimated>();
        c.carId = id;
        return &c;
    };
    spawner.carSpawned.Invoke(car("Vordi_Aster_2025_dad"));
    // The start of the music is checked after a frame has passed, whereas the stop further down is
    // checked right after the event.
    p.d.Step();
    EXPECT_FALSE(p.list->IsStopped()) << "a car in the table plays its music";
    EXPECT_EQ(p.list->currentMusic, 1) << "the id without its _dad suffix finds B";
    EXPECT_TRUE(p.list->source0->IsPlaying()) << "the music sounds";

    spawner.carSpawned.Invoke(car("Vordi_Terran_2025"));
    EXPECT_TRUE(p.list->IsStopped()) << "a car without music stops the list";
    spawner.carSpawned.Invoke(car("Vordi_Pico_2025"));
    p.d.Step();
    EXPECT_FALSE(p.list->IsStopped()) << "the next car with music starts it again";
    EXPECT_EQ(p.list->currentMusic, 0) << "with its own piece";

    p.d.world.Destroy(managerObject);
    p.d.Step();
    // This car has no music, so a manager still subscribed would stop the list; the list playing
    // on shows that the subscription ended with the manager.
    spawner.carSpawned.Invoke(car("Vordi_Terran_2025"));
    EXPECT_FALSE(p.list->IsStopped()) << "a manager that is gone no longer listens to the spawner";
}

}
