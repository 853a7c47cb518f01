/*
 * Builds a complete drivable car in a test world of its own: floor, body, four wheels, controller
 * and input. The constructor puts the car together while it is inactive and activates it last, so
 * the components start with their references and settings in place. Tests then either step the
 * driver themselves, with buttons or a record as the source, or call MoveFor to set the commands
 * by hand. The raw pointers refer to objects in the driver's world and are valid only while the
 * fixture lives.
 */
#pragma once

#include "Vehicles/Driving/CarController.h"
#include "Vehicles/Driving/CarUserControl.h"

#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/Vibration.h"
#include "engine/testing/TestDriver.h"

#include <array>
#include <memory>
#include <string>

// A 1000 kg car on four wheels above a large floor whose top is at y = 0,
// with its driving input; the buttons are left to the tests.
struct DrivingCar {
    // Declared first and so destroyed last, after the members that point into its world.
    engine::TestDriver d;
    std::shared_ptr<engine::ScriptedVibration> vibration { std::make_shared<engine::ScriptedVibration>() };
    engine::SceneObject* root { nullptr };
    engine::Rigidbody* body { nullptr };
    CarController* car { nullptr };
    CarUserControl* input { nullptr };
    // Front pair first, then the rear pair; within a pair x = -0.8 comes before x = 0.8. Tests
    // rely on indices 2 and 3 being the rear wheels.
    std::array<engine::WheelCollider*, 4> wheels {};
    std::array<engine::SceneObject*, 4> meshes {};

    explicit DrivingCar(engine::Vec3 at = { 0.0f, 0.7f, 0.0f }, std::shared_ptr<DriveRecord> record = nullptr, bool recording = false,
                        float mountHeight = 0.0f)
    {
        // Registered before the car exists, so the car's components find this scripted vibration,
        // whose count the tests read.
        d.world.SetService<engine::Vibration>(vibration);
        auto& floor = d.world.CreateObject("Floor");
        // The box is 1 m high, so a centre at -0.5 puts its top at 0.
        floor.GetTransform().SetPosition({ 0.0f, -0.5f, 0.0f });
        floor.AddComponent<engine::BoxCollider>().SetSize({ 2000.0f, 1.0f, 2000.0f });

        root = &d.world.CreateObject("Car");
        root->SetActive(false);
        root->GetTransform().SetPosition(at);
        root->AddComponent<engine::BoxCollider>().SetSize({ 1.6f, 0.4f, 4.0f });
        body = &root->AddComponent<engine::Rigidbody>();
        body->SetMass(1000.0f);
        car = &root->AddComponent<CarController>();
        const float h = mountHeight;
        const engine::Vec3 mounts[4] = { { -0.8f, h, 1.4f }, { 0.8f, h, 1.4f }, { -0.8f, h, -1.4f }, { 0.8f, h, -1.4f } };
        for (std::size_t i = 0; i < 4; ++i) {
            auto& w = root->CreateChild("Collider" + std::to_string(i));
            w.GetTransform().SetLocalPosition(mounts[i]);
            wheels[i] = &w.AddComponent<engine::WheelCollider>();
            car->m_WheelColliders[i] = wheels[i];
            meshes[i] = &root->CreateChild("Mesh" + std::to_string(i));
            // The mesh hangs 0.3 m below its collider's mount, and moves up with it when a mount
            // height is given.
            meshes[i]->GetTransform().SetLocalPosition(mounts[i] - engine::Vec3 { 0.0f, 0.3f, 0.0f });
            car->m_WheelMeshes[i] = meshes[i];
            car->m_WheelPhysics[i] = &root->CreateChild("Physics" + std::to_string(i));
        }
        car->m_MaximumSteerAngle = 25.0f;
        car->m_FullTorqueOverAllWheels = 2500.0f;
        car->m_ReverseTorque = 600.0f;
        car->m_BrakeTorque = 20000.0f;
        car->m_Topspeed = 100.0f;
        input = &root->AddComponent<CarUserControl>();
        input->driveRecord = std::move(record);
        input->recordCommands = recording;
        root->SetActive(true);
    }

    // Commands straight to the controller, bypassing the buttons, for `seconds`.
    void MoveFor(float seconds, float steering, float accel, float footbrake, float handbrake = 0.0f)
    {
        // Makes the input keep the values set here instead of reading buttons. Nothing in the
        // fixture switches it back, so a car driven this way stays under manual command.
        input->animatorControlled = true;
        input->steering = steering;
        input->accel = accel;
        input->brake = footbrake;
        input->handbrake = handbrake;
        // A call with 0.02 s makes one physics step, which is how tests look at a single step's
        // result.
        d.StepSeconds(seconds);
    }
};
