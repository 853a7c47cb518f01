#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Material;
class Mesh;

// A small emitter of world-space particles: while it plays it emits `rate`
// particles a second, and `rateOverDistance` for each metre it travels, at
// its object's position, each living `lifetime`
// seconds, thrown up at `startSpeed` within a cone of `spread` and pulled
// down by `gravity`; they grow from `startSize` to `endSize`. Stopping ends
// the emission, not the particles already out. The particles are drawn as
// one mesh, rebuilt each frame, by a MeshRenderer that the system adds to its
// own object: small cubes, or flat squares lying on the ground for marks
// left behind (`flat`). Soft particles (`soft`, for dust and smoke) are
// round, blended puffs that face the camera (or lie flat with `flat`), and
// fade in quickly and then out over their life. Randomness comes from
// `seed`, so a run repeats.
class ParticleSystem : public Component {
public:
    struct Particle {
        Vec3 position { 0.0f };
        Vec3 velocity { 0.0f };
        float age { 0.0f };
        float angle { 0.0f };
    };

    // Emission.
    float rate { 30.0f };
    float rateOverDistance { 0.0f };
    float lifetime { 1.0f };
    float startSpeed { 1.0f };
    // Half-angle of the cone about the object's up axis, in degrees.
    float spread { 30.0f };
    float gravity { 2.0f };
    float startSize { 0.1f };
    float endSize { 0.4f };
    int maxParticles { 200 };
    bool flat { false };
    bool soft { false };
    Color color { 1.0f, 1.0f, 1.0f, 1.0f };
    uint32_t seed { 1 };

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Advances the particles by `seconds`: the frame step calls it with the frame's time.
    void Simulate(float seconds);
    // How opaque a particle is at `life` (its age over the lifetime, 0 to 1).
    float Opacity(float life) const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    float Random();
    void Emit(Vec3 at, Vec3 up);
    void RebuildMesh();

    std::vector<Particle> particles_;
    bool playing_ { false };
    float owed_ { 0.0f };
    std::optional<Vec3> lastEmitterPosition_;
    uint32_t state_ { 0 };
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Material> material_;
};

}
