/*
 * Polls the arrow keys each frame and moves or turns its own object by speed times frame time, so
 * the pace does not depend on the frame rate.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/HalvexPortalMovePortal.h"

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Orvalis {

void HalvexPortalMovePortal::Update()
{
    const float dt = GetWorld().GetTime().deltaTime();
    if (!player) {
        // Searched for only while player is unset. Without a PlayerHead the component's own object
        // becomes the pivot, so left and right turn it in place.
        engine::SceneObject* head = GetWorld().FindObject("PlayerHead");
        player = head ? *head : Owner();
    }
    const engine::Input& input = GetWorld().GetInput();
    engine::Transform& t = GetTransform();
    // At 3 units per second a frame of 0.02 s moves 0.06 units.
    const float step = translationSpeed * dt;
    // Several arrows held at once all apply, in this order.
    if (input.GetKey(engine::Key::LeftControl)) {
        if (input.GetKey(engine::Key::Left)) {
            t.Translate({ -step, 0.0f, 0.0f });
        }
        if (input.GetKey(engine::Key::Right)) {
            t.Translate({ step, 0.0f, 0.0f });
        }
        if (input.GetKey(engine::Key::Up)) {
            t.Translate({ 0.0f, step, 0.0f });
        }
        if (input.GetKey(engine::Key::Down)) {
            t.Translate({ 0.0f, -step, 0.0f });
        }
        // Leaving here keeps the same arrows from also turning or advancing the portal.
        return;
    }
    const engine::Transform& pivot = player->GetTransform();
    if (input.GetKey(engine::Key::Left)) {
        t.RotateAround(pivot.Position(), pivot.Up(), -rotationSpeed * dt);
    }
    if (input.GetKey(engine::Key::Right)) {
        t.RotateAround(pivot.Position(), pivot.Up(), rotationSpeed * dt);
    }
    if (input.GetKey(engine::Key::Up)) {
        t.Translate({ 0.0f, 0.0f, step });
    }
    if (input.GetKey(engine::Key::Down)) {
        t.Translate({ 0.0f, 0.0f, -step });
    }
}

}
