#pragma once

#include <string>

// How the player takes part in the multi-device sync: its product name
// decides its role ("VordiMR" is the headset, which hosts), and the
// backoffice base the headset registry is asked at.
struct SyncSettings {
    std::string productName;
    // Ends in "/bo/"; empty asks no backoffice.
    std::string backofficeUrl;
};
