#pragma once

class AppUIManager;
class ShareUI;

namespace engine {
class ARPlaneManager;
class SceneObject;
}

namespace Scenes {

// The share panel at the right of the car view, hidden until shown: the
// snapshot, poster and PDF buttons over a close button. It also builds,
// off screen, the poster rig: the camera that renders the car alone, the
// poster page (a canvas in the world, away from the studio) and the camera
// that renders that page into its own target.
// `studioFloor` goes on a layer of its own, which the car camera leaves
// out with the AR planes' layer; either may be missing.
ShareUI& BuildSharePanel(engine::SceneObject& view, engine::SceneObject* studioFloor, const engine::ARPlaneManager* planes);
// The same with the controller's studio floor and AR planes.
ShareUI& BuildSharePanel(engine::SceneObject& view, AppUIManager& ui);

}
