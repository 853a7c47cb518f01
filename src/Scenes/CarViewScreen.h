#pragma once

class AppUIManager;
class ARDisplayWindow;
class ChooseCarUI;

namespace engine {
class SceneObject;
}

namespace Scenes {

// The car view over the whole canvas, hidden until a car shows: the bar with
// back and doors, the wheel of the main menu, the button bar's drawers, the
// version bar at the top and, in the top corner, the drop-down menu with its
// discover-more prompt. Sets the controller's references to them.
ARDisplayWindow& BuildCarView(engine::SceneObject& canvas, AppUIManager& ui, ChooseCarUI& catalogue);

}
