#pragma once

class AppUIManager;

namespace engine {
class Scene;
class SceneObject;
}

namespace Scenes {

// The driving demo's parts of the showroom: the driving camera with its
// follow rig (hidden until a drive starts) and, on the canvas, the driving
// controls: steering left and right at the bottom left, accelerate, brake
// and handbrake at the bottom right, and a stop button that goes back to
// the mode the drive started from. Sets the controller's references.
void BuildDriving(engine::Scene& scene, engine::SceneObject& canvas, AppUIManager& ui);

// The car view's drive entry, shown only for a drivable car.
void BuildDriveEntry(engine::SceneObject& view, AppUIManager& ui);

}
