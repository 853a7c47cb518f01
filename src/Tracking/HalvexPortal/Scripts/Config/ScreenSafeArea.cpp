/*
 * Cuts a channel's fractions out of a wall once, at construction, and converts points to world
 * space at each request.
 */
#include "Tracking/HalvexPortal/Scripts/Config/ScreenSafeArea.h"

#include "engine/core/SceneObject.h"

namespace Orvalis {

ScreenSafeArea::ScreenSafeArea(const ChannelParams& channel, const Data::Wall& wall, engine::SceneObject* portal)
    : portalRef(portal)
{
    const float x = channel.viewportX;
    const float w = channel.viewportW;
    const float y = channel.viewportY;
    const float h = channel.viewportH;
    const float dx = wall.Bx - wall.Ax;
    const float dy = wall.Cy - wall.Ay;
    // With Ax = -0.605, Bx = 0.605, x = 0.5 and w = 0.5, dx is 1.21, so A.x is 0, B.x is 0.605 and
    // width is 0.605.
    A = { wall.Ax + x * dx, wall.Ay + y * dy, wall.Az };
    B = { wall.Ax + (x + w) * dx, wall.By + y * dy, wall.Bz };
    C = { wall.Cx + x * dx, wall.Ay + (y + h) * dy, wall.Cz };
    width = B.x - A.x;
    height = C.y - A.y;
    localCenter = { A.x + width / 2.0f, A.y + height / 2.0f, (wall.Az + wall.Bz + wall.Cz) / 3.0f };
}

engine::Vec3 ScreenSafeArea::ToWorld(engine::Vec3 p) const
{
    auto* portal = portalRef.Get();
    return portal ? portal->GetTransform().TransformPoint(p) : p;
}

}
