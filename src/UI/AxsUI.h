#pragma once

#include "UI/FrameUI.h"

#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace engine {
class SceneObject;
class Texture;
namespace ui {
class Button;
}
}
class CarConfiguratorManager;
class ConfiguratorEltUI;
class ConfiguratorLinkUI;
class ConfiguratorEltIconUI;
class SlidingMenuSnap;
struct CarAXS;

// The side panel that lists the accessories of the shown car in two tabs,
// interior and exterior, and switches them on the car. The accessories and
// their side effects belong to the car's accessory manager; the panel only
// decides which are offered and reflects which are on.
class AxsUI : public FrameUI {
public:
    // Makes one accessory element under the parent; the object carries a
    // ConfiguratorEltIconUI.
    using EltTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    void Show() override;
    void Hide() override;

    // Lists one tab; the peer is told first once devices pair.
    void UpdateButtons(bool isInterior);
    void UpdateButtonsWithoutNotify(bool isInterior);
    // The element click: switches accessory `index` (its place in the car's list).
    void SwitchAXS(int index);
    // Highlights every listed element whose accessory is on.
    void UpdateButtonStates();
    void AskForConfiguratorLink();

    engine::Ref<CarConfiguratorManager> carConfiguratorManager;
    engine::Ref<engine::ui::Button> askConfiguratorButton;
    engine::Ref<ConfiguratorLinkUI> popupConfigGeneration;
    engine::Ref<ConfiguratorEltUI> interiorButton;
    engine::Ref<ConfiguratorEltUI> exteriorButton;
    engine::Ref<engine::SceneObject> elementsParent;
    EltTemplate eltTemplate;
    engine::Ref<SlidingMenuSnap> slidingMenu;
    std::optional<engine::ui::Sprite> defaultSprite;
    // The elements of the tab shown, by the accessory's place in the car's list.
    std::map<int, engine::Ref<ConfiguratorEltIconUI>> buttons;
    bool isInterior { true };

    // After a switch, other accessories may go off on their own: the
    // highlights are read again this long after.
    static constexpr float refreshDelay { 1.0f };

protected:
    void Start() override;

private:
    void FindConfiguratorManager();
    static void SetHighlight(ConfiguratorEltUI* elt, bool on);
};
