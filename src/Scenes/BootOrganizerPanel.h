#pragma once

namespace engine {
class SceneObject;
}
class BootOrganizerUIManager;
class InfoTrunkAccessoryUI;

namespace Scenes {

// The boot organiser's side panel over the car view: the demo menu with its
// title, one button per demo and the personal-mode button, and a close
// button; and the car view's trunk button that opens it.
BootOrganizerUIManager& BuildBootOrganizerPanel(engine::SceneObject& view);
// The info panel of a luggage object tapped in the boot, hidden; a tap on
// it closes it.
InfoTrunkAccessoryUI& BuildTrunkAccessoryInfo(engine::SceneObject& view);

}
