#pragma once

#include "AppManagement/AppManager.h"
#include "BootOrganizer/TrunkData.h"
#include "BootOrganizer/TrunkManager.h"
#include "Vehicles/CarAnimated.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <string>

// A world with the application core, the luggage catalogue and one car
// carrying a trunk manager, which is the application's current car.
struct OrganizerCar {
    engine::TestDriver d;
    AppManager& app { d.world.CreateObject("AppManager").AddComponent<AppManager>() };
    TrunkData& data { d.world.CreateObject("TrunkData").AddComponent<TrunkData>() };
    engine::SceneObject& root { d.world.CreateObject("Car") };
    CarAnimated& car { root.AddComponent<CarAnimated>() };
    TrunkManager& manager { root.AddComponent<TrunkManager>() };

    OrganizerCar()
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        car.trunkManager = &manager;
        app.currentCar = &car;
    }
};

// A luggage record whose translation tag is its name.
inline TrunkUserObject LuggageObject(std::string name, engine::Vec3 size, bool builtIn = false)
{
    TrunkUserObject o;
    o.name = std::move(name);
    o.translationTag = o.name;
    o.dimensions = size;
    o.isTemplate = builtIn;
    return o;
}
