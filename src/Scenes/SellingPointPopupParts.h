#pragma once

#include "engine/core/Math.h"

class InfoPopupManager;

namespace engine {
class SceneObject;
}

namespace Scenes {

// The selling-point popup's video, over the share of `content` where the
// picture sits: a launch button in the picture's middle, and the panel that
// shows the clip with its pause, stop, play and replay buttons. The player
// rides on the popup's own object; the popup drives all of it.
void BuildSellingPointVideo(engine::SceneObject& content, InfoPopupManager& popup, engine::Vec2 anchorMin, engine::Vec2 anchorMax);

// The popup's row of page dots over the share of `sheet` given, one dot a
// selling point on offer, the page on show filled; a tap on a dot shows its
// page. The car's selling points make the dots each time they fill the popup.
void BuildSellingPointPages(engine::SceneObject& sheet, InfoPopupManager& popup, engine::Vec2 anchorMin, engine::Vec2 anchorMax);

// The clip's full-screen view over the whole of `view`, with its own pause,
// play, replay and minimise buttons; the maximise button on the popup's
// panel opens it. Build it after the popup's video.
void BuildSellingPointFullScreen(engine::SceneObject& view, InfoPopupManager& popup);

// The ring that pulses on the popup's top-left corner.
void BuildSellingPointRing(engine::SceneObject& sheet, InfoPopupManager& popup);

// The popup's open, close and hover sounds, short chimes made at start.
void BuildSellingPointSounds(engine::SceneObject& sheet, InfoPopupManager& popup);

}
