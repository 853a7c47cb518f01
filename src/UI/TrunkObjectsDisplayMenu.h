#pragma once

#include "BootOrganizer/TrunkUserObject.h"
#include "UI/SlidingMenu.h"

#include <functional>
#include <string>
#include <vector>

class TrunkObjectDisplayUI;

// The drawer listing what the boot holds after a demo or a packing: one
// entry per luggage name (ignoring case) with its count, then the luggage
// that did not fit, in error colours and not tappable. Tapping an entry
// outlines that luggage in the boot.
class TrunkObjectsDisplayMenu : public SlidingMenu {
public:
    // Makes one entry under the parent; the object carries a
    // TrunkObjectDisplayUI and a MenuButton.
    using EntryTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    // The showroom's main drawer, put back in place after this one closes.
    engine::Ref<SlidingMenu> mainMenu;
    EntryTemplate trunkObjectDisplayTemplate;
    engine::Ref<engine::SceneObject> trunkObjectDisplayParent;
    std::vector<engine::Ref<TrunkObjectDisplayUI>> trunkButtons;

    // Null entries (a demo accessory without a built-in equivalent) are
    // left out.
    void UpdateButtons(const std::vector<const TrunkUserObject*>& userObjects, const std::vector<const TrunkUserObject*>& notAdded);
    void AddIcon(const TrunkUserObject& object, bool isError);
    void ButtonClick(const std::string& name);

    engine::Routine CloseAnimationRoutine() override;

protected:
    float RectSizeChangeDelay() const override { return 0.5f; }
};
