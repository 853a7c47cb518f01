/*
 * Plays a piece as layered tracks that start together and shapes the mix by volume alone.
 * InitSources creates the players, SetMusic hands them clips, and Play starts them all, silent
 * layers included. The target methods combine `mainVolume`, the track's own volume and the
 * intensity; AdjustVolumes walks the players to those targets, while FadeOut walks them to zero
 * and then stops them. Each kind of fade has one handle, so a new fade replaces the last of its
 * kind.
 */
#include "Vehicles/Music/MusicSource.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves `current` towards `target` by `step`, landing on it within 0.02.
float Approach(float current, float target, float step)
{
    const float next = current < target ? std::min(target, current + step) : std::max(target, current - step);
    // Landing exactly matters because AdjustVolumes ends only on equality. From 0.5 towards 1.0
    // with a step of 0.49, `next` is 0.99, within 0.02, so 1.0 is returned.
    return std::fabs(next - target) < 0.02f ? target : next;
}

}

void MusicSource::InitSources(int mainCount, int intensityCount, std::shared_ptr<engine::AudioMixerGroup> group)
{
    auto make = [&](std::vector<engine::Ref<engine::AudioSource>>& list, int count) {
        for (int i = 0; i < count; ++i) {
            auto& player = Owner().AddComponent<engine::AudioSource>();
            player.SetSpatialBlend(0.0f);
            player.SetLoop(false);
            player.SetGroup(group);
            list.emplace_back(&player);
        }
    };
    make(mainSources, mainCount);
    make(intensitySources, intensityCount);
}

void MusicSource::SetMusic(const Music& music)
{
    auto load = [](std::vector<engine::Ref<engine::AudioSource>>& players, const std::vector<AudioTrack>& tracks) {
        for (std::size_t j = 0; j < players.size(); ++j) {
            if (auto* p = players[j].Get()) {
                // Spare players lose their old clip, so no layer of the previous piece lingers;
                // tracks beyond the number of players are ignored.
                p->SetClip(j < tracks.size() ? tracks[j].music : nullptr);
            }
        }
    };
    load(mainSources, music.mainTracks);
    load(intensitySources, music.intensityTracks);
    currentMusic = music;
}

std::vector<engine::AudioSource*> MusicSource::Players() const
{
    std::vector<engine::AudioSource*> out;
    for (const auto* list : { &mainSources, &intensitySources }) {
        for (const auto& ref : *list) {
            if (auto* p = ref.Get()) {
                out.push_back(p);
            }
        }
    }
    return out;
}

float MusicSource::TargetMainVolume(std::size_t track) const
{
    if (!currentMusic || track >= currentMusic->mainTracks.size()) {
        return 0.0f;
    }
    return mainVolume * currentMusic->mainTracks[track].volume;
}

float MusicSource::TargetIntensityVolume(std::size_t track) const
{
    // Intensity n opens the first n tracks: at 2, tracks 0 and 1 pass (1 < 0 and 1 < 1 are false)
    // and track 2 stays silent. At 0 all are silent.
    if (!currentMusic || track >= currentMusic->intensityTracks.size() || currentIntensity - 1.0f < static_cast<float>(track)) {
        return 0.0f;
    }
    return mainVolume * currentMusic->intensityTracks[track].volume;
}

void MusicSource::SetVolumesNow()
{
    for (std::size_t j = 0; j < mainSources.size(); ++j) {
        if (auto* p = mainSources[j].Get()) {
            p->SetVolume(TargetMainVolume(j));
        }
    }
    for (std::size_t k = 0; k < intensitySources.size(); ++k) {
        if (auto* p = intensitySources[k].Get()) {
            p->SetVolume(TargetIntensityVolume(k));
        }
    }
}

void MusicSource::Play(float fadeTime)
{
    engine::Log::Info("[Music Source] Play");
    // A fade-out left running would keep lowering the players and then stop the music just
    // started.
    StopRoutine(fadeRoutine);
    for (auto* p : Players()) {
        p->Play();
    }
    if (fadeTime < 0.0f) {
        StopRoutine(volumeRoutine);
        SetVolumesNow();
        return;
    }
    // Faded in from silence.
    for (auto* p : Players()) {
        p->SetVolume(0.0f);
    }
    StartVolumeRoutine(fadeTime);
}

