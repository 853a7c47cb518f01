#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

namespace engine {
class SceneObject;
}

namespace Orvalis {

class HalvexPortalPlugin;
class HalvexPortalUpdatePlayerFromTracking;

// A view from behind the player in place of the head-coupled window: the
// cyclop is frozen at this manager's pose (shifted sideways with the
// player's head), the eye cameras use a plain perspective of FOV, and chosen
// renderers and objects are switched for the view. Turning it off puts
// everything back as it was at start, and the cyclop follows the head again.
class HalvexPortalThirdPersonViewManager : public engine::Component {
public:
    void UpdateStateToThirdPerson(bool value);
    // The state is applied again on the next frame.
    void RefreshViewMode() { prevIsEnabled = !isEnabled; }

    bool isEnabled { false };
    float FOV { 60.0f }; // degrees
    float IOD { -0.065f }; // metres
    std::vector<engine::Ref<engine::MeshRenderer>> meshToEnable;
    std::vector<engine::Ref<engine::MeshRenderer>> meshToDisable;
    std::vector<engine::Ref<engine::SceneObject>> objectToEnable;
    std::vector<engine::Ref<engine::SceneObject>> objectToDisable;
    std::vector<bool> initialMeshToEnableState;
    std::vector<bool> initialMeshToDisableState;
    std::vector<bool> initialObjectToEnableState;
    std::vector<bool> initialObjectToDisableState;
    engine::Ref<engine::SceneObject> PortalCyclop;
    engine::Ref<engine::SceneObject> PortalHead;
    engine::Ref<engine::SceneObject> PortalLeftEye;
    engine::Ref<engine::SceneObject> PortalRightEye;
    engine::Vec3 initialLeftEyePosition { 0.0f };
    engine::Vec3 initialRightEyePosition { 0.0f };
    engine::Ref<engine::Camera> leftEyeCamera;
    engine::Ref<engine::Camera> rightEyeCamera;
    engine::Ref<HalvexPortalPlugin> plugin;
    float stereoscopicScale { 1.0f };
    bool prevIsEnabled { false };
    engine::Ref<HalvexPortalUpdatePlayerFromTracking> halvexUpdater;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    HalvexPortalPlugin* FindPlugin();
    // Puts the warning object under `parent` at its origin, when both exist.
    void MoveWarningUnder(engine::SceneObject* parent);
};

}
