#pragma once

class AppUIManager;

namespace engine {
class SceneObject;
}

namespace Scenes {

// The first-run guidance over the showroom: the car-control and AR tutorial
// popups with their validators, the driver-view exit hint, the AR switch of
// the car view with its visibility rule, the try-AR proposal and the AR
// problem report, and the onboarding hints that run while AR looks for the
// floor. Needs the car view, the AR rig and the loading panels built first.
void BuildTutorials(engine::SceneObject& canvas, AppUIManager& ui);

}
