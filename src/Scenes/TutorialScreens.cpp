#include "Scenes/TutorialScreens.h"

#include "AppManagement/AppUIManager.h"
#include "Interaction/ARUIManager.h"
#include "Interaction/ARUXAnimationManager.h"
#include "Interaction/InteractionController.h"
#include "Interaction/PlaceObjectsOnPlane.h"
#include "Scenes/UiKit.h"
#include "UI/ARDisplayWindow.h"
#include "UI/ActivateARButton.h"
#include "UI/ExploreARUI.h"
#include "UI/FrameUI.h"
#include "UI/TutoManager.h"
#include "UI/TutoPopup.h"
#include "UI/TutoValidators.h"
#include "UI/ViewMoveValidator.h"

#include "engine/ar/ARPlaneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Switch.h"
#include "engine/ui/Text.h"

#include <string>
#include <type_traits>
#include <vector>

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::Vec2;

// A tutorial popup under the version bar: its text and an OK button that
// hides it, fading in and out. `Validator` (when not void) is the goal that hides it.
template<typename Validator = void>
TutoPopup& HintPopup(engine::SceneObject& parent, std::string name, std::string key, float delay)
{
    auto& sheet = Panel(parent, std::move(name), { 0.18f, 0.64f }, { 0.82f, 0.82f }, Sheet);
    auto& group = sheet.Owner().AddComponent<engine::ui::CanvasGroup>();
    group.alpha = 0.0f;
    auto& text = Label(sheet.Owner(), "Text", std::move(key), { 0.04f, 0.08f }, { 0.78f, 0.92f });
    text.color = Paper;
    ShrinkToFit(text, 34.0f, 22.0f);
    auto& ok = LabelledButton(sheet.Owner(), "OK", "[BUTTON_OK]", { 0.81f, 0.22f }, { 0.97f, 0.78f }, Accent, Ink);
    auto& popup = sheet.Owner().AddComponent<TutoPopup>();
    popup.delay = delay;
    popup.canvasGroup = &group;
    popup.fadeInTime = 0.3f;
    popup.fadeOutTime = 0.3f;
    Bind(ok, popup, &TutoPopup::Hide);
    if constexpr (!std::is_void_v<Validator>) {
        sheet.Owner().AddComponent<Validator>();
    }
    sheet.Owner().SetActive(false);
    return popup;
}

// A prompt in the middle of the screen: its text over a row of buttons.
engine::SceneObject& Prompt(engine::SceneObject& parent, std::string name, std::string key)
{
    auto& sheet = Panel(parent, std::move(name), { 0.2f, 0.3f }, { 0.8f, 0.6f }, Sheet);
    auto& text = Label(sheet.Owner(), "Text", std::move(key), { 0.05f, 0.42f }, { 0.95f, 0.94f });
    text.color = Paper;
    ShrinkToFit(text, 36.0f, 22.0f);
    sheet.Owner().SetActive(false);
    return sheet.Owner();
}

engine::ui::Button& PromptButton(engine::SceneObject& prompt, std::string name, std::string key, float left, float right, engine::ui::Color fill,
    engine::ui::Color ink)
{
    auto& button = LabelledButton(prompt, std::move(name), std::move(key), { left, 0.08f }, { right, 0.34f }, fill, ink);
    if (auto* label = button.Owner().GetComponentInChildren<engine::ui::Text>()) {
        ShrinkToFit(*label, label->fontSize, 20.0f);
    }
    return button;
}

