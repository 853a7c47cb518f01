// One frame of the driving demo at one physics step: the driving input and
// the car's controller, the engine's physics with the four wheels, and the
// endless terrain's tile updates as the car drives a wide circle over its
// 11 x 11 tiles. Against it, Bullet's own stepSimulation on the same Bullet
// world with the wheels' four rays. Both sides step in turn within each of
// three rounds; the best round of each makes the ratio, printed last.
#include "Vehicles/Driving/CarController.h"
#include "Vehicles/Driving/CarUserControl.h"
#include "Vehicles/Driving/DrivingTerrain.h"
#include "Vehicles/Driving/GroundTile.h"

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/testing/TestDriver.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h> // the reference: Bullet's own step and rays
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using namespace engine;

constexpr float Step = 0.02f;

struct Drive {
    TestDriver d { Step };
    std::array<WheelCollider*, 4> wheels {};
    DrivingTerrain* terrain { nullptr };
    int tilesMade { 0 };

    Drive()
    {
        d.world.GetLog().SetEchoToStderr(false);
        auto& car = d.world.CreateObject("Car");
        car.SetActive(false);
        car.GetTransform().SetPosition({ 0.0f, 0.7f, 0.0f });
        car.AddComponent<BoxCollider>().SetSize({ 1.8f, 0.6f, 4.4f });
        car.AddComponent<Rigidbody>().SetMass(1300.0f);
        auto& controller = car.AddComponent<CarController>();
        const Vec3 mounts[4] = { { -0.8f, 0.0f, 1.4f }, { 0.8f, 0.0f, 1.4f }, { -0.8f, 0.0f, -1.4f }, { 0.8f, 0.0f, -1.4f } };
        for (std::size_t i = 0; i < 4; ++i) {
            auto& w = car.CreateChild("Wheel");
            w.GetTransform().SetLocalPosition(mounts[i]);
            wheels[i] = &w.AddComponent<WheelCollider>();
            controller.m_WheelColliders[i] = wheels[i];
            controller.m_WheelMeshes[i] = &car.CreateChild("Mesh");
            controller.m_WheelPhysics[i] = &car.CreateChild("Follower");
        }
        controller.m_FullTorqueOverAllWheels = 3200.0f;
        controller.m_Topspeed = 60.0f;
        auto& input = car.AddComponent<CarUserControl>();
        // Full throttle and a little right lock: a circle of about 40 m that crosses tiles.
        input.animatorControlled = true;
        input.accel = 1.0f;
        input.steering = 0.25f;

        auto& ground = d.world.CreateObject("Terrain");
        ground.SetActive(false);
        auto& tiles = ground.CreateChild("Tiles");
        terrain = &ground.AddComponent<DrivingTerrain>();
        terrain->target = &car;
        terrain->tilesParent = &tiles;
        terrain->tileTemplate = [this](SceneObject& parent) -> SceneObject& {
            ++tilesMade;
            return MakeGroundTile(parent, 50.0f);
        };
        ground.SetActive(true);
        car.SetActive(true);
        // The grid laid and the car up to speed, so both sides time the drive itself.
        d.Step(400);
    }
};

Drive& Shared()
{
    static Drive drive;
    return drive;
}

// Bullet alone on the same world: its step and the wheels' four rays.
void BulletStep(Drive& s, int& hits)
{
    btDiscreteDynamicsWorld& native = s.d.world.Service<PhysicsWorld>().Native();
    native.stepSimulation(Step, 0);
    for (auto* w : s.wheels) {
        const Vec3 top = w->GetTransform().Position();
        const Vec3 bottom = top - Math::Up * (w->suspensionDistance + w->radius);
        const btVector3 from(top.x, top.y, top.z);
        const btVector3 to(bottom.x, bottom.y, bottom.z);
        btCollisionWorld::ClosestRayResultCallback closest(from, to);
        closest.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        native.rayTest(from, to, closest);
        hits += closest.hasHit() ? 1 : 0;
    }
}

void BM_DrivingStep(benchmark::State& state)
{
    auto& s = Shared();
    int hits = 0;
    TimeInTurn(state, [&] { s.d.Step(); }, [&] { BulletStep(s, hits); }, "driving_step_us", "bullet_step_us");
    benchmark::DoNotOptimize(hits);
}

constexpr int Rounds = 3;

BENCHMARK(BM_DrivingStep)->DenseRange(1, Rounds)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    auto& drive = Shared();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("tiles made: %d, live tiles: %zu\n", drive.tilesMade, drive.terrain->tiles.size());
    auto ours = reporter.BestOfRounds("BM_DrivingStep", "driving_step_us", Rounds);
    auto bullet = reporter.BestOfRounds("BM_DrivingStep", "bullet_step_us", Rounds);
    if (ours && bullet && *bullet > 0.0) {
        std::printf("best rounds: driving_step %.1f us, bullet_step %.1f us\n", *ours, *bullet);
        std::printf("ratio driving_step/bullet_step: %.2f (best of three rounds; target at most 1.5)\n", *ours / *bullet);
    }
    benchmark::Shutdown();
    return 0;
}
