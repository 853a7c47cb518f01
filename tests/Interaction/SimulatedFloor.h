#pragma once

#include "engine/ar/ARDevice.h"
#include "engine/ar/ARPlaneManager.h"
#include "engine/ar/ARSession.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

// The simulated AR session of a test world, tracking while the phone looks
// up at the ceiling, so that no floor is found until FindFloor looks down.
struct SimulatedFloor {
    engine::TestDriver& d;

    explicit SimulatedFloor(engine::TestDriver& driver)
        : d(driver)
    {
        d.world.CreateObject("AR Session").AddComponent<engine::ARSession>();
        Device().SetPose({ 0.0f, 1.4f, -2.0f }, 0.0f, -60.0f);
        EXPECT_TRUE(d.StepUntil([this] { return Device().State() == engine::ARSessionState::SessionTracking; }, 10)) << "the session tracks";
    }

    engine::ARDevice& Device() { return engine::ARDevice::Of(d.world); }

    // Looks down at the floor until `planes` track it; the seconds that took.
    float FindFloor(const engine::ARPlaneManager& planes)
    {
        const float start = d.world.GetTime().time();
        Device().SetPose({ 0.0f, 1.4f, -2.0f }, 0.0f, 45.0f);
        EXPECT_TRUE(d.StepUntil([&planes] { return planes.TrackableCount() > 0; }, 100)) << "the session finds the floor";
        return d.world.GetTime().time() - start;
    }
};
