#pragma once

namespace engine {
class SceneObject;
}
class AppUIManager;
class ScanTrunkObject;

namespace Scenes {

// The AR measuring of a luggage object, over the AR camera's picture: the
// intro popup, the help text and progress, the add, reset and close
// buttons, the three sizes with the validating popup at the end, and in the
// room the aim marker and the invisible scan planes. Hidden until the
// user-object editor's measure button activates it.
ScanTrunkObject& BuildScanObjectPanel(engine::SceneObject& canvas, AppUIManager& ui);

}
