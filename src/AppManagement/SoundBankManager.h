#pragma once

#include "AppManagement/SFXData.h"
#include "AppManagement/SingletonAsset.h"

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class SceneObject;
class World;
}

namespace BrickmoorArena {

// The bank of named sound effects, a settings asset built in as
// "SoundBankManager". A pool of audio players is made once at start-up and
// reused for the whole run; only when every pooled player is busy does a
// sound get a temporary player of its own, gone after its clip.
class SoundBankManager : public SingletonAsset<SoundBankManager> {
public:
    // Makes one player object as a new root of the active scene; the bank
    // places and parents it. An empty template makes no players.
    using SFXTemplate = std::function<engine::SceneObject&(engine::World&)>;

    SFXTemplate sfxTemplate;
    // 0 or less builds no pool.
    int poolQuantity { 0 };
    std::vector<SFXData> sfxes;

    // Start-up hook: builds the pool under a persistent "SFX Pool" object.
    // The player's start-up runs it once, before any sound is asked for.
    static void InitializePool();

    // Plays the effect at `position`; `forcedVolume` -1 takes the effect's own volume.
    static void PlaySFX(const std::string& sfxID, engine::Vec3 position, float forcedVolume = -1.0f);
    // One of the effect's clips, picked at random; null when the effect or its clips are missing.
    static std::shared_ptr<const engine::AudioClip> GetSFX(const std::string& sfxID);

    // The first pooled player that exists and is not playing; null when none is idle.
    engine::AudioSource* GetAvailableSFXPlayer();

    // The pool as built; a slot is empty when the copy had no audio player.
    const std::vector<engine::Ref<engine::AudioSource>>& SfxPlayerPool() const { return sfxPlayerPool; }

private:
    // The first effect of that id: a later one with the same id is never used.
    const SFXData* FindSFX(const std::string& sfxID) const;
    // Equal chances; null for an effect without clips.
    std::shared_ptr<const engine::AudioClip> PickClip(const SFXData& sfx);
    float Draw(float low, float high);

    std::vector<engine::Ref<engine::AudioSource>> sfxPlayerPool;
    std::mt19937 random { std::random_device {}() };
};

}
