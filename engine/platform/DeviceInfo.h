#pragma once

#include <string>

namespace engine {

// The device's identity as the platform reports it.
class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    virtual std::string DeviceUniqueIdentifier() const = 0;
    virtual std::string DeviceName() const = 0;
};

// The machine id (/etc/machine-id, then /var/lib/dbus/machine-id) and the host name.
class DesktopDeviceInfo : public DeviceInfo {
public:
    std::string DeviceUniqueIdentifier() const override;
    std::string DeviceName() const override;
};

class ScriptedDeviceInfo : public DeviceInfo {
public:
    std::string DeviceUniqueIdentifier() const override { return uniqueIdentifier; }
    std::string DeviceName() const override { return name; }
    std::string uniqueIdentifier { "test-device-id" };
    std::string name { "test-device" };
};

}
