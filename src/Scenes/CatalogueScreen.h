#pragma once

class ChooseCarUI;
class ChooseVersionUI;

namespace engine {
class SceneObject;
}

namespace Scenes {

// The car catalogue over the whole canvas: a snapping list of car cards and
// the app-update banner. `waitingCatalog` is the panel shown while the list
// is built (may be null).
ChooseCarUI& BuildCatalogue(engine::SceneObject& canvas, engine::SceneObject* waitingCatalog);

// The version chooser over the whole canvas: the car's name, the version's
// name, the chosen version's card (which downloads it), previous, next and validate.
ChooseVersionUI& BuildVersionChooser(engine::SceneObject& canvas, ChooseCarUI& catalogue);

}
