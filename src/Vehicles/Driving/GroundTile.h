#pragma once

namespace engine {
class SceneObject;
}

// The ordinary ground tile of the driving terrain: a flat square of `width`
// metres, centred on its object, whose top is the object's y, with a box
// collider under it for the wheels. Its sand texture wraps at the tile's
// edges, so neighbouring tiles meet without a seam.
engine::SceneObject& MakeGroundTile(engine::SceneObject& parent, float width);
