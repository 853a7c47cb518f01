// One physics step of a world with 200 colliders (a floor, 120 fixed
// primitives and meshes, 8 triggers, 70 loose bodies and a car on four
// wheels driving in a circle) and 100 rays, against Bullet's own
// stepSimulation and rayTest on the same Bullet world in the same run.
// Both sides step in turn within each of three rounds; the best round of
// each makes the ratio, printed last.
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h> // the reference: Bullet's own step and rays
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <random>

namespace {

using namespace engine;

constexpr float Step = 0.02f;
constexpr int RayCount = 100;
constexpr int MeshLayer = 8;

struct Scene {
    World world;
    PhysicsWorld* physics { nullptr };
    std::array<WheelCollider*, 4> wheels {};
    std::vector<Ray> rays;
    std::vector<uint32_t> masks;
    int colliders { 0 };

    template<typename T>
    T& Add(SceneObject& o)
    {
        ++colliders;
        return o.AddComponent<T>();
    }

    Scene()
    {
        world.MakeCurrent();
        world.GetLog().SetEchoToStderr(false);
        world.Scenes().Register(0, "Bench", [](engine::Scene&) {});
        world.Scenes().LoadScene(0);
        std::mt19937 random(17);
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };

        auto& floor = world.CreateObject("Floor");
        floor.GetTransform().SetPosition({ 0.0f, -0.5f, 0.0f });
        Add<BoxCollider>(floor).SetSize({ 200.0f, 1.0f, 200.0f });

        // The car starts at the origin heading +z and circles to the right.
        auto& car = world.CreateObject("Car");
        car.GetTransform().SetPosition({ 0.0f, 0.7f, 0.0f });
        Add<BoxCollider>(car).SetSize({ 1.6f, 0.4f, 4.0f });
        car.AddComponent<Rigidbody>().SetMass(1000.0f);
        const Vec3 mounts[4] = { { -0.8f, 0.0f, 1.4f }, { 0.8f, 0.0f, 1.4f }, { -0.8f, 0.0f, -1.4f }, { 0.8f, 0.0f, -1.4f } };
        for (int i = 0; i < 4; ++i) {
            auto& w = car.CreateChild("Wheel");
            w.GetTransform().SetLocalPosition(mounts[i]);
            wheels[i] = &w.AddComponent<WheelCollider>();
            wheels[i]->motorTorque = 150.0f;
            wheels[i]->steerAngle = i < 2 ? 15.0f : 0.0f;
        }

        // Fixed things in a ring around the car's circle.
        auto mesh = std::make_shared<Mesh>(Mesh::Sphere(0.5f, 12, 6));
        for (int i = 0; i < 120; ++i) {
            auto& o = world.CreateObject("Fixed");
            const float angle = uniform(0.0f, 6.2831853f);
            const float reach = uniform(25.0f, 90.0f);
            o.GetTransform().SetPosition({ reach * std::cos(angle), uniform(0.0f, 2.0f), reach * std::sin(angle) });
            o.GetTransform().SetRotation(Math::Euler(0.0f, uniform(0.0f, 360.0f), 0.0f));
            switch (i % 6) {
            case 0:
            case 1: Add<BoxCollider>(o).SetSize({ uniform(0.5f, 3.0f), uniform(0.5f, 3.0f), uniform(0.5f, 3.0f) }); break;
            case 2:
            case 3: Add<SphereCollider>(o).SetRadius(uniform(0.3f, 1.5f)); break;
            case 4: Add<CapsuleCollider>(o); break;
            default:
                o.SetLayer(MeshLayer);
                Add<MeshCollider>(o).SetMesh(mesh);
                break;
            }
        }
        // Triggers on the car's way round.
        for (int i = 0; i < 8; ++i) {
            auto& o = world.CreateObject("Gate");
            const float angle = 6.2831853f * static_cast<float>(i) / 8.0f;
            o.GetTransform().SetPosition({ 10.4f - 10.4f * std::cos(angle), 1.0f, 10.4f * std::sin(angle) });
            auto& gate = Add<SphereCollider>(o);
            gate.SetRadius(2.0f);
            gate.SetTrigger(true);
        }
        // Loose bodies dropped on a heap.
        for (int i = 0; i < 70; ++i) {
            auto& o = world.CreateObject("Loose");
            o.GetTransform().SetPosition({ uniform(-40.0f, -25.0f), uniform(1.0f, 8.0f), uniform(-10.0f, 10.0f) });
            if (i % 2 == 0) {
                Add<BoxCollider>(o).SetSize(Vec3 { uniform(0.3f, 1.0f) });
            } else {
                Add<SphereCollider>(o).SetRadius(uniform(0.2f, 0.6f));
            }
            o.AddComponent<Rigidbody>().SetMass(uniform(1.0f, 50.0f));
        }

