#pragma once

#include "BootOrganizer/TrunkUserObject.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace engine {
class SceneObject;
}

// The panel naming one luggage object the user tapped in the boot, with its
// size in whole centimetres.
class InfoTrunkAccessoryUI : public engine::Component {
public:
    engine::Ref<engine::ui::Text> nameUI;
    engine::Ref<engine::ui::Text> dimXUI;
    engine::Ref<engine::ui::Text> dimYUI;
    engine::Ref<engine::ui::Text> dimZUI;

    void Show();
    void Hide();
    // A packed object was stretched to its record's size, so the record is
    // its size; a demo accessory keeps the template's size times its own
    // scale. A built-in record shows its translated name.
    void UpdateInfo(const engine::SceneObject& object, const TrunkUserObject& record);
};
