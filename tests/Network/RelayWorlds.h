/*
 * Builds small worlds for network tests, moves them forward together and records what their relays
 * receive. A Device wires transport, manager and relay to one another before its first frame.
 * StepUntil and StepAll then give the devices one frame each in list order, so what one sends can
 * be picked up by another later in the same round or in the next. A Tally hangs on one relay's
 * receive delegates, and Message builds raw bytes that can stand in for a sender. Devices and
 * tallies must stay where they were built while frames run, as callbacks and components are
 * reached through plain pointers.
 */
#pragma once

// Worlds that talk over one in-memory hub, each with a NetworkRelay and its
// managers, stepped in turn; and a tally of every receive delegate.

#include "Network/NetworkRelay.h"

#include "engine/net/NetHub.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkTransport.h"
#include "engine/testing/TestDriver.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace relaytest {

// One device: a world, its primary manager and transport (on the hub, or ENet without one), and its relay.
struct Device {
    explicit Device(const std::shared_ptr<engine::NetHub>& hub)
    {
        // Switched on before any component exists, so lines written during set-up are kept too.
        // Logged depends on this capture.
        driver.world.GetLog().SetCapture(true);
        driver.world.GetLog().SetEchoToStderr(false);
        auto& net = driver.world.CreateObject("NetworkManager");
        transport = &net.AddComponent<engine::NetworkTransport>();
        if (hub) {
            transport->UseHub(hub);
        }
        manager = &net.AddComponent<engine::NetworkManager>();
        // The manager and the relay are handed their partners directly, before a frame has run.
        manager->settings.transport = transport;
        relay = &driver.world.CreateObject("NetworkRelay").AddComponent<NetworkRelay>();
        relay->_nm = manager;
        relay->_transport = transport;
    }

    bool Logged(const std::string& fragment) { return driver.world.GetLog().Contains(fragment); }

    engine::TestDriver driver;
    // These three are borrowed from objects in the driver's world, so they are never deleted here
    // and are useless once the driver is gone.
    engine::NetworkTransport* transport { nullptr };
    engine::NetworkManager* manager { nullptr };
    NetworkRelay* relay { nullptr };
    // The constructor subscribes nothing to this list or to the counter below; a test that wants
    // them filled adds its own callback.
    std::vector<std::string> errors;
    int relayCodes { 0 };
};

// Steps each device a frame at a time until `done` holds; false after `frames`.
inline bool StepUntil(const std::vector<Device*>& devices, const std::function<bool()>& done, int frames = 200)
{
    // The condition is checked after a full round. With frames at 0 it is not checked at all and
    // the answer is false.
    for (int i = 0; i < frames; ++i) {
        for (Device* d : devices) {
            d->driver.Step();
        }
        if (done()) {
            return true;
        }
    }
    return false;
}

inline void StepAll(const std::vector<Device*>& devices, int frames = 3)
{
    // A condition that never holds makes StepUntil run exactly the given number of rounds.
    StepUntil(devices, [] { return false; }, frames);
}

// Which message types reached a relay's delegates, in order.
struct Tally {
    // The callbacks hold this object's address, so a Tally must not be copied or moved and has to
    // outlive the relay's deliveries.
    explicit Tally(NetworkRelay& r)
    {
        using T = NetworkSyncData::MessageType;
        // Makes a callback that accepts whatever arguments a delegate passes and drops them, which
        // lets one helper serve payloads of different types. The type is captured by value because
        // the parameter is gone when the callback runs.
        auto note = [this](T type) { return [this, type](auto&&...) { types.push_back(static_cast<int>(type)); }; };
        r.receiveHeadsetData.Add(note(T::HEADSETPOS));
        r.receiveCarAXSData.Add(note(T::AXS));
        r.receiveCarUSPData.Add(note(T::USP));
        r.receiveCarData.Add(note(T::CAR));
        r.receiveCarPosData.Add(note(T::CARPOS));
        r.receiveRootData.Add(note(T::ROOTPOS));
        r.receiveCarConfiguration.Add(note(T::CARCONFIG));
        r.receiveCarAnimationData.Add(note(T::CARANIMATION));
        r.receiveResetPosition.Add(note(T::RESETPOS));
        r.receiveCarTrunkDemo.Add([this](NetworkSyncData::CarTrunkDemoData d) {
            types.push_back(static_cast<int>(T::TRUNKDEMO));
            demoIds.push_back(d.demoId);
        });
        r.receiveDriverView.Add(note(T::DRIVERVIEW));
        r.receiveNormalView.Add(note(T::NORMALVIEW));
        r.receiveActivateUSP.Add(note(T::ACTIVATEUSP));
        r.receiveMenuData.Add(note(T::MENU));
        r.receiveDeviceData.Add(note(T::DEVICE));
        r.receiveConfigUIState.Add(note(T::CUSTOMIZEUI));
        r.receiveAxsUIData.Add(note(T::AXSUI));
        r.receiveVersionMenuData.Add([this](NetworkSyncData::VersionMenuData d) {
            types.push_back(static_cast<int>(T::VERSIONMENU));
            versionMenuOpen = d.open;
        });
        r.receiveObjectData.Add(note(T::OBJECT));
        r.receiveLanguage.Add([this](int32_t id) {
            types.push_back(static_cast<int>(T::LANGUAGE));
            bare.push_back(id);
        });
        r.receivePathAction.Add([this](int32_t action) {
            types.push_back(static_cast<int>(T::PATH));
            bare.push_back(action);
        });
        r.receiveAnimationTrigger.Add(note(T::ANIMATION));
        r.receiveVideoData.Add(note(T::VIDEO));
        r.receivePasstroughData.Add([this](std::vector<uint8_t> bytes) {
            types.push_back(static_cast<int>(T::PASSTROUGH));
            passtrough = std::move(bytes);
        });
    }
    std::vector<int> types;
    std::vector<int32_t> demoIds;
    // Language ids and path actions share this list in arrival order; the entries in types tell
    // which is which.
    std::vector<int32_t> bare;
    // Holds the latest payload, as each new one replaces it.
    std::vector<uint8_t> passtrough;
    bool versionMenuOpen { false };
};

// A message of `type` with a record of `recordBytes` zero bytes (or the given ones).
inline std::vector<uint8_t> Message(int32_t type, std::vector<uint8_t> record = {})
{
    std::vector<uint8_t> bytes(4 + record.size());
    for (int i = 0; i < 4; ++i) {
        // Writes the type lowest byte first, so 258 becomes 2, 1, 0, 0. The cast to unsigned keeps
        // the shift well defined for a negative type.
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(type) >> (8 * i));
    }
    // The record follows the four type bytes; an empty one leaves a message of just those four.
    std::copy(record.begin(), record.end(), bytes.begin() + 4);
    return bytes;
}

}