// The car view's 3D/AR switch, above the doors and drive buttons; on means AR.
engine::ui::Switch& ARSwitch(engine::SceneObject& view, AppUIManager& ui)
{
    auto& rect = Placed(view, "ARSwitch", { 1.0f, 0.0f }, { 1.0f, 0.0f }, { -30.0f, 240.0f }, { 260.0f, 90.0f });
    rect.Owner().AddComponent<engine::ui::Image>().color = Row;
    auto& caption = Label(rect.Owner(), "Caption", "[BUTTON_AR]", { 0.04f, 0.0f }, { 0.5f, 1.0f });
    caption.color = Paper;
    ShrinkToFit(caption, 30.0f, 16.0f);
    auto& track = Placed(rect.Owner(), "Switch", { 1.0f, 0.5f }, { 1.0f, 0.5f }, { -12.0f, 0.0f }, { 112.0f, 56.0f });
    track.Owner().AddComponent<engine::ui::Image>();
    auto& knobRect = Placed(track.Owner(), "Knob", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 44.0f, 44.0f });
    auto& knob = knobRect.Owner().AddComponent<engine::ui::Image>();
    knob.sprite = Disc();
    knob.color = Paper;
    knob.raycastTarget = false;
    auto& control = track.Owner().AddComponent<engine::ui::Switch>();
    control.knob = &knobRect;
    control.knobOffX = -28.0f;
    control.knobOnX = 28.0f;
    control.offColor = Shade;
    control.onColor = Accent;
    control.onValueChanged.Add(&control, [target = engine::Ref<AppUIManager>(&ui)](bool on) {
        if (auto* c = target.Get()) {
            c->ChangeMode(on ? AppUIManager::CarDisplayAR : AppUIManager::CarDisplay3D, false);
        }
    });
    // The wheel's AR entry and the way back from the problem report change the mode too.
    ui.onAppModeChanged.Add(&control, [target = engine::Ref<engine::ui::Switch>(&control)](AppUIManager::AppARMode mode) {
        if (auto* s = target.Get()) {
            s->SetIsOnWithoutNotify(mode == AppUIManager::CarDisplayAR);
        }
    });
    return control;
}

// The onboarding hints: a picture beside a line of text on a plate, in the
// middle of the screen, transparent until a hint fades in.
ARUXAnimationManager& HintArea(engine::SceneObject& canvas)
{
    auto& area = Panel(canvas, "ARHints", { 0.24f, 0.40f }, { 0.76f, 0.56f }, Shade);
    area.raycastTarget = false;
    auto& animations = area.Owner().AddComponent<ARUXAnimationManager>();
    animations.instructionPlate = &area;
    auto picture = [&area](const char* name, Vec2 size, bool round) {
        auto& rect = Placed(area.Owner(), name, { 0.0f, 0.5f }, { 0.5f, 0.5f }, { 90.0f, 0.0f }, size);
        auto& image = rect.Owner().AddComponent<engine::ui::Image>();
        if (round) {
            image.sprite = Disc();
        }
        image.raycastTarget = false;
        return engine::Ref<engine::SceneObject>(&rect.Owner());
    };
    // A phone held upright to sweep the room, a fingertip, and the two-finger gestures.
    animations.findAPlaneClip = picture("FindAPlane", { 60.0f, 104.0f }, false);
    animations.tapToPlaceClip = picture("TapToPlace", { 84.0f, 84.0f }, true);
    animations.rotationClip = picture("Rotation", { 84.0f, 84.0f }, true);
    animations.scaleClip = picture("Scale", { 96.0f, 60.0f }, false);
    animations.findImageClip = picture("FindImage", { 100.0f, 76.0f }, false);
    animations.findObjectClip = picture("FindObject", { 84.0f, 84.0f }, false);
    auto& text = Caption(area.Owner(), "Text", 32.0f, Paper, engine::ui::TextAnchor::MiddleCenter, { 0.17f, 0.05f }, { 0.97f, 0.95f });
    ShrinkToFit(text, 32.0f, 20.0f);
    animations.instructionText = &text;
    return animations;
}

}

