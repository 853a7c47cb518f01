#pragma once

#include "UI/InfoPopupManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarUSPManager.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Text.h"

#include <initializer_list>
#include <string>

// A car with selling points named after their translation keys (titles
// show the keys untranslated) and the showroom's popup with its title.
struct SellingPointCar {
    engine::TestDriver d;
    engine::SceneObject& popupObject { d.world.CreateObject("Popup") };
    InfoPopupManager& popup { popupObject.AddComponent<InfoPopupManager>() };
    engine::ui::Text& title { popupObject.CreateChild("Title").AddComponent<engine::ui::Text>() };
    engine::SceneObject& root { d.world.CreateObject("Car") };
    CarAnimated& car { root.AddComponent<CarAnimated>() };
    CarUSPManager& manager { root.CreateChild("USP").AddComponent<CarUSPManager>() };

    // A name starting with '-' is a selling point the version does not offer.
    explicit SellingPointCar(std::initializer_list<std::string> names)
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        popup.title = &title;
        for (const auto& name : names) {
            manager.usps.push_back(Usp(name));
        }
        d.Step();
    }

    static CarUSP Usp(std::string name)
    {
        CarUSP u;
        u.activated = name.empty() || name[0] != '-';
        u.name = u.activated ? name : name.substr(1);
        u.description = u.name + " text";
        return u;
    }
    std::string Shown() const { return title.text; }
};
