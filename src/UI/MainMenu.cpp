#include "UI/MainMenu.h"

void MainMenu::OpenColorsMenu() { OpenSubMenu(colorsMenu); }
void MainMenu::OpenAxsInteriorMenu() { OpenSubMenu(axsInteriorMenu); }
void MainMenu::OpenAxsExteriorMenu() { OpenSubMenu(axsExteriorMenu); }
void MainMenu::OpenUSPMenu() { OpenSubMenu(uspMenu); }
void MainMenu::OpenShareMenu() { OpenSubMenu(shareMenu); }

void MainMenu::OpenSubMenu(const engine::Ref<SlidingMenu>& menu)
{
    StartRoutine(SubMenuRoutine(menu));
}

// The bar's slide away is not waited for: the sub-drawer starts opening
// 0.1 s later, while the bar is still moving.
engine::Routine MainMenu::SubMenuRoutine(engine::Ref<SlidingMenu> menu)
{
    StartRoutine(CloseToSubMenuAnimationRoutine());
    co_await engine::Seconds { 0.1f };
    if (auto* sub = menu.Get()) {
        sub->SwitchMenu();
    }
}
