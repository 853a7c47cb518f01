#pragma once

#include "AppManagement/Singleton.h"
#include "BootOrganizer/TrunkUserObject.h"

#include <vector>

// The trunk organiser's built-in luggage objects, listed after the user's
// own ones wherever luggage is chosen. The scene sets the list.
class TrunkData : public Singleton<TrunkData> {
public:
    std::vector<TrunkUserObject> defaultTrunkUserObjects;
};
