#pragma once

class AxsUI;

namespace engine {
class SceneObject;
}

namespace Scenes {

// The accessories panel at the right of the car view: the interior and
// exterior tabs over a carousel of accessory elements, hidden until shown.
AxsUI& BuildAccessoriesPanel(engine::SceneObject& view);

}
