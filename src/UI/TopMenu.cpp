/*
 * Fills the menu for the current car each time it opens, and schedules an invitation after a car
 * is displayed. The prompt remembers through two preference strings: the external-link actions
 * write the click date and the invitation's tag, and the prompt routine reads both once its waits
 * are over. checkDiscoverMorePopupRoutine holds the one pending prompt, which is stopped by a
 * hidden car view, by opening the menu or by the display of another car.
 */
#include "UI/TopMenu.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "Tracking/HalvexPortal/Scripts/Display/ExtendedDisplayManager.h"
#include "UI/ARDisplayWindow.h"
#include "UI/ConfiguratorLinkUI.h"
#include "UI/DiscoverMorePopup.h"
#include "UI/TopMenuElement.h"
#include "Vehicles/CarAnimated.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Takes null, so an entry left unbound in the scene is skipped.
void SetShown(TopMenuElement* entry, bool shown)
{
    if (entry) {
        entry->Owner().SetActive(shown);
    }
}

void SetLine(const engine::Ref<engine::ui::Image>& line, bool shown)
{
    if (auto* image = line.Get()) {
        image->Owner().SetActive(shown);
    }
}

}

void TopMenu::Awake()
{
    if (auto* popup = discoverMorePopup.Get()) {
        popup->Owner().SetActive(false);
    }
    if (auto* menu = mainUI.Get()) {
        menu->SetActive(false);
    }
    if (auto* button = topMenuButton.Get()) {
        button->SetActive(false);
    }
    // A manager bound in the scene wins over the shared instance.
    if (!appUIManager) {
        appUIManager = AppUIManager::instance();
    }
    if (auto* ui = appUIManager.Get()) {
        carDisplayed_ = ui->onCarDisplayed.Add(this, [this] { OnCarDisplayed(); });
    }
}

// The menu button follows the car view; hiding it cancels a waiting prompt.
void TopMenu::Update()
{
    auto* window = carDisplayUI.Get();
    auto* group = window ? window->canvasGroup.Get() : nullptr;
    // A missing window or group counts as hidden. The window's alpha must be above 0 by the first
    // update after OnCarDisplayed, or the prompt just started is cancelled.
    const bool visible = group && group->alpha > 0.0f;
    if (auto* button = topMenuButton.Get()) {
        button->SetActive(visible);
    }
    if (!visible) {
        StopPrompt();
    }
}

void TopMenu::StopPrompt()
{
    // Runs on every frame with the car view hidden, so having no routine must be harmless. Id 0
    // means none is pending; the routine resets the handle itself when it ends.
    if (checkDiscoverMorePopupRoutine.Id() != 0) {
        StopRoutine(checkDiscoverMorePopupRoutine);
    }
    checkDiscoverMorePopupRoutine.Reset();
}

// ---------------------------------------------------------------------------
// Menu
// ---------------------------------------------------------------------------

void TopMenu::Show()
{
    if (auto* popup = discoverMorePopup.Get()) {
        popup->Owner().SetActive(false);
    }
    if (auto* menu = mainUI.Get()) {
        menu->SetActive(true);
    }
    UpdateElts();
    StopPrompt();
}

void TopMenu::Hide()
{
    if (auto* menu = mainUI.Get()) {
        menu->SetActive(false);
    }
}

void TopMenu::UpdateElts()
{
    // Pass 1: every entry hidden, then those that do not depend on the car.
    topMenuElts.clear();
    if (auto* menu = mainUI.Get()) {
        // Hiding every entry first gives a known start: without a current car, pass 2 is skipped
        // and the car's entries under the menu stay hidden instead of keeping an earlier car's
        // state.
        for (auto* entry : menu->GetComponentsInChildren<TopMenuElement>(true)) {
            topMenuElts.emplace_back(entry);
            entry->Owner().SetActive(false);
        }
    }
    SetShown(shareElt.Get(), false);
    SetShown(parametersElt.Get(), false);
    SetShown(scaleElt.Get(), true);
    SetShown(carListElt.Get(), true);
    // The trackers are set up on the second display's side, so their entry needs one.
    SetShown(trackersElt.Get(), ExtendedDisplayManager::IsDualScreenMode());

    // Pass 2: the current car's pages, each shown only with an address.
    auto* app = AppManager::instance();
    auto* car = app ? app->currentCar.Get() : nullptr;
    if (car) {
        const auto link = [](TopMenuElement* entry, const std::string& url) {
            if (entry) {
                entry->externalLink = url;
                SetShown(entry, !url.empty());
            }
        };
        link(buyPassElt.Get(), app->GetBuyPassLink());
        link(tryElt.Get(), app->GetTryLink());
        link(stayInfoElt.Get(), app->GetStayInfoLink());
        link(infoElt.Get(), app->GetCarModelUri());
        const bool hasProductPage = !app->GetCarProductUri().empty();
        SetShown(configElt.Get(), hasProductPage);
        // Hidden in one case, a configurable car with no product page. A car without a
        // configurator keeps the entry either way.
        SetShown(exportElt.Get(), !(car->configurator && !hasProductPage));
    }

    // Pass 3: a separator above each entry that has a shown entry before it.
    bool anyBefore = false;
    // Needs the final visibility from both passes and the hierarchy order of the list. The line is
    // set before anyBefore takes in the entry itself, so the first shown one gets none: for shown,
    // hidden, shown the values are false, true, true.
    for (auto& ref : topMenuElts) {
        auto* entry = ref.Get();
        if (!entry) {
            continue;
        }
        SetLine(entry->topLine, anyBefore);
        SetLine(entry->bottomLine, false);
        anyBefore = anyBefore || entry->Owner().ActiveSelf();
    }
}

