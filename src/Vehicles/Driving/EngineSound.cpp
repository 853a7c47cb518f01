/*
 * Renders one second of engine note into a looping clip, then bends its pitch and volume to follow
 * the car. Feed only stores values, TargetPitch and TargetVolume turn them into goals, and Update
 * eases the audio source toward those goals. The source and its clip are made on first use, so
 * OnEnable and Update can each ask for them without a set order.
 */
#include "Vehicles/Driving/EngineSound.h"

#include "Vehicles/Driving/CarController.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/AudioSystem.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

std::shared_ptr<engine::AudioClip> EngineSound::MakeEngineClip(int sampleRate)
{
    // Four cylinders fire twice a turn: ClipRPM ÷ 60 × 2 = 80 Hz.
    constexpr double Firing = ClipRPM / 60.0 * 2.0;
    constexpr double Tau = 6.283185307179586;
    const int frames = sampleRate;
    // Two floats per frame, left and right interleaved, both given the same value below.
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    uint32_t noise = 0x12345678u;
    float lowNoise = 0.0f;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double phase = Tau * Firing * t;
        // The firing pulse: a strong fundamental, decaying harmonics, and the
        // half-order rumble of one cylinder a little louder than the others.
        double v = 0.55 * std::sin(phase) + 0.3 * std::sin(2.0 * phase + 0.4) + 0.18 * std::sin(3.0 * phase + 1.1)
            + 0.1 * std::sin(4.0 * phase + 0.3) + 0.12 * std::sin(0.5 * phase);
        // The fixed seed and 32-bit wraparound give the same noise for each build of the clip. The
        // top 24 bits divided by 2^23 lie in 0 to 2, so taking 1 away centres them on zero.
        noise = noise * 1664525u + 1013904223u;
        const float white = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
        lowNoise += 0.05f * (white - lowNoise);
        v += 0.15 * lowNoise;
        // The amplitudes above add up to at most 1.40, so 0.6 keeps the peak within 0.84 and the
        // sum cannot clip.
        const float s = static_cast<float>(0.6 * v);
        samples[static_cast<std::size_t>(i) * 2] = s;
        samples[static_cast<std::size_t>(i) * 2 + 1] = s;
    }
    return std::make_shared<engine::AudioClip>("EngineNote", std::move(samples), sampleRate);
}

void EngineSound::Feed(const CarController& car, bool shifted)
{
    engineCurrentRPM = IdleRPM + std::clamp(car.Revs(), 0.0f, 1.0f) * (MaxRPM - IdleRPM);
    carCurrentSpeed = car.CurrentSpeed();
    isShifting = shifted;
    gasPedalPressing = car.AccelInput() > 0.0f;
    const auto* body = car.Body();
    const float along = body ? glm::dot(body->Velocity(), car.GetTransform().Forward()) : 0.0f;
    // The brake counts as reverse only once forward speed is below 0.5; at 10 it is still plain
    // braking. Without a body the speed reads 0.
    isReversing = car.BrakeInput() > 0.0f && along < 0.5f;
}

float EngineSound::TargetPitch() const
{
    // A shift drops the revs for a moment.
    const float rpm = isShifting ? engineCurrentRPM * 0.85f : engineCurrentRPM;
    // Idle gives 800 / 2400 = 0.33 and full revs 2.92, so the limits act only on values outside
    // the normal range.
    return std::clamp(rpm / ClipRPM, 0.25f, 3.0f);
}

float EngineSound::TargetVolume() const { return gasPedalPressing || isReversing ? 0.8f : 0.45f; }

engine::AudioSource& EngineSound::Source()
{
    if (auto* existing = source.Get()) {
        return *existing;
    }
    auto& player = Owner().AddComponent<engine::AudioSource>();
    player.SetClip(MakeEngineClip(engine::AudioSystem::Of(GetWorld()).Mixer().sampleRate()));
    player.SetLoop(true);
    player.SetSpatialBlend(0.0f);
    source = &player;
    return player;
}

void EngineSound::OnEnable()
{
    auto& player = Source();
    // Set outright, since easing from the source's earlier pitch would be heard as a slide.
    player.SetPitch(TargetPitch());
    player.SetVolume(TargetVolume());
    player.Play();
}

void EngineSound::Update()
{
    auto& player = Source();
    if (!player.isPlaying()) {
        player.Play();
    }
    // Eased, so that a gear change or a replay's jump does not click.
    const float t = 1.0f - std::exp(-12.0f * GetWorld().GetTime().unscaledDeltaTime());
    player.SetPitch(player.pitch() + (TargetPitch() - player.pitch()) * t);
    player.SetVolume(player.volume() + (TargetVolume() - player.volume()) * t);
    if (auto* camera = listeningCamera.Get()) {
        engine::AudioSystem::Of(GetWorld()).Mixer().SetListenerPosition(camera->GetTransform().Position());
    }
}