void MusicSource::Stop(float fadeTime)
{
    engine::Log::Info("[Music Source] Stop");
    // AdjustVolumes would otherwise pull the volumes back up while FadeOut lowers them.
    StopRoutine(volumeRoutine);
    StopRoutine(fadeRoutine);
    if (fadeTime < 0.0f) {
        for (auto* p : Players()) {
            p->Stop();
        }
        return;
    }
    fadeRoutine = StartRoutine(FadeOut(fadeTime));
}

bool MusicSource::IsPlaying() const
{
    // The first main player stands for the whole piece, since Play starts the players together.
    auto* first = mainSources.empty() ? nullptr : mainSources.front().Get();
    return first && first->isPlaying();
}

float MusicSource::GetClipLength() const
{
    auto* first = mainSources.empty() ? nullptr : mainSources.front().Get();
    auto clip = first ? first->clip() : nullptr;
    return clip ? clip->length() : 0.0f;
}

float MusicSource::GetCurrentTime() const
{
    auto* first = mainSources.empty() ? nullptr : mainSources.front().Get();
    return first ? first->time() : 0.0f;
}

void MusicSource::SetIntensity(int intensity)
{
    // An intensity equal to the track count is accepted and opens every layer. Without a piece, or
    // above the count, the old intensity stays.
    if (!currentMusic || intensity > static_cast<int>(currentMusic->intensityTracks.size())) {
        return;
    }
    currentIntensity = static_cast<float>(intensity);
    StartVolumeRoutine(1.0f);
}

void MusicSource::SetVolume(float volume, float delay)
{
    mainVolume = volume;
    StartVolumeRoutine(delay);
}

void MusicSource::StartVolumeRoutine(float time)
{
    if (!Owner().ActiveInHierarchy()) {
        SetVolumesNow();
        return;
    }
    StopRoutine(volumeRoutine);
    volumeRoutine = StartRoutine(AdjustVolumes(time));
}

engine::Routine MusicSource::AdjustVolumes(float time)
{
    if (!currentMusic || currentMusic->mainTracks.empty()) {
        co_return;
    }
    co_await engine::RealSeconds { time / 2.0f };
    // Half of `time` is spent waiting and the other half scales the step: a time of 1 gives 0.5,
    // so the step is twice the frame time. A zero time divides by 1 instead of 0.
    const float u = time / 2.0f == 0.0f ? 1.0f : time / 2.0f;
    engine::Log::Info("[Music Source] Adjust volumes");
    while (!stop) {
        // Targets are read again on every pass, so a changed `mainVolume` or intensity bends a
        // fade already under way.
        const float step = GetWorld().GetTime().unscaledDeltaTime() / u;
        bool reached = true;
        auto move = [&](engine::AudioSource* p, float target) {
            if (!p) {
                return;
            }
            p->SetVolume(Approach(p->volume(), target, step));
            // Checked after the move and kept apart from it, so a player that lags behind doesn't
            // keep the later ones from moving.
            reached = reached && p->volume() == target;
        };
        for (std::size_t j = 0; j < mainSources.size(); ++j) {
            move(mainSources[j].Get(), TargetMainVolume(j));
        }
        for (std::size_t k = 0; k < intensitySources.size(); ++k) {
            move(intensitySources[k].Get(), TargetIntensityVolume(k));
        }
        if (reached) {
            co_return;
        }
        co_await engine::RealSeconds { FadeTick };
    }
}

engine::Routine MusicSource::FadeOut(float time)
{
    co_await engine::RealSeconds { time / 2.0f };
    const float u = time / 2.0f == 0.0f ? 1.0f : time / 2.0f;
    engine::Log::Info("[Music Source] Adjust volumes");
    bool silentBefore = false;
    while (true) {
        if (stop || silentBefore) {
            for (auto* p : Players()) {
                p->Stop();
            }
            co_return;
        }
        silentBefore = true;
        const float step = GetWorld().GetTime().unscaledDeltaTime() / u;
        for (auto* p : Players()) {
            // Reads the volume before lowering it, so the players stop on a later pass than the
            // one that reaches zero. With a step of 0.03, a volume of 0.05 goes to 0.02, then 0;
            // the third pass sees the zero and the fourth stops.
            silentBefore = silentBefore && p->volume() == 0.0f;
            p->SetVolume(std::max(0.0f, p->volume() - step));
        }
        co_await engine::RealSeconds { FadeTick };
    }
}