// ---------------------------------------------------------------------------
// Entries' actions
// ---------------------------------------------------------------------------

void TopMenu::OpenConfiguratorUri()
{
    // Recorded before the branch, so opening the popup counts as an external click just as the
    // website does.
    UserClickOnExternalLink();
    auto* app = AppManager::instance();
    auto* car = app ? app->currentCar.Get() : nullptr;
    if (car && !car->configurator) {
        GoToConfiguratorWebsite();
        return;
    }
    if (auto* popup = popupConfigGeneration.Get()) {
        popup->ShowConfig();
    }
}

void TopMenu::GoToConfiguratorWebsite()
{
    auto* app = AppManager::instance();
    auto* car = app ? app->currentCar.Get() : nullptr;
    // Checked again because the method is public and can be called without OpenConfiguratorUri; a
    // configurable car goes through the popup instead.
    if (!car || car->configurator) {
        return;
    }
    const std::string url = app->GetCarProductUri(car->carId);
    app->OpenURL(url);
    if (auto* analytics = Analytics::instance()) {
        analytics->AddOpenConfiguratorEvent();
    }
    engine::Log::Info("[ConfigUI] Open URL : " + url);
}

void TopMenu::ExportPDF()
{
    UserClickOnExternalLink();
    // The share panel's data sheet action asks the configurator for a PDF
    // of a configurable car; without that panel the popup is asked directly.
    auto* app = AppManager::instance();
    auto* car = app ? app->currentCar.Get() : nullptr;
    auto* popup = popupConfigGeneration.Get();
    if (car && car->configurator && popup) {
        popup->ShowPDF();
        return;
    }
    engine::Log::Warning("[TopMenu] No share panel to export the technical data");
}

// ---------------------------------------------------------------------------
// Discover-more prompt
// ---------------------------------------------------------------------------

std::string TopMenu::FormatLocalDateTime(DateTime t, int utcOffsetMinutes)
{
    const auto local = std::chrono::floor<std::chrono::seconds>(t) + std::chrono::minutes(utcOffsetMinutes);
    // The first 19 characters are "YYYY-MM-DDThh:mm:ss"; whatever Format puts after them is cut,
    // and the real offset is appended below.
    std::string text = IsoDateTime::Format(local).substr(0, 19);
    const int offset = std::abs(utcOffsetMinutes);
    char zone[8];
    // The sign is written apart and the digits come from the absolute value: -330 gives 330 / 60 =
    // 5 and 330 % 60 = 30, so "-05:30". The % 100 holds the hours to two digits, so the text takes
    // 6 characters and its terminator, within the 8 bytes.
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", utcOffsetMinutes < 0 ? '-' : '+', offset / 60 % 100, offset % 60);
    return text + zone;
}

std::optional<DateTime> TopMenu::ParseLocalDateTime(const std::string& text, int utcOffsetMinutes)
{
    auto parsed = IsoDateTime::Parse(text);
    if (!parsed) {
        return std::nullopt;
    }
    // A zone, when given, follows the time of day ("T" and 8 characters).
    const auto time = text.find('T');
    // The search starts at the "T" because the hyphens of the date would otherwise pass for an
    // offset sign.
    const bool hasZone = time != std::string::npos && text.find_first_of("Z+-", time) != std::string::npos;
    // Local time is brought back to UTC by taking the offset off: 12:00 at +120 minutes becomes
    // 10:00.
    if (!hasZone) {
        *parsed -= std::chrono::minutes(utcOffsetMinutes);
    }
    return parsed;
}

