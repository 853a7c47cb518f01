/*
 * Builds tappable car hotspots from model records and runs their taps. Registration pairs each
 * record name with one function that creates the component and one that later resolves its
 * references. At run time a tap passes three gates (startup delay, overrides, debounce), raises
 * the event, then compares the body animator's state with two lists to choose the trigger to
 * launch and the clip to schedule. The frame update only animates the ring.
 */
#include "Interaction/ClickableAction.h"

#include "Vehicles/AnimatorStates.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/ComponentRefs.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/media/AudioSource.h"

#include <cmath>

namespace {

engine::Component* ActionFromData(engine::SceneObject& object, const engine::ComponentData& fields)
{
    // Only the triggers, state lists and layer are read from the record; the clips, their delays
    // and the car keep their defaults here.
    auto& action = object.AddComponent<ClickableAction>();
    action.firstClickTrigger = fields.GetString("firstClickTrigger");
    action.firstClickStatesToCheck = Strings(fields, "firstClickStatesToCheck");
    action.secondClickTrigger = fields.GetString("secondClickTrigger");
    action.secondClickStatesToCheck = Strings(fields, "secondClickStatesToCheck");
    action.animationLayerToCheck = fields.GetInt("animationLayerToCheck");
    return &action;
}

// The ring may sit on a node read after the hotspot's.
void ActionLink(engine::Component& component, const engine::ComponentData& fields)
{
    if (fields.HasRef("circleOutline")) {
        static_cast<ClickableAction&>(component).circleOutline = fields.ResolveRef("circleOutline");
    }
}

engine::Component* ReferenceFromData(engine::SceneObject& object, const engine::ComponentData&)
{
    return &object.AddComponent<InfoPopupReference>();
}

// The item may sit on a node read after this one, so it is found once every
// record of the model exists.
void ReferenceLink(engine::Component& component, const engine::ComponentData& fields)
{
    auto& reference = static_cast<InfoPopupReference&>(component);
    auto* node = fields.HasRef("referenceItem") ? fields.ResolveRef("referenceItem") : nullptr;
    auto* item = node ? node->GetComponent<ClickableItem>() : nullptr;
    // Reached when the record has no reference, when it resolves to nothing, or when the node
    // holds no ClickableItem. The reference then stays empty and a tap on it clicks nothing.
    if (!item) {
        engine::Log::Warning("[InfoPopupReference] No clickable item for " + component.Owner().Name());
        return;
    }
    reference.referenceItem = item;
}

}

void ClickableAction::Register(engine::World& world)
{
    auto& registry = engine::ComponentRegistry::Of(world);
    registry.Add("ClickableAction", &ActionFromData, &ActionLink);
    registry.Add("InfoPopupReference", &ReferenceFromData, &ReferenceLink);
}

void ClickableAction::Awake()
{
    startTime = GetWorld().GetTime().time();
}

void ClickableAction::Start()
{
    // A car or audio source assigned earlier is kept; the search only fills empty ones.
    if (!car) {
        car = Owner().GetComponentInParent<CarAnimated>();
    }
    if (!audioSrc) {
        audioSrc = GetComponent<engine::AudioSource>();
    }
}

void ClickableAction::PlayClipLater(const std::shared_ptr<const engine::AudioClip>& clip, float delay)
{
    if (!audioSrc || !clip) {
        return;
    }
    // The lambda holds its own share of the clip, so the clip outlives a change of the field
    // during the delay. The source is looked up again when the delay ends because it may be gone
    // by then.
    Invoke("PlayClip", delay, [this, clip] {
        if (auto* source = audioSrc.Get()) {
            source->SetClip(clip);
            source->Play();
        }
    });
}

void ClickableAction::Update()
{
    // The ring breathes between 8 and 16 on the app's clock.
    auto* ring = circleOutline.Get();
    if (ring && ring->ActiveInHierarchy()) {
        float t = GetWorld().GetTime().time();
        // At 4 radians a second one full pulse takes 2π / 4, about 1.57 s.
        ring->GetTransform().SetLocalScale(engine::Vec3 { 12.0f + 4.0f * std::sin(4.0f * t) });
    }
}

void ClickableAction::Desactivate()
{
    Owner().SetActive(false);
}

void ClickableAction::OnClick()
{
    float now = GetWorld().GetTime().time();
    if (now - startTime < StartupDelay) {
        return;
    }
    if (overriders > 0) {
        engine::Log::Info("[ClickableAction] Something override " + Owner().Name());
        return;
    }
    engine::Log::Info("[ClickableAction] OnClick Action" + Owner().Name());
    if (now - lastActionTime < ClickDebounce) {
        return;
    }
    // Stamped only after the gates, so a refused tap does not extend the wait. A tap that matches
    // no state still counts: after one at 10.0 s the next is accepted from 11.0 s.
    lastActionTime = now;
    onClickEvent();

    auto* c = car.Get();
    auto* animator = c ? c->bodyAnimator.Get() : nullptr;
    // The first list is tested before the second, so a state present in both fires the first
    // trigger.
    if (InOneOfStates(animator, animationLayerToCheck, firstClickStatesToCheck)) {
        engine::Log::Info("[ClickableAction] Activat trigger  : " + firstClickTrigger);
        c->LaunchAnimation(firstClickTrigger);
        PlayClipLater(firstClip, firstClipDelay);
        return;
    }
    if (!secondClickTrigger.empty() && InOneOfStates(animator, animationLayerToCheck, secondClickStatesToCheck)) {
        engine::Log::Info("[ClickableAction] Activate trigger  : " + secondClickTrigger);
        c->LaunchAnimation(secondClickTrigger);
        PlayClipLater(secondClip, secondClipDelay);
    }
}
