#pragma once

#include "engine/core/Log.h"

namespace engine {

// The device's vibration motor: one short default buzz per call.
class Vibration {
public:
    virtual ~Vibration() = default;
    virtual void Vibrate() = 0;
};

// A desktop has no motor: the buzz becomes a log line, so a run shows when it happened.
class DesktopVibration : public Vibration {
public:
    void Vibrate() override { Log::Info("[Vibration] buzz"); }
};

// Counts the buzzes for tests.
class ScriptedVibration : public Vibration {
public:
    void Vibrate() override { ++count; }
    int count { 0 };
};

}
