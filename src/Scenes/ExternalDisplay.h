#pragma once

namespace engine {
class Camera;
class Scene;
class SceneObject;
class World;
}

class ExtendedDisplayManager;

namespace Scenes {

// The external display's rigs, as the showroom's manager instantiates them.
// The portal rig: its root follows the view camera and carries the portal's
// set-up, whose renderer makes the eye cameras from the rig's template
// camera; the player update moves the rig's head with the tracked viewer.
engine::SceneObject& BuildPortalRig(engine::World& world);
// The tracking rig: the camera pose tracker. Its detector replays the
// recording the player was started with (--pose-replay FILE); without one
// the tracker runs but sees nobody.
engine::SceneObject& BuildTrackingRig(engine::World& world);

// The manager with its two rig templates, the monitor camera of the set-up
// without tracking (on display 1) and its settings panel on `canvas`,
// following `viewCamera`.
ExtendedDisplayManager& BuildExternalDisplay(engine::Scene& scene, engine::Camera& viewCamera, engine::SceneObject& canvas);

}
