#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
}

class CarController;

// The engine-sound synthesiser: a looped engine note, made procedurally
// (the firing pulse of a four-cylinder engine with its harmonics and a
// little intake noise), played faster as the RPM rises and louder with the
// gas pedal. The driving input feeds it each physics step from the car (or
// a replay writes back recorded values). It plays while its object is
// active, which the car model ties to driving.
class EngineSound : public engine::Component {
public:
    static constexpr float IdleRPM = 800.0f;
    static constexpr float MaxRPM = 7000.0f;
    // The RPM at which the note plays at its own pitch.
    static constexpr float ClipRPM = 2400.0f;

    // Takes the car's revs, speed, gear change, throttle and direction.
    void Feed(const CarController& car, bool shifted);
    // The playback speed and volume the current values give.
    float TargetPitch() const;
    float TargetVolume() const;
    // One second of the note, looping seamlessly: the firing rate at ClipRPM is a whole number of hertz.
    static std::shared_ptr<engine::AudioClip> MakeEngineClip(int sampleRate);

    float engineCurrentRPM { IdleRPM };
    float carCurrentSpeed { 0.0f };
    bool isShifting { false };
    bool gasPedalPressing { false };
    bool isReversing { false };
    // The camera the note is heard from.
    engine::Ref<engine::SceneObject> listeningCamera;

protected:
    void OnEnable() override;
    void Update() override;

private:
    engine::AudioSource& Source();
    engine::Ref<engine::AudioSource> source;
};
