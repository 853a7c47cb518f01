#include "Interaction/ClickableAction.h"

#include "Vehicles/AnimatorStates.h"
#include "Vehicles/CarAnimated.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <cmath>

void ClickableAction::Awake()
{
    startTime = GetWorld().GetTime().time();
}

void ClickableAction::Start()
{
    if (!car) {
        car = Owner().GetComponentInParent<CarAnimated>();
    }
}

void ClickableAction::Update()
{
    // The ring breathes between 8 and 16 on the app's clock.
    auto* ring = circleOutline.Get();
    if (ring && ring->ActiveInHierarchy()) {
        float t = GetWorld().GetTime().time();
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
    lastActionTime = now;
    onClickEvent();

    auto* c = car.Get();
    auto* animator = c ? c->bodyAnimator.Get() : nullptr;
    if (InOneOfStates(animator, animationLayerToCheck, firstClickStatesToCheck)) {
        engine::Log::Info("[ClickableAction] Activat trigger  : " + firstClickTrigger);
        c->LaunchAnimation(firstClickTrigger);
        return;
    }
    if (!secondClickTrigger.empty() && InOneOfStates(animator, animationLayerToCheck, secondClickStatesToCheck)) {
        engine::Log::Info("[ClickableAction] Activate trigger  : " + secondClickTrigger);
        c->LaunchAnimation(secondClickTrigger);
    }
}
