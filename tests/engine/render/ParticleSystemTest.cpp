/*
 * Runs a particle system in a stepped world and inspects its particle list, the mesh built from it
 * and its opacity curve. Particle positions are in world space while the mesh is in the emitter's
 * space, and several checks rest on that difference. The tests set the system up before playing
 * it, then step time and count or compare what came out.
 */
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {

namespace {

struct Emitter {
    // The driver is declared first because the two pointers below refer to objects inside its
    // world.
    TestDriver d { 0.02f };
    SceneObject* object { nullptr };
    ParticleSystem* system { nullptr };

    Emitter()
    {
        object = &d.world.CreateObject("Dust");
        // An emitter away from the origin makes a mix-up of world and local positions visible.
        object->GetTransform().SetPosition({ 3.0f, 0.0f, 0.0f });
        system = &object->AddComponent<ParticleSystem>();
        system->rate = 50.0f;
        system->lifetime = 1.0f;
        system->gravity = 0.0f;
    }
};

}

TEST(ParticleSystem, EmitsAtItsRateWhilePlayingAndLetsItsParticlesDieAfterStopping)
{
    Emitter e;
    e.d.StepSeconds(0.5f);
    EXPECT_TRUE(e.system->Particles().empty()) << "a system that was never played emits nothing";
    e.system->Play();
    e.d.StepSeconds(0.5f);
    // 50 a second for 0.5 s gives 25; the margin of one allows for how the steps divide the time.
    EXPECT_NEAR(static_cast<float>(e.system->Particles().size()), 25.0f, 1.0f) << "50 a second for half a second";
    e.system->Stop();
    const auto out = e.system->Particles().size();
    // The oldest particle is now about 0.7 s old, still under its lifetime of 1 s, so the count
    // must not change. After the next full second even the youngest is past it.
    e.d.StepSeconds(0.2f);
    EXPECT_EQ(e.system->Particles().size(), out) << "stopping ends the emission, not the particles already out";
    e.d.StepSeconds(1.0f);
    EXPECT_TRUE(e.system->Particles().empty()) << "every particle dies after its lifetime";
    EXPECT_EQ(e.object->GetComponent<MeshFilter>()->mesh->VertexCount(), 0u) << "the drawn mesh follows the particles";
}

TEST(ParticleSystem, ParticlesStayInTheWorldWhenTheEmitterMoves)
{
    // Marks left on the ground: no speed, no gravity, flat squares.
    Emitter e;
    e.system->startSpeed = 0.0f;
    e.system->flat = true;
    e.system->lifetime = 10.0f;
    e.system->Play();
    e.d.StepSeconds(0.1f);
    // A copy is taken because the particle list changes as the system steps. The front is the
    // oldest particle and the back the newest.
    const Vec3 first = e.system->Particles().front().position;
    e.object->GetTransform().SetPosition({ 3.0f, 0.0f, 5.0f });
    e.d.StepSeconds(0.1f);
    EXPECT_EQ(e.system->Particles().front().position, first) << "a mark stays where it was laid";
    EXPECT_NEAR(e.system->Particles().back().position.z, 5.0f, 1e-4f) << "new marks are laid where the emitter is now";
    const auto& mesh = *e.object->GetComponent<MeshFilter>()->mesh;
    ASSERT_TRUE(mesh.IsValid()) << "the particles' mesh is well formed";
    // The mark stayed at world z = 0 and the emitter went to 5, so in emitter space it lies at 0 -
    // 5 = -5. The margin leaves room for the size of the square.
    EXPECT_NEAR(mesh.bounds.Min().z, -5.0f, 0.1f) << "the first mark lies 5 m behind the emitter in its own space";
}

// Dust: round puffs blended over the scene that turn to the camera, wherever
// it looks from, and come in softly and fade out to nothing.
TEST(ParticleSystem, SoftPuffsFaceTheCameraAndFadeInAndOut)
{
    Emitter e;
    auto& eye = e.d.world.CreateObject("Eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    eye.GetTransform().SetPosition({ -4.0f, 3.0f, -6.0f });
    // Turning about all three axes rules out squares that face a fixed direction or turn about the
    // vertical only.
    eye.GetTransform().SetEulerAngles({ 25.0f, 35.0f, 10.0f });
    e.system->soft = true;
    e.system->startSpeed = 0.5f;
    e.system->Play();
    e.d.StepSeconds(0.3f);
    auto material = e.object->GetComponent<MeshRenderer>()->SharedMaterial();
    ASSERT_TRUE(material) << "the system draws with its own material";
    EXPECT_TRUE(material->IsTransparent()) << "soft puffs are blended over what lies behind them";
    const auto& mesh = *e.object->GetComponent<MeshFilter>()->mesh;
    ASSERT_EQ(mesh.positions.size(), 4u * e.system->Particles().size()) << "each puff is one square";
    ASSERT_EQ(mesh.colors.size(), mesh.positions.size()) << "each corner carries the puff's opacity";
    const Vec3 forward = eye.GetTransform().Forward();
    for (std::size_t q = 0; q < mesh.positions.size(); q += 4) {
        // Two edges from the first corner give the square's normal. The emitter is moved but not
        // turned, so this normal can be compared with the camera's world direction. The absolute
        // value ignores which way the corners wind.
        const Vec3 normal = glm::normalize(glm::cross(mesh.positions[q + 1] - mesh.positions[q], mesh.positions[q + 2] - mesh.positions[q]));
        EXPECT_NEAR(std::fabs(glm::dot(normal, forward)), 1.0f, 1e-3f) << "puff " << q / 4 << " faces the camera";
    }

    struct Case {
        // Life is the fraction of the lifetime already spent, from 0 to 1. Equal bounds demand an
        // exact opacity.
        float life;
        float low, high;
        const char* what;
    };
    for (const Case k : { Case { 0.0f, 0.0f, 0.0f, "a new puff appears without a pop" }, Case { 0.1f, 0.85f, 1.0f, "it is at full strength within a tenth of its life" },
             Case { 0.6f, 0.3f, 0.5f, "then it thins out" }, Case { 1.0f, 0.0f, 0.0f, "and is gone at the end of its life" } }) {
        EXPECT_GE(e.system->Opacity(k.life), k.low) << k.what;
        EXPECT_LE(e.system->Opacity(k.life), k.high) << k.what;
    }
    e.system->soft = false;
    EXPECT_EQ(e.system->Opacity(0.6f), 1.0f) << "solid particles never fade";
}

TEST(ParticleSystem, AnEmitterByTheMetreEmitsOnlyAsItTravels)
{
    Emitter e;
    // With the timed rate at zero, distance is the only source of particles. The long lifetime
    // keeps them all for the final count.
    e.system->rate = 0.0f;
    e.system->rateOverDistance = 4.0f;
    e.system->lifetime = 10.0f;
    e.system->Play();
    e.d.StepSeconds(0.5f);
    EXPECT_TRUE(e.system->Particles().empty()) << "an emitter at rest emits nothing";
    for (int i = 1; i <= 10; ++i) {
        // Each step moves the emitter 0.5 m and so owes 4 * 0.5 = 2 particles; ten steps make 20.
        e.object->GetTransform().SetPosition({ 3.0f, 0.0f, 0.5f * static_cast<float>(i) });
        e.d.Step();
    }
    EXPECT_NEAR(static_cast<float>(e.system->Particles().size()), 20.0f, 1.0f) << "4 a metre over 5 m";
}

TEST(ParticleSystem, TheSameSeedThrowsTheSameParticles)
{
    // Neither emitter sets a seed, so both run with the default and must agree exactly, not just
    // closely.
    Emitter a, b;
    for (auto* e : { &a, &b }) {
        e->system->startSpeed = 2.0f;
        e->system->Play();
        e->d.StepSeconds(0.3f);
    }
    // Equal sizes are required first, since the loop indexes both lists by the first one's length.
    ASSERT_EQ(a.system->Particles().size(), b.system->Particles().size()) << "two runs emit alike";
    for (std::size_t i = 0; i < a.system->Particles().size(); ++i) {
        EXPECT_EQ(a.system->Particles()[i].position, b.system->Particles()[i].position) << "particle " << i << " repeats";
    }
}

}
