/*
 * Plays named sound effects through a pool of reused audio players, with a temporary player when
 * none is idle. InitializePool fills the pool from the template; PlaySFX takes the first idle
 * player, looks up the effect, applies its settings and starts a random clip. The static entry
 * points check for a current world before they ask for the bank, because Instance reaches its
 * resources through that world. Clip choice and pitch draws advance the same random engine.
 */
#include "AppManagement/SoundBankManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/media/AudioSource.h"

namespace BrickmoorArena {

namespace {

float VolumeFor(const SFXParameters& parameters, float forcedVolume)
{
    // -1 is the caller's "no preference"; any other value wins, 0 included.
    return forcedVolume == -1.0f ? parameters.volume : forcedVolume;
}

}

void SoundBankManager::InitializePool()
{
    auto* world = engine::World::Current();
    if (!world) {
        return;
    }
    engine::Log::Info("[Sound Bank Manager] Initializing audio player pool.");
    SoundBankManager& bank = Instance();
    // Without a pool, PlaySFX can still make temporary players as long as there is a template.
    if (bank.poolQuantity <= 0 || !bank.sfxTemplate) {
        return;
    }
    bank.sfxPlayerPool.assign(static_cast<size_t>(bank.poolQuantity), {});

    engine::SceneObject& pool = world->CreateObject("SFX Pool");
    pool.GetTransform().SetPositionAndRotation(engine::Vec3 { 0.0f }, engine::Math::Identity());
    pool.MarkPersistent();

    engine::Log::Info("[Sound Bank Manager] Populating audio player pool. Size : " + std::to_string(bank.poolQuantity) + " instances.");
    for (auto& slot : bank.sfxPlayerPool) {
        engine::SceneObject& player = bank.sfxTemplate(*world);
        player.SetParent(&pool, false);
        player.GetTransform().SetLocalPosition(engine::Vec3 { 0.0f });
        player.GetTransform().SetLocalRotation(engine::Math::Identity());
        slot = engine::Ref<engine::AudioSource>(player.GetComponent<engine::AudioSource>());
    }
}

void SoundBankManager::PlaySFX(const std::string& sfxID, engine::Vec3 position, float forcedVolume)
{
    auto* world = engine::World::Current();
    if (!world) {
        return;
    }
    SoundBankManager& bank = Instance();

    if (auto* player = bank.GetAvailableSFXPlayer()) {
        player->GetTransform().SetPosition(position);
        // The player has already been moved at this point, but an unknown id starts nothing and
        // does not fall through to a temporary player.
        const SFXData* sfx = bank.FindSFX(sfxID);
        if (!sfx) {
            return;
        }
        const SFXParameters& p = sfx->parameters;
        player->SetVolume(VolumeFor(p, forcedVolume));
        player->SetSpatialBlend(p.spatialBlend);
        player->SetPanStereo(p.panLevel);
        player->SetMinDistance(p.minDistance);
        player->SetMaxDistance(p.maxDistance);
        // Pitch 1 with variation 0.1 plays somewhere from 0.9 to 1.1; variation 0 leaves it at 1.
        player->SetPitch(p.pitch + bank.Draw(-p.pitchVariation, p.pitchVariation));
        // Without clips the player keeps the settings and stays silent.
        if (auto clip = bank.PickClip(*sfx)) {
            player->SetClip(std::move(clip));
            player->Play();
        }
        return;
    }

    if (!bank.sfxTemplate) {
        return;
    }
    // Every pooled player is busy (or there is no pool): a player of its own for this sound.
    engine::SceneObject& temporary = bank.sfxTemplate(*world);
    temporary.GetTransform().SetPositionAndRotation(position, engine::Math::Identity());
    auto* player = temporary.GetComponent<engine::AudioSource>();
    const SFXData* sfx = player ? bank.FindSFX(sfxID) : nullptr;
    // A missing audio source, effect or clip ends as a null clip, so one exit destroys the
    // temporary object in all three cases.
    auto clip = sfx ? bank.PickClip(*sfx) : nullptr;
    if (!player || !clip) {
        world->Destroy(temporary);
        return;
    }
    const SFXParameters& p = sfx->parameters;
    player->SetVolume(VolumeFor(p, forcedVolume));
    player->SetSpatialBlend(p.spatialBlend);
    player->SetPanStereo(p.panLevel);
    // No random variation on this path.
    player->SetPitch(p.pitch);
    player->SetMinDistance(p.minDistance);
    player->SetMaxDistance(p.maxDistance);
    // Read before the clip is moved into the player, since the pointer is empty afterwards.
    float length = clip->length();
    player->SetClip(std::move(clip));
    player->Play();
    // The delayed call belongs to the player, so it goes with the object if
    // a scene load takes it first.
    engine::Ref<engine::SceneObject> handle(temporary);
    // The lambda holds a handle, not the object itself, and does nothing if the object is already
    // gone.
    player->Invoke("DestroyTemporarySFX", length, [handle] {
        if (auto* object = handle.Get()) {
            object->GetWorld().Destroy(*object);
        }
    });
}

std::shared_ptr<const engine::AudioClip> SoundBankManager::GetSFX(const std::string& sfxID)
{
    if (!engine::World::Current()) {
        return nullptr;
    }
    SoundBankManager& bank = Instance();
    const SFXData* sfx = bank.FindSFX(sfxID);
    return sfx ? bank.PickClip(*sfx) : nullptr;
}

engine::AudioSource* SoundBankManager::GetAvailableSFXPlayer()
{
    for (auto& slot : sfxPlayerPool) {
        // An empty slot, from a destroyed player or a template without an audio source, is passed
        // over and does not end the search.
        if (auto* player = slot.Get(); player && !player->isPlaying()) {
            return player;
        }
    }
    return nullptr;
}

const SFXData* SoundBankManager::FindSFX(const std::string& sfxID) const
{
    for (const auto& sfx : sfxes) {
        if (sfx.sfxID == sfxID) {
            return &sfx;
        }
    }
    return nullptr;
}

std::shared_ptr<const engine::AudioClip> SoundBankManager::PickClip(const SFXData& sfx)
{
    if (sfx.clips.empty()) {
        return nullptr;
    }
    // Both bounds are included, so 3 clips draw 0 to 2. For an empty list size() - 1 would wrap
    // around, hence the return above.
    std::uniform_int_distribution<size_t> pick(0, sfx.clips.size() - 1);
    return sfx.clips[pick(random)];
}

float SoundBankManager::Draw(float low, float high)
{
    // The distribution needs low <= high. Equal bounds return low, so a variation of 0 adds
    // nothing, and the negated test also catches NaN.
    if (!(high > low)) {
        return low;
    }
    std::uniform_real_distribution<float> draw(low, high);
    return draw(random);
}

}
