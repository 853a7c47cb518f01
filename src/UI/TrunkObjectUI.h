#pragma once

#include "BootOrganizer/TrunkUserObject.h"
#include "engine/core/Component.h"

#include <algorithm>

// One quantity row of the luggage choice screen: a luggage object and how
// many of it go into the boot (0 to 10).
class TrunkObjectUI : public engine::Component {
public:
    TrunkUserObject userTrunkObj;
    int quantity { 0 };

    void SetData(const TrunkUserObject& object)
    {
        userTrunkObj = object;
        quantity = 0;
    }
    void SetQuantity(int q) { quantity = std::clamp(q, 0, 10); }
    int GetQty() const { return quantity; }
    const TrunkUserObject& GetUserObject() const { return userTrunkObj; }
};
