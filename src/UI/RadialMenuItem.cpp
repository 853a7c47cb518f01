/*
 * Resets the separator picture's local rotation to identity on each update.
 */
#include "UI/RadialMenuItem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

void RadialMenuSeparator::Update()
{
    if (auto* picture = visual.Get()) {
        picture->GetTransform().SetLocalRotation(engine::Math::Identity());
    }
}
