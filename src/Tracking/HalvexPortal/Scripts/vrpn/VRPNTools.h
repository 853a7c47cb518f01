#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine::platform {
class SharedLibrary;
}

namespace Orvalis {

// The records exchanged with the native VRPN client library "VRPNtoNet" and
// its entry points. The library is opened by full path from the app's own
// folder at the first call and each entry point is bound at its first use;
// a missing library or entry point is logged once and every call then does
// nothing, so the component stays idle.
struct VRPNTools {
    struct TimeVal {
        uint32_t tv_sec { 0 };
        uint32_t tv_usec { 0 };
    };
    struct TrackerReport {
        TimeVal msg_time;
        int32_t sensor { 0 };
        double pos[3] { 0, 0, 0 };
        double quat[4] { 0, 0, 0, 1 };
    };
    static constexpr int MaxAnalogChannels = 128;
    struct AnalogReport {
        TimeVal msg_time;
        int32_t numChannel { 0 };
        double channels[MaxAnalogChannels] {};
    };
    struct ButtonReport {
        TimeVal msg_time;
        int32_t button { 0 };
        int32_t state { 0 };
    };

    static constexpr const char* LibraryName = "VRPNtoNet";

    static void VRPNInit(const std::string& location);
    static void VRPNStop();
    static void VRPNLoop();
    static void VRPNTrackerStart(const std::string& name, int32_t mode, int32_t max);
    static void VRPNTrackerPosReport(const std::string& name, TrackerReport* report, TimeVal* time, int32_t sensor);
    static void VRPNAnalogStart(const std::string& name);
    static void VRPNAnalogReports(const std::string& name, AnalogReport** reports, int32_t* count, TimeVal* time, bool clear);
    static void VRPNButtonStart(const std::string& name);
    static void VRPNButtonReports(const std::string& name, ButtonReport** reports, int32_t* count, TimeVal* time, int32_t button, bool clear);

    // Whether the library opened (opening it when not yet tried).
    static bool IsAvailable();
    // The opened library, for the scripted stand-in's own entry points.
    static engine::platform::SharedLibrary* Library();
    // Forgets the library so the next call opens it again (tests).
    static void Reset();
};

static_assert(sizeof(VRPNTools::TimeVal) == 8);
static_assert(sizeof(VRPNTools::TrackerReport) == 72 && offsetof(VRPNTools::TrackerReport, sensor) == 8
    && offsetof(VRPNTools::TrackerReport, pos) == 16 && offsetof(VRPNTools::TrackerReport, quat) == 40);
static_assert(sizeof(VRPNTools::AnalogReport) == 1040 && offsetof(VRPNTools::AnalogReport, numChannel) == 8
    && offsetof(VRPNTools::AnalogReport, channels) == 16);
static_assert(sizeof(VRPNTools::ButtonReport) == 16 && offsetof(VRPNTools::ButtonReport, button) == 8
    && offsetof(VRPNTools::ButtonReport, state) == 12);

}
