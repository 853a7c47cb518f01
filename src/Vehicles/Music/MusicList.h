#pragma once

#include "Vehicles/Music/Music.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace engine {
class AudioMixerGroup;
}
class MusicSource;

// The background music player: a list of layered pieces, played one after
// the other (the next one, or the same again without `switchTrack`), with
// a cross-fade of `mixTime` seconds between two players when
// `isSmoothMix`, a fade-out on stop, and intensity layers that join as the
// intensity rises. Every wait is in real time.
class MusicList : public engine::Component {
public:
    // Builds the players; runs once, and before any selection.
    void Init();
    void Play();
    void Play(float delay);
    void Stop();
    void SetMusicByID(int index);
    void SetMusicByID(const std::string& name);
    void SetPressure(float pressure);
    void SetIntensity(int intensity);
    void SetMainVolume(float volume, float delay);
    int NextMusicId() const;
    void ChangeMusic();
    bool IsStopped() const { return stop; }

    bool init { false };
    engine::Ref<MusicSource> source0;
    engine::Ref<MusicSource> source1;
    engine::Ref<MusicSource> currentSource;
    int currentMusic { 0 };
    std::vector<Music> musics;
    std::shared_ptr<engine::AudioMixerGroup> mixerGroup;
    bool isPlayOnAwake { false };
    bool isSmoothMix { false };
    bool switchTrack { false };
    float mixTime { 3.0f };
    float stopTime { 1.0f };
    float pressureIntensity1 { 180.0f };
    float pressureIntensity2 { 250.0f };
    float pressureIntensity3 { 400.0f };
    float currentIntensity { 0.0f };
    bool isMixInProgress { false };
    bool stop { false };
    // Picks the first piece; seeded so that a test can pin it.
    std::mt19937 random { std::random_device {}() };

protected:
    void Awake() override;

private:
    MusicSource& MakeSource(const std::string& name);
    void Select(int index);
    void StartEndWatch();
    engine::Routine WaitEndOfMusic();
    engine::Routine Mix();
    engine::Routine FadeAllOut();

    engine::RoutineHandle waitEndRoutine;
    engine::RoutineHandle stopRoutine;
    engine::RoutineHandle mixRoutine;
};
