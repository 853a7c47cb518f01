#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>
#include <vector>

class CarAnimated;
class CarConfiguratorManager;
class VersionIconUI;

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Image;
class RectTransform;
class Text;
}
}

// The car view's title bar: the car's name and current version and, for a
// car whose offer has two or more versions the model can show, a drop-down
// of version icons that switches the version through the configurator.
// The drop-down slides down from under the bar and back while its arrow
// flips; the bar itself moves down while a side panel is open.
//
// Drop-down states, one animation at a time (`movingRoutine`):
//   closed   panel hidden, isOpen false
//   opening  panel shown,  isOpen false until the last step
//   open     isOpen true
//   closing  isOpen true until the last step, then the panel hides
// A new request stops the running animation where it is, so an open request
// during a closing leaves isOpen true.
class VersionMenu : public engine::Component {
public:
    // Builds one icon under `parent` and returns its object, which carries a
    // VersionIconUI. Scene objects cannot be cloned here, so the scene gives
    // the icon's builder rather than a template object.
    using IconTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    // A title longer than this many characters puts the definition on a second line.
    static constexpr size_t MaxOneLineTitle = 25;

    // Binds the car and rebuilds its version list.
    void SetCar(CarAnimated* car);
    // Hiding leaves isOpen as it is: the next toggle closes.
    void Show(bool show);
    void DisplayCarName(const std::string& carName, const std::string& definition);
    // Rebuilds the icons from `versions`.
    void UpdateButtons();
    // The check mark follows the configurator's current version.
    void UpdateButtonsState();
    // Bound to each icon's tap: SetCarVersion, then the analytics event.
    void SetCarVersionFromButton(const std::string& versionID);
    // versionID: the version id (lower-cased cleaned label). The drop-down stays open.
    void SetCarVersion(const std::string& versionID);
    // subMenu: a side panel is open.
    void UpdatePosition(bool subMenu);

    // Drop-down.
    void SwitchPanel();
    void OpenPanel();
    void ClosePanel();

    // The resting height of the arrow for the title's current line count.
    float ArrowRestY();

    // Scene data.
    // Looked up when created, and again when missing.
    engine::Ref<CarConfiguratorManager> carConfiguratorManager;
    engine::Ref<engine::SceneObject> downButton;
    engine::Ref<engine::SceneObject> arrowDownButton;
    float arrowDownButtonStartPositionY { -50.0f };
    float arrowDownButtonLineOffset { -50.0f };
    float arrowDownButtonPositionYWhenOpen { -150.0f };
    float downButtonMoveDistance { 220.0f };
    // The drop-down toggle; the scene binds its click to SwitchPanel.
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::ui::RectTransform> panel;
    engine::Ref<engine::ui::RectTransform> titlePanel;
    engine::Ref<engine::ui::Text> carTextUI;
    engine::Ref<engine::ui::Image> bgImageName;
    engine::Ref<engine::SceneObject> listParent;
    IconTemplate versionIconTemplate;
    // A bar placed for the headset; never moved by side panels.
    bool mrVersion { false };
    // Opening takes 1 / speed seconds, closing half of that.
    float speed { 3.0f };

    // State.
    float bgImageNameOriginalAlpha { 1.0f };
    // The bar's own height, read when it first starts.
    float menuHeight { 0.0f };
    bool isOpen { false };
    engine::Ref<CarAnimated> currentCar;
    // Version labels of the current car, in offer order.
    std::vector<std::string> versions;
    std::vector<engine::Ref<VersionIconUI>> versionIcons;
    // Height of the screen's top unsafe zone; none is known on this platform yet.
    float safeAreaOffset { 0.0f };
    engine::RoutineHandle movingRoutine;
    engine::Ref<engine::ui::RectTransform> rectTransform;

protected:
    void Awake() override;
    void Start() override;

private:
    CarConfiguratorManager* Manager();
    void SetToggleShown(bool shown);
    void SetBackgroundAlpha(float alpha);
    engine::Routine PlaceArrowRoutine();
    engine::Routine OpenRoutine();
    engine::Routine CloseRoutine();
    // Moves every animated value from its start to its end, one step a frame
    // at the end of the frame, `rate` of the way per second.
    struct Motion;
    engine::Routine Animate(Motion motion);

    engine::RoutineHandle arrowRoutine_;
};
