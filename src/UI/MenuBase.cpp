/*
 * Supplies defaults for menus to override: both display calls switch the object at once, and
 * IsDisplayed reads that same flag back, ignoring inactive parents.
 */
#include "UI/MenuBase.h"

#include "engine/core/SceneObject.h"

void MenuBase::ReorganizeItems() { }

void MenuBase::Display(bool display)
{
    Owner().SetActive(display);
}

void MenuBase::DisplayInstantaneous(bool display)
{
    Owner().SetActive(display);
}

void MenuBase::Open() { }

void MenuBase::Close() { }

bool MenuBase::IsDisplayed() const
{
    return Owner().ActiveSelf();
}

bool MenuBase::IsOpen() const
{
    return true;
}

void MenuBase::SelectItem(int /*itemId*/, bool /*instant*/, bool /*activateClick*/) { }
