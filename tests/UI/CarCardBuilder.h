/*
 * Builds a complete car card for tests and turns what it shows into short strings that are easy to
 * compare. BuildCarCard creates the objects, assigns them to the fields of a CarIconUI and
 * connects its button. Captions, StateName and DisplayAnimation then report the visible captions,
 * the state and the display animation. Their strings depend on the objects and state names set up
 * by the builder, so both sides have to change together. The functions are inline so that more
 * than one test source can include them.
 */
#pragma once

#include "UI/CarIconUI.h"
#include "UI/DownloaderInfo.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace uitest {

// A card as a scene would build it: a 300 x 400 tappable rect with a
// background, a body, name and punch-line labels, the seven captions (each an
// object holding its label), a "new" tag, a progress bar whose mask shows the
// car, and a display animator whose state names the last trigger
// ("Running" after "Start", "Stopped" after "Stop").
inline engine::SceneObject& BuildCarCard(engine::SceneObject& parent)
{
    using namespace engine::ui;
    // The count is taken before the new child exists, so the first card under an empty parent is
    // "Card0" and the next one "Card1".
    auto& rect = RectTransform::Create(parent, "Card" + std::to_string(parent.ChildCount()));
    rect.SetSizeDelta({ 300.0f, 400.0f });
    auto& object = rect.Owner();
    auto& bg = object.AddComponent<Image>();
    // Matches neither the normal nor the concept colour set further down, so a test can tell
    // whether the card has painted its background.
    bg.color = { 0.2f, 0.4f, 0.6f, 1.0f };
    auto& button = object.AddComponent<Button>();

    // Labels take no raycasts, and neither do the plain images of the card, so a tap on them
    // reaches the background that carries the button.
    auto label = [](engine::SceneObject& holder, const std::string& name) -> Text& {
        auto& t = RectTransform::Create(holder, name).Owner().AddComponent<Text>();
        t.raycastTarget = false;
        return t;
    };
    auto& panel = RectTransform::Create(object, "Panel").Owner();
    auto& carImage = RectTransform::Create(panel, "CarImage").Owner().AddComponent<Image>();
    carImage.raycastTarget = false;
    auto& name = label(panel, "Name");
    auto& definition = label(panel, "Definition");
    auto& area = RectTransform::Create(panel, "Area").Owner().AddComponent<Image>();
    area.raycastTarget = false;

    // Added before the captions, because the helper below writes straight into the fields of this
    // component.
    auto& card = object.AddComponent<CarIconUI>();
    // Each caption is an object with its label as a child. The outer object goes into the holder
    // field, which is the one Captions looks at, and the label into the text field.
    auto caption = [&](const std::string& captionName, engine::Ref<engine::SceneObject>& holder, engine::Ref<Text>& text) {
        auto& o = RectTransform::Create(area.Owner(), captionName).Owner();
        holder = &o;
        text = &label(o, "Label");
    };
    caption("Download", card.downloadUI, card.downloadText);
    caption("Downloading", card.downloadingUI, card.downloadingText);
    caption("Update", card.updateUI, card.updateText);
    caption("Waiting", card.waitingConfigurationUI, card.waitingConfigurationText);
    caption("Loading", card.displayUI, card.displayText);
    caption("Open", card.openUI, card.openText);
    caption("Downloaded", card.downloadedUI, card.downloadedText);
    card.labelText = &label(panel, "NewTag");

    auto& barObject = RectTransform::Create(panel, "Progress").Owner();
    auto& bar = barObject.AddComponent<DownloaderInfo>();
    bar.slider = &RectTransform::Create(barObject, "Slider").Owner().AddComponent<Slider>();
    bar.textUI = &label(barObject, "Text");
    auto& mask = RectTransform::Create(barObject, "Mask").Owner().AddComponent<Image>();
    mask.raycastTarget = false;
    bar.mask = &mask;

    // Both triggers lead from any state to their own one, so the current state tells which trigger
    // came last: "Start" and then "Stop" ends in "Stopped". No transition leads back to "Idle", so
    // a card that has left it does not return.
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddParameter("Start", engine::AnimatorController::ParameterType::Trigger);
    controller->AddParameter("Stop", engine::AnimatorController::ParameterType::Trigger);
    auto& layer = controller->AddLayer("Base");
    layer.AddState("Idle");
    layer.AddState("Running");
    layer.AddState("Stopped");
    layer.AddTransition("Any", "Running", "Start");
    layer.AddTransition("Any", "Stopped", "Stop");
    auto& animator = object.AddComponent<engine::Animator>();
    animator.SetController(controller);

    card.bgImgUI = &bg;
    // The normal and concept colours are clearly different in each pair, so a test can read from a
    // colour which of the two looks was applied.
    card.bgImgNormalColor = { 1.0f, 1.0f, 1.0f, 0.5f };
    card.bgImgConceptColor = { 0.0f, 0.0f, 0.0f, 0.5f };
    card.carImgUI = &carImage;
    card.panel = &panel;
    card.carNameUI = &name;
    card.carDefintionUI = &definition;
    card.bgTxtNormalColor = { 0.0f, 0.0f, 0.0f, 1.0f };
    card.bgTxtConceptColor = { 1.0f, 1.0f, 1.0f, 1.0f };
    card.mainButton = &button;
    card.animator = &animator;
    card.downloadAreaImgUI = &area;
    card.downloadAreaColorNormal = { 0.9f, 0.9f, 0.9f, 1.0f };
    card.downloadAreaColorConcept = { 0.1f, 0.1f, 0.1f, 1.0f };
    card.downloadInfo = &bar;
    // Captures the address of the component by value, so the listener does not depend on the
    // locals of this function, which are gone when a click arrives.
    button.onClick.Add(&card, [c = &card] { c->Click(); });
    return object;
}

