#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class Text;
}
}
class CarAnimated;
class ConfiguratorEltUI;
class SlidingMenu;

// The boot organiser's demo menu: one button per preset demo of the car's
// current trunk set-up, then the button of the personal mode, where the
// user describes seats and luggage.
class TrunkDemoMenu : public engine::Component {
public:
    // Makes one button under the parent; the object carries a
    // ConfiguratorEltUI (an icon or a text element).
    using ItemTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    // The packed-object list, closed when a mode is chosen.
    engine::Ref<SlidingMenu> displayMenu;
    engine::Ref<engine::ui::Text> demoNameUI;
    engine::Ref<engine::SceneObject> itemsParent;
    ItemTemplate itemTemplate;
    ItemTemplate itemPersoTemplate;
    // The seat layout screen.
    engine::Ref<engine::SceneObject> carConfiguration;
    std::vector<engine::Ref<ConfiguratorEltUI>> eltsUI;

    // Rebuilds the buttons, one a frame.
    engine::Routine UpdateButtons(engine::Ref<CarAnimated> car);
    // Highlights the button of demo `currentId` only.
    void UpdateButtons(int currentId);
    void DisplayDemo(const std::string& name);
    // Shows demo `id` on the current car.
    void SelectDemo(int id);
    void ModePerso();
    // Clears the demos and the packed luggage.
    void ResetCar();

protected:
    void OnEnable() override;

private:
    engine::RoutineHandle buttonsRoutine_;
};
