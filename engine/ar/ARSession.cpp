/*
 * Forwards session control and queries to the world's ARDevice, which holds the state, so enabling
 * or disabling this component starts or stops the device's session.
 */
#include "engine/ar/ARSession.h"

#include "engine/ar/ARDevice.h"
#include "engine/core/World.h"

namespace engine {

void ARSession::Reset() { ARDevice::Of(GetWorld()).ResetSession(); }

ARSessionState ARSession::State(World& world) { return ARDevice::Of(world).State(); }

void ARSession::CheckAvailability(World& world) { ARDevice::Of(world).CheckAvailability(); }

void ARSession::OnEnable() { ARDevice::Of(GetWorld()).SetSessionRunning(true); }

void ARSession::OnDisable()
{
    // With no device service there is no session to stop.
    if (auto* device = GetWorld().GetService<ARDevice>()) {
        device->SetSessionRunning(false);
    }
}

}
