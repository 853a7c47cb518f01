#pragma once

class AppUIManager;
class NetworkSync;

namespace engine {
class Camera;
class Scene;
class SceneObject;
}

namespace Scenes {

// The multi-device sync of the showroom: the network manager and relay, LAN
// discovery, the sync facade with its headset list, connecting and error
// panels, and the wearer's head on the viewing camera. The headset icon opens
// the list.
NetworkSync& BuildSync(engine::Scene& scene, engine::SceneObject& canvas, AppUIManager& ui, engine::Camera& camera);

}