        for (int i = 0; i < RayCount; ++i) {
            if (i % 2 == 0) {
                rays.push_back({ { uniform(-90.0f, 90.0f), 20.0f, uniform(-90.0f, 90.0f) }, -Math::Up });
            } else {
                const float angle = uniform(0.0f, 6.2831853f);
                rays.push_back({ { 0.0f, uniform(0.2f, 2.0f), 0.0f }, { std::cos(angle), 0.0f, std::sin(angle) } });
            }
            // Bullet's own rays know no layers: both sides cast on all of them.
            masks.push_back(AllLayers);
        }

        physics = &world.Service<PhysicsWorld>();
        // The first steps build every shape and let the heap fall and settle,
        // so that both sides time the same kind of step: the car circling.
        for (int i = 0; i < 500; ++i) {
            physics->PhysicsStep(Step);
        }
    }
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

void PhysicsStep(Scene& s, int& hits)
{
    s.physics->PhysicsStep(Step);
    for (int i = 0; i < RayCount; ++i) {
        RaycastHit hit;
        hits += Physics::Raycast(s.rays[i], hit, 100.0f, s.masks[i]) ? 1 : 0;
    }
}

// Bullet alone on the same world: its step, the same rays, and the wheels' four.
void BulletStep(Scene& s, int& hits)
{
    btDiscreteDynamicsWorld& native = s.physics->Native();
    native.stepSimulation(Step, 0);
    auto cast = [&](Vec3 a, Vec3 b) {
        const btVector3 from(a.x, a.y, a.z);
        const btVector3 to(b.x, b.y, b.z);
        btCollisionWorld::ClosestRayResultCallback closest(from, to);
        closest.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        native.rayTest(from, to, closest);
        hits += closest.hasHit() ? 1 : 0;
    };
    for (int i = 0; i < RayCount; ++i) {
        cast(s.rays[i].origin, s.rays[i].origin + s.rays[i].direction * 100.0f);
    }
    for (auto* w : s.wheels) {
        const Vec3 top = w->GetTransform().Position();
        cast(top, top - Math::Up * (w->suspensionDistance + w->radius));
    }
}

// One round: each iteration takes one step of each side in turn, each on
// its own clock, so a busy spell of the shared machine weighs on both alike.
void BM_Steps(benchmark::State& state)
{
    auto& s = Shared();
    int hits = 0;
    TimeInTurn(state, [&] { PhysicsStep(s, hits); }, [&] { BulletStep(s, hits); }, "physics_step_us", "bullet_step_us");
    benchmark::DoNotOptimize(hits);
}

constexpr int Rounds = 3;

BENCHMARK(BM_Steps)->DenseRange(1, Rounds)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("colliders: %d, wheels: 4, rays a step: %d\n", Shared().colliders, RayCount);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = reporter.BestOfRounds("BM_Steps", "physics_step_us", Rounds);
    auto bullet = reporter.BestOfRounds("BM_Steps", "bullet_step_us", Rounds);
    if (ours && bullet && *bullet > 0.0) {
        std::printf("best rounds: physics_step %.1f us, bullet_step %.1f us\n", *ours, *bullet);
        std::printf("ratio physics_step/bullet_step: %.2f (best of three rounds; target at most 1.3)\n", *ours / *bullet);
    }
    benchmark::Shutdown();
    return 0;
}
