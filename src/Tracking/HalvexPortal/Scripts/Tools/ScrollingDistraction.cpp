/*
 * Moves the object along z by speed times frame time, then wraps it at either end.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/ScrollingDistraction.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Orvalis {

void ScrollingDistraction::Update()
{
    engine::Transform& t = GetTransform();
    t.Translate({ 0.0f, 0.0f, -speedScrolling * GetWorld().GetTime().deltaTime() }, true);
    engine::Vec3 p = t.Position();
    if (p.z <= NearEnd) {
        // From -14.0, 0.4 past the end, it lands at 185.5.
        p.z += -NearEnd + Reentry;
    } else if (p.z >= FarEnd) {
        // From 383.4 it lands at 184.9.
        p.z = Reentry - (p.z - FarEnd);
    } else {
        return;
    }
    t.SetPosition(p);
}

}
