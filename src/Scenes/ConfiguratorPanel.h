#pragma once

class CarConfiguratorMenuUI;

namespace engine {
class SceneObject;
}

namespace Scenes {

// The configurator panel at the car view's left edge, hidden until opened:
// its five main buttons over the indicator text, then the carousel of
// elements, and a close button. The configurator manager finds and binds it.
CarConfiguratorMenuUI& BuildConfiguratorPanel(engine::SceneObject& view);

}
