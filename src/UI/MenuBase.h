#pragma once

#include "engine/core/Component.h"

// Base of the car view's main menu. The showroom controller holds its menu as
// a MenuBase and uses only these operations; the base shows and hides the
// menu's own object and otherwise does nothing.
class MenuBase : public engine::Component {
public:
    virtual void ReorganizeItems();
    virtual void Display(bool display);
    virtual void DisplayInstantaneous(bool display);
    virtual void Open();
    virtual void Close();
    // Whether the menu's own object is itself active.
    virtual bool IsDisplayed() const;
    // The base has no closed state: always true, even for a hidden menu.
    virtual bool IsOpen() const;
    virtual void SelectItem(int itemId, bool instant, bool activateClick);
};