void TopMenu::UserClickOnExternalLink()
{
    auto& world = GetWorld();
    const auto now = std::chrono::floor<std::chrono::milliseconds>(world.GetClock().Now());
    const std::string stored = FormatLocalDateTime(now, world.GetClock().utcOffsetMinutes);
    world.GetPrefs().SetString(LastClickKey, stored);
    engine::Log::Info("[TopMenu] User click on external URL, save date : " + stored);
    AddDiscoverTag();
}

bool TopMenu::DiscoverTagExists(const std::string& tag) const
{
    // Whole tags are compared, so one that is part of a longer tag does not match. A tag must not
    // contain ";", or the split would break it up.
    const auto tags = engine::StringUtil::Split(GetWorld().GetPrefs().GetString(DiscoverTagsKey, ""), ";");
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void TopMenu::AddDiscoverTag()
{
    auto* popup = discoverMorePopup.Get();
    const std::string tag = popup ? popup->GetTranslationTag() : "";
    // Keeps the stored list from growing with each click.
    if (DiscoverTagExists(tag)) {
        engine::Log::Info("[TopMenu] Disover tag alreay exists");
        return;
    }
    engine::Log::Info("[TopMenu] AddDiscoverTag, add tag : " + tag);
    auto& prefs = GetWorld().GetPrefs();
    prefs.SetString(DiscoverTagsKey, prefs.GetString(DiscoverTagsKey, "") + ";" + tag);
}

DateTime TopMenu::GetLastClickOnExternalURL()
{
    auto& world = GetWorld();
    const auto parsed = ParseLocalDateTime(world.GetPrefs().GetString(LastClickKey, ""), world.GetClock().utcOffsetMinutes);
    return parsed ? *parsed : IsoDateTime::Earliest();
}

bool TopMenu::ShouldDisplayDiscoverMore(double daysSinceLastClick, bool tagExists)
{
    // With the tag stored, 2 days gives false, exactly 7 gives false and 7.5 gives true. Without
    // the tag the answer is true whatever the days.
    return daysSinceLastClick > RecentClickDays || !tagExists;
}

void TopMenu::OnCarDisplayed()
{
    // Set before the routine starts, since the routine measures its delay from it. Stopping the
    // previous one keeps a single prompt pending, and its delay starts over with the new car.
    lastCarDisplayTime = GetWorld().GetTime().time();
    StopPrompt();
    checkDiscoverMorePopupRoutine = StartRoutine(CheckDiscoverMorePopupRoutine());
}

void TopMenu::DisplayDiscoverMorePopup()
{
    if (auto* popup = discoverMorePopup.Get()) {
        popup->Owner().SetActive(true);
    }
}

engine::Routine TopMenu::CheckDiscoverMorePopupRoutine()
{
    if (!discoverMorePopup) {
        checkDiscoverMorePopupRoutine.Reset();
        co_return;
    }
    auto& time = GetWorld().GetTime();
    // Polled at one-second steps, so the wait can end a little after the 45 s.
    while (time.time() - lastCarDisplayTime < PromptDelaySeconds) {
        co_await engine::Seconds { 1.0f };
    }
    // Another information popup delays the prompt, but not for ever.
    const float noted = time.time();
    const auto otherPopupShown = [] {
        auto* app = AppManager::instance();
        return app && !app->popupDisplayed.empty();
    };
    // After 10 s the routine goes on even if the other popup is still up.
    while (otherPopupShown() && time.time() - noted < OtherPopupWaitSeconds) {
        co_await engine::Seconds { 1.0f };
    }
    // Fetched after the waits, as the popup may have gone meanwhile; a null one gives no tag here
    // and DisplayDiscoverMorePopup does nothing.
    auto* popup = discoverMorePopup.Get();
    const bool tagExists = popup && DiscoverTagExists(popup->GetTranslationTag());
    const auto now = std::chrono::floor<std::chrono::milliseconds>(GetWorld().GetClock().Now());
    // A ratio of 86400 seconds in double keeps fractions of a day: 36 hours gives 1.5.
    const double days = std::chrono::duration<double, std::ratio<86400>>(now - GetLastClickOnExternalURL()).count();
    engine::Log::Info("[TopMenu] CheckDiscoverMorePopupRoutine, nb days since last click on external URL : " + std::to_string(days)
        + " - tag exists : " + (tagExists ? "True" : "False"));
    // Showing the invitation stores nothing here; the tag is added by UserClickOnExternalLink.
    if (ShouldDisplayDiscoverMore(days, tagExists)) {
        DisplayDiscoverMorePopup();
    }
    // Marks the prompt as finished, so StopPrompt does not stop a routine that has already ended.
    checkDiscoverMorePopupRoutine.Reset();
}
