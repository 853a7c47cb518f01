#pragma once

#include <cstdint>
#include <string>

// How the player takes part in the multi-device sync: its product name
// decides its role ("VordiMR" is the headset, which hosts), and the
// backoffice base the headset registry is asked at, and the relay server
// through which a headset the local network does not list is joined.
struct SyncSettings {
    std::string productName;
    // Ends in "/bo/"; empty asks no backoffice.
    std::string backofficeUrl;
    // Empty: no relay server, so every relay step fails and only the LAN joins.
    std::string relayAddress;
    uint16_t relayPort { 0 };
};
