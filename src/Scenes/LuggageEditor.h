#pragma once

namespace engine {
class SceneObject;
}
class TrunkObjectEditPanelUI;
class TrunkSelectObjectsUI;

namespace Scenes {

// The user object editor over the luggage choice `screen` (both under
// `content`): the list of own luggage behind the choice's modify button,
// the edit panel behind its new-luggage button and the list's rows, and
// the panel's type picker. Each closes back onto the choice, rebuilt.
TrunkObjectEditPanelUI& BuildLuggageEditor(engine::SceneObject& content, TrunkSelectObjectsUI& screen);

}
