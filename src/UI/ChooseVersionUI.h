#pragma once

#include "Vehicles/Content/CountryArray.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiTypes.h"

#include <optional>
#include <string>
#include <vector>

class CarConfiguratorManager;
class CarIconUI;
class ChooseCarUI;

namespace engine {
class SceneObject;
namespace ui {
class Button;
class CanvasGroup;
class Image;
class Text;
}
}

// The full-screen version chooser shown before a car with several versions
// (trims): the car's name, the highlighted version name, the version's card
// or picture, previous and next arrows that wrap around (hidden when there
// is a single version), and a validate button.
//
// For a car without offer the versions are the catalogue entries of the
// current country that share the card's name, each with its own car id; the
// shown entry sits in an embedded car card, and validating loads that
// entry's car through the showroom controller. The validate button only
// takes presses while the embedded card can open its car (state DISPLAY),
// so an entry that is not on disk is downloaded from the card first. While
// an announced update waits (state UPDATE) it takes the press only to tell
// the user that the update comes first.
//
// For a configurable car the car is already loaded, hidden, when the
// chooser opens: its versions are those of the offer that the model can
// show, each step applies the version and its default paints to that car,
// and validating shows it.
class ChooseVersionUI : public engine::Component {
public:
    // Opens the chooser for a car without offer; `carName` is the catalogue's
    // stored (multilingual) name that the versions share.
    void Show(const std::string& carId, const std::string& carName);
    // Opens the chooser for the loaded configurable car `car`.
    void Show(const std::string& car);
    // Bound to the arrow buttons; both wrap around and apply the version.
    void NextVersion();
    void PreviousVersion();
    // Shows and applies the current version.
    void UpdateVersion();
    // Shows the current version's name and its card or picture.
    void UpdateUI();
    // Bound to the validate button.
    void Validate();
    // The paired device's choice: selects the version whose name matches
    // without regard to letter case, without applying it.
    void SetVersionFromExterior(const std::string& version);
    void Hide();

    // The version name as the label shows it: bold brand font on the highlight.
    static std::string FormatVersionName(const std::string& versionName);
    // The id of a version's picture, which the catalogue queues for the image loader.
    static std::string VersionPictureId(const std::string& carId, const std::string& versionName);

    // Scene data.
    // Found in the scene when unset.
    engine::Ref<CarConfiguratorManager> configuratorManager;
    engine::Ref<engine::SceneObject> mainUI;
    engine::Ref<ChooseCarUI> chooseCarUI;
    engine::Ref<engine::ui::Text> carNameUI;
    engine::Ref<engine::ui::Text> versionNameUI;
    std::optional<engine::ui::Sprite> noImage;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::ui::Button> validateButton;
    // Shown for cars without offer.
    engine::Ref<CarIconUI> carIcon;
    // Shown for configurable cars.
    engine::Ref<engine::ui::Image> carImage;
    // The arrows, shown only while there is another version to move to.
    engine::Ref<engine::SceneObject> previousButton;
    engine::Ref<engine::SceneObject> nextButton;

    // State, fixed by the last Show.
    std::string carId;
    std::vector<std::string> versions;
    // For a car without offer, the catalogue entry behind each version.
    std::vector<CarBundleDescription> oldCarsDescriptions;
    int versionID { 0 };
    bool configurable { false };

protected:
    void Awake() override;
    void Update() override;

private:
    // The embedded card's car is on disk and current.
    bool CanOpen() const;
    // The embedded card's car is on disk, but an announced update must come first.
    bool UpdateComesFirst() const;
    engine::Routine FadeIn();
    void StartFadeIn();
    // The common end of both Shows: the chooser appears and applies its version half a second later.
    void Open();
    void SetIconShown(bool shown);

    engine::RoutineHandle fadeRoutine_;
};
