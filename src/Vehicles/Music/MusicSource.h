#pragma once

#include "Vehicles/Music/Music.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class AudioMixerGroup;
class AudioSource;
}

// One player of the music list: an audio player per track slot of a piece,
// with the volume fades that bring layers in and out. Fades wait in real
// time, so the game's time scale never bends the music.
class MusicSource : public engine::Component {
public:
    // Steps of the fades, in real seconds.
    static constexpr float FadeTick = 0.1f;

    void InitSources(int mainCount, int intensityCount, std::shared_ptr<engine::AudioMixerGroup> group);
    void SetMusic(const Music& music);
    // A fade time of -1 means at once.
    void Play(float fadeTime);
    void Stop(float fadeTime);
    bool IsPlaying() const;
    float GetClipLength() const;
    float GetCurrentTime() const;
    void SetIntensity(int intensity);
    void SetVolume(float volume, float delay);
    // The volume a player of this slot should reach now.
    float TargetMainVolume(std::size_t track) const;
    float TargetIntensityVolume(std::size_t track) const;

    std::vector<engine::Ref<engine::AudioSource>> mainSources;
    std::vector<engine::Ref<engine::AudioSource>> intensitySources;
    float currentIntensity { 0.0f };
    float mainVolume { 1.0f };
    std::optional<Music> currentMusic;
    bool stop { false };

private:
    void SetVolumesNow();
    void StartVolumeRoutine(float time);
    engine::Routine AdjustVolumes(float time);
    engine::Routine FadeOut(float time);
    std::vector<engine::AudioSource*> Players() const;

    engine::RoutineHandle volumeRoutine;
    engine::RoutineHandle fadeRoutine;
};