// The captions a card shows, in a fixed order, with "progress" for a shown bar.
inline std::string Captions(const CarIconUI& card)
{
    std::string out;
    auto add = [&](const engine::Ref<engine::SceneObject>& o, const char* name) {
        // A caption whose reference is not set is skipped just like a hidden one, so a card that
        // is only partly wired can still be described.
        if (o && o->ActiveSelf()) {
            // The space goes in front of each name but the first. A shown download caption with a
            // shown bar gives "download progress", and a card that shows nothing gives an empty
            // string.
            out += out.empty() ? name : std::string(" ") + name;
        }
    };
    add(card.downloadUI, "download");
    add(card.downloadingUI, "downloading");
    add(card.updateUI, "update");
    add(card.waitingConfigurationUI, "waiting");
    add(card.displayUI, "loading");
    add(card.openUI, "open");
    add(card.downloadedUI, "downloaded");
    // The bar is held as a component and not as an object, so the reference has to be checked
    // before its owner is asked for.
    if (card.downloadInfo && card.downloadInfo->Owner().ActiveSelf()) {
        add(engine::Ref<engine::SceneObject>(&card.downloadInfo->Owner()), "progress");
    }
    return out;
}

inline const char* StateName(CarIconUI::State state)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a state is added. A value outside the enumeration falls through to "?".
    switch (state) {
    case CarIconUI::DISPLAY:
        return "DISPLAY";
    case CarIconUI::DOWNLOAD:
        return "DOWNLOAD";
    case CarIconUI::UPDATE:
        return "UPDATE";
    }
    return "?";
}

// The animator state the last display trigger led to.
inline std::string DisplayAnimation(const CarIconUI& card)
{
    // A card without an animator and one whose state is not among the three names both give "?".
    // The names must match the states added to the controller in BuildCarCard.
    auto* animator = card.animator.Get();
    if (!animator) {
        return "?";
    }
    for (const char* name : { "Idle", "Running", "Stopped" }) {
        if (animator->GetCurrentAnimatorStateInfo(0).IsName(name)) {
            return name;
        }
    }
    return "?";
}

}
