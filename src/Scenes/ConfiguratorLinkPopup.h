#pragma once

class ConfiguratorLinkUI;

namespace engine {
class SceneObject;
}

namespace Scenes {

// The configuration link popup in the middle of the car view: its title and
// explanation, the link, code and PDF requests, the progress and status of
// the one asked, the error and retry, the code and the online price, the
// button that opens the result, and the field that takes a code back.
// Hidden until a request opens it.
ConfiguratorLinkUI& BuildConfiguratorLinkPopup(engine::SceneObject& view);

}