void BuildTutorials(engine::SceneObject& canvas, AppUIManager& ui)
{
    auto* window = ui.carDisplay.Get();
    auto* gestures = ui.interactionController.Get();
    auto* planes = gestures ? gestures->arPlaneManager.Get() : nullptr;

    // The hints first, under the popups and the prompts.
    auto& animations = HintArea(canvas);
    if (auto* origin = ui.xrOrigin.Get()) {
        // Enabled with the AR rig, so each entry into AR starts the hints over.
        auto& hints = origin->CreateChild("ARHintSteps");
        auto& steps = hints.AddComponent<ARUIManager>();
        steps.origin = origin;
        steps.animationManager = &animations;
        steps.occlusionManager = ui.occlusionManager;
        // The tap that places the car ends the tap-to-place hint; it places no copy of its own.
        auto& tap = origin->AddComponent<PlaceObjectsOnPlane>();
        tap.maxNumberOfObjectsToPlace = 0;
        tap.canReposition = false;
        steps.thirdInstructionUI = ARUIManager::InstructionUI::None;
        steps.thirdGoal = ARUIManager::InstructionGoals::None;
    }

    auto& tutorials = Stretched(canvas, "Tutorials", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    // Under the car view: a popup waits for the user to move the car, and the
    // car view's bars, drop-downs and panels open over it rather than under it.
    if (window && window->Owner().Parent() == &canvas) {
        tutorials.SetSiblingIndex(window->Owner().SiblingIndex());
    }
    auto& manager = tutorials.AddComponent<TutoManager>();
    manager.loadingARUI = ui.loadingARUI;
    manager.carControlTutoPopups = { &HintPopup<ViewMoveValidator>(tutorials, "CarControlTuto", "[TUTO_CAR_CONTROL]", 15.0f) };
    manager.arTutoPopups = {
        &HintPopup<ARPlanesDetectedValidator>(tutorials, "ARFindFloorTuto", "[TUTO_AR_FIND_FLOOR]", 0.0f),
        &HintPopup<ARCarPlacedValidator>(tutorials, "ARPlaceCarTuto", "[TUTO_AR_PLACE_CAR]", 0.0f),
        &HintPopup<ViewMoveValidator>(tutorials, "ARMoveCarTuto", "[TUTO_AR_MOVE_CAR]", 12.0f),
    };
    ui.tutoManager = &manager;
    ui.driverViewExitHint = &HintPopup<DriverViewExitHintValidator>(tutorials, "DriverViewExitHint", "[TUTO_DRIVERVIEW_EXIT]", 8.0f);

    auto& prompts = Stretched(canvas, "ARPrompts", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    auto& explore = prompts.AddComponent<ExploreARUI>();
    explore.tutoManager = &manager;
    explore.appUIManager = &ui;
    explore.chooseCarUI = ui.chooseCarUI;
    explore.chooseVersionUI = ui.chooseVersionUI;
    explore.arPlaneManager = planes;

    auto& proposal = Prompt(prompts, "ProposeToExploreAR", "[EXPLORE_AR_PROPOSAL]");
    auto& tryAR = PromptButton(proposal, "TryAR", "[BUTTON_TRY_AR]", 0.04f, 0.34f, Accent, Ink);
    auto& later = PromptButton(proposal, "Later", "[BUTTON_LATER]", 0.37f, 0.63f, Row, Paper);
    auto& never = PromptButton(proposal, "DontAskAgain", "[BUTTON_DONT_ASK_AGAIN]", 0.66f, 0.96f, Row, Paper);
    Bind(later, explore, &ExploreARUI::HideARAvailable);
    Bind(never, explore, &ExploreARUI::DontDisplayAnymore);
    explore.proposeToExploreARUI = &proposal;

    auto& problem = Prompt(prompts, "ARProblem", "[AR_PROBLEM]");
    auto& back = PromptButton(problem, "BackTo3D", "[BUTTON_BACK_TO_3D]", 0.3f, 0.7f, Accent, Ink);
    Bind(back, explore, &ExploreARUI::BackTo3d);
    explore.rollbackToExploreARUI = &problem;

    if (!window) {
        return;
    }
    auto& view = window->Owner();
    auto& arSwitch = ARSwitch(view, ui);
    explore.modeSwitch = &arSwitch;
    explore.arSwitchButton = arSwitch.Owner().Parent();
    // The proposal's own way into AR goes through the switch, so the switch shows AR.
    tryAR.onClick.Add(&tryAR, [sw = engine::Ref<engine::ui::Switch>(&arSwitch)] {
        if (auto* s = sw.Get()) {
            s->SetIsOn(true);
        }
    });
    // The rule lives on the view, not on the button it hides.
    auto& rule = view.AddComponent<ActivateARButton>();
    rule.mainUI = explore.arSwitchButton;
    rule.radialMenu = ui.mainMenu;
    for (auto* frame : view.GetComponentsInChildren<FrameUI>(true)) {
        rule.frames.push_back(frame);
    }
}

}
