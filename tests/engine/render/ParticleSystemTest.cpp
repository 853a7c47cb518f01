#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace engine {

namespace {

struct Emitter {
    TestDriver d { 0.02f };
    SceneObject* object { nullptr };
    ParticleSystem* system { nullptr };

    Emitter()
    {
        object = &d.world.CreateObject("Dust");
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
    EXPECT_NEAR(static_cast<float>(e.system->Particles().size()), 25.0f, 1.0f) << "50 a second for half a second";
    e.system->Stop();
    const auto out = e.system->Particles().size();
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
    const Vec3 first = e.system->Particles().front().position;
    e.object->GetTransform().SetPosition({ 3.0f, 0.0f, 5.0f });
    e.d.StepSeconds(0.1f);
    EXPECT_EQ(e.system->Particles().front().position, first) << "a mark stays where it was laid";
    EXPECT_NEAR(e.system->Particles().back().position.z, 5.0f, 1e-4f) << "new marks are laid where the emitter is now";
    const auto& mesh = *e.object->GetComponent<MeshFilter>()->mesh;
    ASSERT_TRUE(mesh.IsValid()) << "the particles' mesh is well formed";
    EXPECT_NEAR(mesh.bounds.Min().z, -5.0f, 0.1f) << "the first mark lies 5 m behind the emitter in its own space";
}

TEST(ParticleSystem, AnEmitterByTheMetreEmitsOnlyAsItTravels)
{
    Emitter e;
    e.system->rate = 0.0f;
    e.system->rateOverDistance = 4.0f;
    e.system->lifetime = 10.0f;
    e.system->Play();
    e.d.StepSeconds(0.5f);
    EXPECT_TRUE(e.system->Particles().empty()) << "an emitter at rest emits nothing";
    for (int i = 1; i <= 10; ++i) {
        e.object->GetTransform().SetPosition({ 3.0f, 0.0f, 0.5f * static_cast<float>(i) });
        e.d.Step();
    }
    EXPECT_NEAR(static_cast<float>(e.system->Particles().size()), 20.0f, 1.0f) << "4 a metre over 5 m";
}

TEST(ParticleSystem, TheSameSeedThrowsTheSameParticles)
{
    Emitter a, b;
    for (auto* e : { &a, &b }) {
        e->system->startSpeed = 2.0f;
        e->system->Play();
        e->d.StepSeconds(0.3f);
    }
    ASSERT_EQ(a.system->Particles().size(), b.system->Particles().size()) << "two runs emit alike";
    for (std::size_t i = 0; i < a.system->Particles().size(); ++i) {
        EXPECT_EQ(a.system->Particles()[i].position, b.system->Particles()[i].position) << "particle " << i << " repeats";
    }
}

}
