#pragma once

#include "Tracking/HalvexPortal/Scripts/Config/ChannelParams.h"
#include "Tracking/HalvexPortal/Scripts/Data/Wall.h"

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace Orvalis {

// The part of a wall one channel covers, in metres in the portal's frame:
// where the scene may put what must stay on screen. Walls are upright
// rectangles facing the z axis, so only the x extent of AB and the y extent
// of AC count.
struct ScreenSafeArea {
    engine::Vec3 A { 0.0f };
    engine::Vec3 B { 0.0f };
    engine::Vec3 C { 0.0f };
    engine::Vec3 localCenter { 0.0f };
    // Never filled: world positions are computed on request.
    engine::Vec3 worldCenter { 0.0f };
    float width { 0.0f };
    float height { 0.0f };
    engine::Ref<engine::SceneObject> portalRef;

    ScreenSafeArea() = default;
    ScreenSafeArea(const ChannelParams& channel, const Data::Wall& wall, engine::SceneObject* portal);

    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    engine::Vec3 GetLocalCenter() const { return localCenter; }
    // Through the portal's transform as it is now; the local point when the
    // portal is gone.
    engine::Vec3 GetWorldCenter() const { return ToWorld(localCenter); }
    engine::Vec3 GetWorldA() const { return ToWorld(A); }
    engine::Vec3 GetWorldB() const { return ToWorld(B); }
    engine::Vec3 GetWorldC() const { return ToWorld(C); }

private:
    engine::Vec3 ToWorld(engine::Vec3 p) const;
};

}
