#pragma once

#include "Vehicles/Content/IsoDateTime.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <optional>
#include <string>
#include <vector>

class ARDisplayWindow;
class AppUIManager;
class ConfiguratorLinkUI;
class DiscoverMorePopup;
class TopMenuElement;

namespace engine {
class SceneObject;
}

// The car view's drop-down menu: entries back to the catalogue, the scale,
// the brand's pages for the current car, the online configurator and the
// export of the technical data. It also runs the discover-more prompt: 45 s
// after a car is shown it invites the user to discover more about the car,
// unless the user followed an external link in the last 7 days and already
// acted on that same invitation.
//
// The date of the last external click is kept as ISO 8601 local time with
// its UTC offset, so a change of locale never swaps its day and month; text
// that does not read counts as a click long ago.
class TopMenu : public engine::Component {
public:
    static constexpr const char* LastClickKey = "LastClickOnExternalURL";
    static constexpr const char* DiscoverTagsKey = "DiscoverTags";
    static constexpr float PromptDelaySeconds = 45.0f;
    static constexpr float OtherPopupWaitSeconds = 10.0f;
    static constexpr double RecentClickDays = 7.0;

    // Menu.
    // Bound in the scene to the menu button: also cancels the prompt.
    void Show();
    void Hide();
    // Shows the entries that apply to the current car, with their addresses and separators.
    void UpdateElts();

    // Entries' actions.
    void OpenConfiguratorUri();
    void GoToConfiguratorWebsite();
    void ExportPDF();

    // Discover-more prompt.
    // Stores now as the last external click and adds the invitation's tag.
    void UserClickOnExternalLink();
    void AddDiscoverTag();
    // The stored last click; the earliest date when missing or unreadable.
    DateTime GetLastClickOnExternalURL();
    // Listener of the showroom controller's car-displayed event.
    void OnCarDisplayed();
    void DisplayDiscoverMorePopup();
    // The rule itself: a click long enough ago, or an invitation not acted on.
    static bool ShouldDisplayDiscoverMore(double daysSinceLastClick, bool tagExists);

    // Local time as stored: "YYYY-MM-DDThh:mm:ss+hh:mm".
    static std::string FormatLocalDateTime(DateTime t, int utcOffsetMinutes);
    // Reads that form back; text without an offset is local time. Nothing for
    // text that does not read.
    static std::optional<DateTime> ParseLocalDateTime(const std::string& text, int utcOffsetMinutes);

    // Scene data.
    engine::Ref<engine::SceneObject> mainUI;
    engine::Ref<engine::SceneObject> topMenuButton;
    // The menu button shows only while this window is visible.
    engine::Ref<ARDisplayWindow> carDisplayUI;
    engine::Ref<ConfiguratorLinkUI> popupConfigGeneration;
    engine::Ref<DiscoverMorePopup> discoverMorePopup;
    engine::Ref<AppUIManager> appUIManager;
    engine::Ref<TopMenuElement> carListElt;
    engine::Ref<TopMenuElement> infoElt;
    engine::Ref<TopMenuElement> buyPassElt;
    engine::Ref<TopMenuElement> stayInfoElt;
    engine::Ref<TopMenuElement> tryElt;
    engine::Ref<TopMenuElement> configElt;
    engine::Ref<TopMenuElement> exportElt;
    engine::Ref<TopMenuElement> scaleElt;
    engine::Ref<TopMenuElement> shareElt;
    engine::Ref<TopMenuElement> parametersElt;
    engine::Ref<TopMenuElement> trackersElt;

    // State.
    // Every entry under the menu, inactive ones included, in hierarchy order.
    std::vector<engine::Ref<TopMenuElement>> topMenuElts;
    // Scaled time at which the last car was shown.
    float lastCarDisplayTime { 0.0f };
    engine::RoutineHandle checkDiscoverMorePopupRoutine;

protected:
    void Awake() override;
    void Update() override;

private:
    bool DiscoverTagExists(const std::string& tag) const;
    void StopPrompt();
    engine::Routine CheckDiscoverMorePopupRoutine();

    engine::Connection carDisplayed_;
};
