/*
 * Fills a title bar and its drop-down of version icons for one car, and animates that drop-down.
 * SetCar stores the car, asks the configurator manager for its version labels, sets the title and
 * has UpdateButtons rebuild the icons. A tap on an icon goes through SetCarVersionFromButton to
 * SetCarVersion, which updates the manager, then the check marks, the paired device and the title.
 * Opening and closing each fill a Motion with start and end values and pass it to Animate, which
 * changes isOpen only at its last step.
 */
#include "UI/VersionMenu.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "Network/NetworkSync.h"
#include "UI/ChooseVersionUI.h"
#include "UI/VersionIconUI.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/Content/SpriteManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <utility>

namespace {

// Characters, not bytes: accented labels count one per letter.
size_t CharacterCount(const std::string& text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, so the mask leaves 0x80 for them and they
    // are skipped: "é" is C3 A9 and counts once.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// False as well when there is no AppManager yet.
bool InHeadsetRole()
{
    auto* app = AppManager::instance();
    return app && app->isMR();
}

}

// Where each animated value starts and ends; the starts are read when the
// animation begins, so a stopped animation resumes from where it was.
struct VersionMenu::Motion {
    float rate { 1.0f };
    engine::Vec3 arrowScaleFrom { 1.0f }, arrowScaleTo { 1.0f };
    // Also decides whether the down button moves; both stay in place in the headset role.
    bool moveArrow { false };
    engine::Vec3 arrowFrom { 0.0f }, arrowTo { 0.0f };
    engine::Vec3 downFrom { 0.0f }, downTo { 0.0f };
    engine::Vec2 panelFrom { 0.0f }, panelTo { 0.0f };
    float alphaFrom { 1.0f }, alphaTo { 1.0f };
    // The value isOpen takes when the animation ends.
    bool opening { false };
};

void VersionMenu::Awake()
{
    rectTransform = GetComponent<engine::ui::RectTransform>();
    if (auto* bg = bgImageName.Get()) {
        // Kept because opening fades the background to 0 and closing has to know what to fade back
        // to.
        bgImageNameOriginalAlpha = bg->color.w;
    }
    Manager();
    if (auto* title = carTextUI.Get()) {
        title->SetText("");
    }
    if (auto* toggle = button.Get()) {
        // Stays off until UpdateButtons has built icons for a car.
        toggle->interactable = false;
    }
}

void VersionMenu::Start()
{
    if (auto* rect = rectTransform.Get()) {
        menuHeight = rect->Size().y;
    }
    // NOTE: the first placement subtracts the unsafe zone where later
    // closings add it; the two agree while the zone is empty.
    if (auto* p = panel.Get()) {
        p->Owner().SetActive(false);
        // The closed place is one bar height up from the open place, which is y 0.
        p->SetAnchoredPosition({ p->AnchoredPosition().x, menuHeight - safeAreaOffset });
    }
}

CarConfiguratorManager* VersionMenu::Manager()
{
    if (!carConfiguratorManager) {
        carConfiguratorManager = GetWorld().FindObjectOfType<CarConfiguratorManager>(true);
    }
    return carConfiguratorManager.Get();
}

void VersionMenu::SetToggleShown(bool shown)
{
    if (auto* toggle = button.Get()) {
        toggle->Owner().SetActive(shown);
    }
}

void VersionMenu::SetCar(CarAnimated* car)
{
    currentCar = car;
    versions.clear();
    auto* manager = Manager();
    if (car && car->configurator && manager) {
        versions = manager->GetAvailableVersions(car);
        // The car's own definition goes first when the offer lacks it, so the list covers what the
        // car shows now. An empty offer stays empty, while an offer of one other version becomes a
        // list of two and gets a drop-down.
        if (!versions.empty() && std::find(versions.begin(), versions.end(), car->carDefinition) == versions.end()) {
            versions.insert(versions.begin(), car->carDefinition);
        }
    }
    if (auto* toggle = button.Get()) {
        // Switched off before the rebuild; only a rebuild that reaches its end switches it on
        // again, so a failed one leaves no tappable toggle over an empty list.
        toggle->interactable = false;
    }
    if (car) {
        auto* app = AppManager::instance();
        DisplayCarName(app ? app->GetCarName(car->carId) : car->carName, car->carDefinition);
    }
    // One version leaves nothing to choose. UpdateButtons still runs, to remove the previous car's
    // icons.
    if (versions.size() < 2) {
        SetToggleShown(false);
        UpdateButtons();
        return;
    }
    SetToggleShown(true);
    UpdateButtons();
}

void VersionMenu::Show(bool show)
{
    if (show) {
        // Shown first: a bar hidden since the scene started takes its
        // creation step now, and that step must not undo the refresh.
        Owner().SetActive(true);
        UpdateButtons();
        return;
    }
    Owner().SetActive(false);
    if (auto* p = panel.Get()) {
        p->Owner().SetActive(false);
        // Put straight at its closed place, with no animation.
        p->SetAnchoredPosition({ p->AnchoredPosition().x, menuHeight + safeAreaOffset });
    }
}

void VersionMenu::DisplayCarName(const std::string& carName, const std::string& definition)
{
    std::string title = carName + " " + definition;
    // The joining space counts too: a name of 15 and a definition of 10 make 26 characters and
    // break onto two lines, while 25 still fit on one.
    if (CharacterCount(title) > MaxOneLineTitle) {
        title = carName + "\n" + definition;
    }
    if (auto* label = carTextUI.Get()) {
        label->SetText(title);
    }
    // While the drop-down is open the arrow belongs at its open position, and CloseRoutine
    // computes the resting height itself. Stopping the earlier routine restarts the wait, so only
    // the latest title places the arrow.
    if (!isOpen && Owner().ActiveInHierarchy()) {
        StopRoutine(arrowRoutine_);
        arrowRoutine_ = StartRoutine(PlaceArrowRoutine());
    }
}

float VersionMenu::ArrowRestY()
{
    auto* label = carTextUI.Get();
    const int lines = label ? label->LineCount() : 1;
    // With the default values, one line gives -50 - 50 = -100 and two lines give -150, so the
    // arrow drops as the title grows.
    return arrowDownButtonStartPositionY + arrowDownButtonLineOffset * static_cast<float>(lines);
}

// The title's line count is only known once it has been laid out, hence the wait.
engine::Routine VersionMenu::PlaceArrowRoutine()
{
    co_await engine::Seconds { 0.5f };
    if (auto* arrow = arrowDownButton.Get()) {
        const auto p = arrow->GetTransform().LocalPosition();
        arrow->GetTransform().SetLocalPosition({ p.x, ArrowRestY(), p.z });
    }
    arrowRoutine_.Reset();
}

void VersionMenu::UpdateButtons()
{
    for (auto& icon : versionIcons) {
        if (auto* i = icon.Get()) {
            // Hidden at once because a destroyed object lives until the end of the frame, and
            // would otherwise show beside its replacement.
            i->Owner().SetActive(false);
            GetWorld().Destroy(i->Owner());
        }
    }
    versionIcons.clear();
    if (auto* parent = listParent.Get()) {
        // Clears whatever else stands under the list parent, such as children that were never
        // recorded in versionIcons.
        for (auto* stray : parent->ChildrenSnapshot()) {
            stray->SetActive(false);
            GetWorld().Destroy(*stray);
        }
    }
    if (versions.size() < 2) {
        return;
    }
    auto* parent = listParent.Get();
    auto* car = currentCar.Get();
    if (!parent || !versionIconTemplate || !car) {
        engine::Log::Error("[VersionMenu] No icon template, list parent or car on " + Owner().Name());
        return;
    }
    for (const auto& label : versions) {
        engine::SceneObject& made = versionIconTemplate(*parent);
        auto* icon = made.GetComponent<VersionIconUI>();
        if (!icon) {
            engine::Log::Error("[VersionMenu] The icon template of " + Owner().Name() + " made no VersionIconUI");
            // A made object without the component is removed, and the other versions still get
            // their icons.
            GetWorld().Destroy(made);
            continue;
        }
        made.SetName(label);
        if (auto* name = icon->versionNameUI.Get()) {
            name->SetText(label);
        }
        icon->carId = car->carId;
        // Keeps the label as offered, for UpdateButtonsState to compare; the tap below carries the
        // cleaned id instead.
        icon->carDefinition = label;
        if (auto* picture = icon->carImgUI.Get()) {
            picture->Owner().SetName(label);
            if (auto* sprites = SpriteManager::instance()) {
                sprites->RegisterSprite(ChooseVersionUI::VersionPictureId(car->carId, label), icon->carImgUI, true, {});
            }
        }
        if (auto* tap = icon->mainButton.Get()) {
            // Captured by value because label refers into versions, which the next SetCar replaces
            // while a tap can come much later.
            const std::string id = CarConfiguratorManager::CleanStrToLower(label);
            tap->onClick.Add(this, [this, id] { SetCarVersionFromButton(id); });
        }
        versionIcons.emplace_back(icon);
    }
    UpdateButtonsState();
    if (auto* toggle = button.Get()) {
        toggle->interactable = true;
    }
}

void VersionMenu::UpdateButtonsState()
{
    auto* manager = Manager();
    const auto* version = manager ? manager->GetCurrentVersion() : nullptr;
    // Without a current version the check marks stay as they were.
    if (!version) {
        return;
    }
    const auto current = engine::StringUtil::ToLowerAscii(version->label);
    for (auto& icon : versionIcons) {
        auto* i = icon.Get();
        if (i && i->check) {
            // Both sides are lower-cased, so a difference in ASCII case alone does not lose the
            // check mark.
            i->check->SetActive(engine::StringUtil::ToLowerAscii(i->carDefinition) == current);
        }
    }
}

void VersionMenu::SetCarVersion(const std::string& versionID)
{
    auto* car = currentCar.Get();
    auto* manager = Manager();
    if (!car || !car->configurator || !manager) {
        return;
    }
    // Must come before UpdateButtonsState, which reads the current version back from the manager.
    manager->UpdateVersion(versionID);
    UpdateButtonsState();
    // The paired device shows the same version.
    if (auto* sync = NetworkSync::instance()) {
        sync->UpdateCarConfiguration();
    }
    DisplayCarName(car->carName, car->carDefinition);
}

void VersionMenu::SetCarVersionFromButton(const std::string& versionID)
{
    SetCarVersion(versionID);
    auto* car = currentCar.Get();
    auto* analytics = Analytics::instance();
    if (car && car->configurator && analytics) {
        // Sent after the switch, so the event carries the definition the car holds by then.
        analytics->AddCarChangeVersionEvent(car->carId, car->carDefinition);
    }
}

void VersionMenu::UpdatePosition(bool subMenu)
{
    // The headset's panels float beside the car; nothing to make room for.
    if (mrVersion || InHeadsetRole()) {
        return;
    }
    if (auto* rect = rectTransform.Get()) {
        rect->SetAnchoredPosition(subMenu ? engine::Vec2(0.0f, -180.0f) : engine::Vec2(0.0f, 0.0f));
    }
}

// ---------------------------------------------------------------------------
// Drop-down
// ---------------------------------------------------------------------------

void VersionMenu::SwitchPanel()
{
    StopRoutine(movingRoutine);
    // The choice rests on isOpen, which changes only when an animation ends: a toggle during an
    // opening starts another opening, and one during a closing starts another closing.
    movingRoutine = StartRoutine(isOpen ? CloseRoutine() : OpenRoutine());
}

void VersionMenu::OpenPanel()
{
    StopRoutine(movingRoutine);
    if (isOpen) {
        return;
    }
    movingRoutine = StartRoutine(OpenRoutine());
}

void VersionMenu::ClosePanel()
{
    StopRoutine(movingRoutine);
    if (isOpen) {
        movingRoutine = StartRoutine(CloseRoutine());
    }
}

void VersionMenu::SetBackgroundAlpha(float alpha)
{
    if (auto* bg = bgImageName.Get()) {
        bg->color.w = alpha;
    }
}

// Not a coroutine itself, as it only returns Animate's: the panel is shown and the start values
// are read during this call, after the caller has stopped the previous animation.
engine::Routine VersionMenu::OpenRoutine()
{
    Motion m;
    m.opening = true;
    m.rate = speed;
    // The arrow is mirrored sideways in the headset role and upside down elsewhere; CloseRoutine
    // starts from the same scale.
    m.arrowScaleTo = InHeadsetRole() ? engine::Vec3(-1.0f, 1.0f, 1.0f) : engine::Vec3(1.0f, -1.0f, 1.0f);
    m.moveArrow = !InHeadsetRole();
    if (auto* arrow = arrowDownButton.Get()) {
        m.arrowFrom = arrow->GetTransform().LocalPosition();
    }
    m.arrowTo = { 0.0f, arrowDownButtonPositionYWhenOpen, 0.0f };
    if (auto* down = downButton.Get()) {
        m.downFrom = down->GetTransform().LocalPosition();
    }
    m.downTo = m.downFrom - engine::Vec3(0.0f, downButtonMoveDistance, 0.0f);
    if (auto* p = panel.Get()) {
        p->Owner().SetActive(true);
        m.panelFrom = p->AnchoredPosition();
    }
    // Open means y 0; x is left as the scene placed it.
    m.panelTo = { m.panelFrom.x, 0.0f };
    m.alphaFrom = bgImageName ? bgImageName->color.w : 1.0f;
    m.alphaTo = 0.0f;
    return Animate(m);
}

engine::Routine VersionMenu::CloseRoutine()
{
    Motion m;
    // Twice the opening rate, so closing takes half the time.
    m.rate = speed * 2.0f;
    m.arrowScaleFrom = InHeadsetRole() ? engine::Vec3(-1.0f, 1.0f, 1.0f) : engine::Vec3(1.0f, -1.0f, 1.0f);
    m.moveArrow = !InHeadsetRole();
    if (auto* arrow = arrowDownButton.Get()) {
        m.arrowFrom = arrow->GetTransform().LocalPosition();
    }
    m.arrowTo = { m.arrowFrom.x, ArrowRestY(), m.arrowFrom.z };
    if (auto* down = downButton.Get()) {
        m.downFrom = down->GetTransform().LocalPosition();
    }
    m.downTo = m.downFrom + engine::Vec3(0.0f, downButtonMoveDistance, 0.0f);
    if (auto* p = panel.Get()) {
        m.panelFrom = p->AnchoredPosition();
    }
    // Back up by the bar's height plus the unsafe zone: with a height of 200 and no zone, the
    // panel slides from 0 to 200.
    m.panelTo = { m.panelFrom.x, menuHeight + safeAreaOffset };
    m.alphaFrom = bgImageName ? bgImageName->color.w : bgImageNameOriginalAlpha;
    m.alphaTo = bgImageNameOriginalAlpha;
    return Animate(m);
}

// Takes the Motion by value so that the copy lives in the coroutine's frame; the callers' local is
// gone before the first step runs.
engine::Routine VersionMenu::Animate(Motion m)
{
    const auto apply = [this, &m](float t) {
        if (auto* arrow = arrowDownButton.Get()) {
            arrow->GetTransform().SetLocalScale(m.arrowScaleFrom + (m.arrowScaleTo - m.arrowScaleFrom) * t);
            if (m.moveArrow) {
                arrow->GetTransform().SetLocalPosition(m.arrowFrom + (m.arrowTo - m.arrowFrom) * t);
            }
        }
        if (auto* down = downButton.Get(); down && m.moveArrow) {
            down->GetTransform().SetLocalPosition(m.downFrom + (m.downTo - m.downFrom) * t);
        }
        if (auto* p = panel.Get()) {
            p->SetAnchoredPosition(m.panelFrom + (m.panelTo - m.panelFrom) * t);
        }
        SetBackgroundAlpha(m.alphaFrom + (m.alphaTo - m.alphaFrom) * t);
    };
    float t = 0.0f;
    while (t < 1.0f) {
        co_await engine::EndOfFrame {};
        // At the default speed of 3 and 60 frames a second, an opening advances 0.05 a frame and
        // ends after about 20 frames. The rate must be positive, or t never reaches 1.
        t = std::min(1.0f, t + GetWorld().GetTime().deltaTime() * m.rate);
        apply(t);
    }
    apply(1.0f);
    isOpen = m.opening;
    // The panel is hidden only once it has slid away, so the closing stays visible.
    if (!m.opening) {
        if (auto* p = panel.Get()) {
            p->Owner().SetActive(false);
        }
    }
    // The loop waits at least once before this, so the handle is dropped only after the caller has
    // stored it.
    movingRoutine.Reset();
}
