#pragma once

#include "engine/core/Math.h"

namespace engine {

// The device's gyroscope. A platform without one reports it unsupported;
// readings start when it is switched on. The attitude is the device's turn
// in the world's left-handed frame, gravity the pull on the device in its
// own frame, in units of g.
class Gyroscope {
public:
    virtual ~Gyroscope() = default;
    virtual bool IsSupported() const = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual bool IsEnabled() const = 0;
    virtual Quat Attitude() const = 0;
    virtual Vec3 Gravity() const = 0;
};

// Desktops have no gyroscope: it never switches on and reads at rest.
class DesktopGyroscope : public Gyroscope {
public:
    bool IsSupported() const override { return false; }
    void SetEnabled(bool) override { }
    bool IsEnabled() const override { return false; }
    Quat Attitude() const override { return Math::Identity(); }
    Vec3 Gravity() const override { return Vec3 { 0.0f }; }
};

// For tests and scripted runs: the attitude and gravity are whatever the
// script last set. A switched-off gyroscope reads at rest, as a device's does.
class ScriptedGyroscope : public Gyroscope {
public:
    bool IsSupported() const override { return supported; }
    void SetEnabled(bool on) override { enabled = on && supported; }
    bool IsEnabled() const override { return enabled; }
    Quat Attitude() const override { return enabled ? attitude : Math::Identity(); }
    Vec3 Gravity() const override { return enabled ? gravity : Vec3 { 0.0f }; }

    bool supported { true };
    bool enabled { false };
    Quat attitude { 1.0f, 0.0f, 0.0f, 0.0f };
    Vec3 gravity { 0.0f, -1.0f, 0.0f };
};

}
