#pragma once

#include "UI/SlidingMenu.h"

// The car view's button bar: a drawer whose buttons open its five sub-drawers
// (paints, interior and exterior accessories, selling points, sharing). The
// bar slides out of the way before the sub-drawer opens.
class MainMenu : public SlidingMenu {
public:
    void OpenColorsMenu();
    void OpenAxsInteriorMenu();
    void OpenAxsExteriorMenu();
    void OpenUSPMenu();
    void OpenShareMenu();

    engine::Ref<SlidingMenu> colorsMenu;
    engine::Ref<SlidingMenu> axsInteriorMenu;
    engine::Ref<SlidingMenu> axsExteriorMenu;
    engine::Ref<SlidingMenu> uspMenu;
    engine::Ref<SlidingMenu> shareMenu;

protected:
    // The bar waits for the layout around it to settle before it measures itself.
    float RectSizeChangeDelay() const override { return 1.0f; }

private:
    void OpenSubMenu(const engine::Ref<SlidingMenu>& menu);
    engine::Routine SubMenuRoutine(engine::Ref<SlidingMenu> menu);
};
