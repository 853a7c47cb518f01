#pragma once

#include "Network/NetworkSyncData.h"
#include "UI/FrameUI.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Analytics;
class CarAnimated;
class CarConfiguratorManager;
class ColorsDictionnary;
class ConfiguratorEltUI;
class ConfiguratorEltTextUI;
class SlidingMenuSnap;

namespace engine {
class SceneObject;
namespace ui {
class Button;
class GridLayoutGroup;
}
}

// The side panel in which the user changes the engine, the body paint (one
// colour or a two-tone pair), the wheels, the upholstery and the packs of the
// shown car. Five main buttons choose the kind of element listed; the
// elements fill a snapping carousel. A tap hands the choice to the
// configurator manager, then the panel re-derives its highlights and its
// indicator text from the manager's fields (it keeps no copy of the
// configuration), logs the choice and pushes the configuration to a linked
// peer. A car whose model has no configurator is offered its catalogue
// paints only.
class CarConfiguratorMenuUI : public FrameUI {
public:
    enum class CarConfiguratorDisplayMode { ENGINE = 0, COLORS = 1, WHEELS = 2, UPHOLSTERY = 3, PACKS = 4 };

    // The sync layer orders the same kinds differently: the two enumerations
    // meet member by member here, never by value.
    static NetworkSyncData::CustomizeSubMenuType SubMenuOf(CarConfiguratorDisplayMode mode);
    static CarConfiguratorDisplayMode DisplayModeOf(NetworkSyncData::CustomizeSubMenuType subMenu);

    // Makes one element widget under `parent` and returns its object, which
    // carries a ConfiguratorEltTextUI (engines) or a ConfiguratorEltIconUI.
    using EltTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    // What the panel sends to a linked peer; each send runs only when set,
    // so a showroom without a peer link leaves them empty.
    struct SyncSends {
        std::function<void(NetworkSyncData::MenuType menu, const std::string& carId)> sendMenuData;
        std::function<void(NetworkSyncData::CustomizeSubMenuType subMenu)> sendConfigUIData;
        std::function<void()> updateCarConfiguration;
    };

    // Showing.
    void Show() override;
    void Hide() override;

    // Binding.
    void SetCar(CarAnimated* newCar);
    void SetVersionFromExt(const std::string& versionID);
    void SetVersion(const std::string& versionID);

    // List builders, bound to the main buttons and called by the sync layer.
    void DisplayEngines();
    void DisplayColors();
    void DisplayWheels();
    void DisplayUpholstery();
    void DisplayPacks();
    // The builder of a sub-menu a peer shows.
    void DisplaySubMenu(NetworkSyncData::CustomizeSubMenuType subMenu);
    void RefreshDisplayedElements();

    // Element handlers.
    void SetEngine(const std::string& engineID);
    void SetWheels(const std::string& wheelsID);
    void SetColor(const std::string& principal, const std::string& secondary);
    void SetUpholstery(const std::string& upholsteryID);
    void SwitchPack(const std::string& packID);

    // Highlights and layout.
    void UpdatePacksButtons();
    void UpdateMainButtons();
    void UpdateElementsButtons(const std::string& id);
    void UpdateElementsButtons(const std::vector<std::string>& ids);
    void UpdateGridLayout(bool oneColumn);

    // Scene references.
    engine::Ref<CarConfiguratorManager> carConfiguratorManager;
    engine::Ref<engine::ui::Button> askConfiguratorButton;
    engine::Ref<ColorsDictionnary> colorDico;
    std::optional<engine::ui::Sprite> defaultSprite;
    engine::Ref<SlidingMenuSnap> slidingMenu;
    engine::Ref<engine::ui::GridLayoutGroup> elementsGridLayout;
    engine::Ref<engine::SceneObject> elementParent;
    EltTemplate textElementTemplate;
    EltTemplate iconElementTemplate;
    engine::Ref<ConfiguratorEltTextUI> wheelsButton;
    engine::Ref<ConfiguratorEltTextUI> colorButton;
    engine::Ref<ConfiguratorEltTextUI> engineButton;
    engine::Ref<ConfiguratorEltTextUI> upholsteryButton;
    engine::Ref<ConfiguratorEltTextUI> packButton;

    // State.
    engine::Ref<CarAnimated> car;
    CarConfiguratorDisplayMode displayMode { CarConfiguratorDisplayMode::ENGINE };
    bool forceMR { false };
    std::vector<engine::Ref<ConfiguratorEltUI>> currentButtons;
    SyncSends sync;

protected:
    void Awake() override;

private:
    // One listed element, before it becomes a widget.
    struct Entry {
        std::string id;
        std::string label;
        std::optional<engine::ui::Sprite> icon;
        // Set only for two-tone paints.
        std::optional<std::optional<engine::ui::Sprite>> secondaryIcon;
        bool highlight { false };
        std::function<void()> click;
    };

    void FindManagers();
    bool HeadsetRole() const;
    bool IsConfigurable() const;
    std::string CarId() const;
    void StartList(CarConfiguratorDisplayMode mode);
    void AddEntry(Entry entry, bool text);
    void EndList(int selected, bool oneColumn);
    void SetIndicator(const std::string& label);
    using AnalyticsEvent = void (Analytics::*)(const std::string& carId, const std::string& value);
    void AfterChoice(const std::string* refresh, AnalyticsEvent event, const std::string& value);
    std::optional<engine::ui::Sprite> Swatch(const std::string& key) const;
    std::string PaintName(const std::string& key) const;
    std::function<void()> Handler(void (CarConfiguratorMenuUI::*handler)(const std::string&), std::string id);

    engine::ScopedConnection sceneLoadedConnection_;
};
