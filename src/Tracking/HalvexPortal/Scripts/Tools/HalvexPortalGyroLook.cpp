/*
 * Sets the local rotation from the gyroscope each frame while the headset flag is on; a frame with
 * the flag off re-arms init, so the next switch-on takes a fresh reference attitude.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/HalvexPortalGyroLook.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Gyroscope.h"

namespace Orvalis {

engine::Gyroscope* HalvexPortalGyroLook::gyro() const { return GetWorld().GetService<engine::Gyroscope>(); }

void HalvexPortalGyroLook::init()
{
    if (initialized) {
        return;
    }
    engine::Gyroscope* g = gyro();
    gyroIsAvailable = g && g->IsSupported();
    if (!gyroIsAvailable) {
        engine::Log::Info("[HalvexPortalGyroLook] Gyro not supported");
        // An unsupported device counts as initialized too, so the check and its log entry don't
        // repeat every frame.
        initialized = true;
        return;
    }
    g->SetEnabled(true);
    initRot = glm::inverse(g->Attitude());
    engine::Log::Info("[HalvexPortalGyroLook] Gyro supported");
    initialized = true;
}

void HalvexPortalGyroLook::updateScreenOrientation() { rotFix = HalfTurnForward; }

void HalvexPortalGyroLook::Update()
{
    if (!isHeadset) {
        initialized = false;
        return;
    }
    init();
    const engine::ScreenOrientation orientation = engine::ScreenSize::Of(GetWorld()).Orientation();
    if (currentOrientation != orientation) {
        currentOrientation = orientation;
        updateScreenOrientation();
    }
    engine::Gyroscope* g = gyro();
    if (gyroIsAvailable && g) {
        // At the reference attitude the two middle factors cancel and the half turns multiply to
        // (-1, 0, 0, 0), which is no turn.
        GetTransform().SetLocalRotation(HalfTurnForward * initRot * g->Attitude() * rotFix);
    }
}

}
