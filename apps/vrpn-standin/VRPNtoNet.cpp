// A stand-in for the native VRPN client library "VRPNtoNet": the same entry
// points, answering from reports a test or a script put in through the
// VRPNStandIn* calls instead of from a VRPN server. It records the calls it
// gets, so a test can see what the portal asked.
#include "Tracking/HalvexPortal/Scripts/vrpn/VRPNTools.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

using Orvalis::VRPNTools;

// The mutex guards all the other fields. Trackers are keyed by device name and sensor, buttons by
// name and button number, analogs by name alone, and each key holds just its latest report.
struct StandIn {
    std::mutex mutex;
    std::string location;
    bool open { false };
    int loops { 0 };
    std::map<std::pair<std::string, int>, VRPNTools::TrackerReport> trackers;
    std::map<std::string, VRPNTools::AnalogReport> analogs;
    std::map<std::pair<std::string, int>, int> buttons;
    std::map<std::string, int> started;
    VRPNTools::TimeVal lastTime;
};

// Built on first use, which the language makes thread-safe, so the mutex exists before any entry
// point locks it. That mutex is not recursive: an entry point must not call another while holding
// it.
StandIn& State()
{
    static StandIn s;
    return s;
}

}

extern "C" {

__attribute__((visibility("default"))) void VRPNInit(const char* location)
{
    // Opening again keeps the reports and counts already stored; a null location is stored as
    // empty text.
    std::lock_guard lock(State().mutex);
    State().location = location ? location : "";
    State().open = true;
}

__attribute__((visibility("default"))) void VRPNStop()
{
    // Only the flag changes, so stored reports can still be read after a stop.
    std::lock_guard lock(State().mutex);
    State().open = false;
}

__attribute__((visibility("default"))) void VRPNLoop()
{
    // Polls are counted whether or not the connection is open.
    std::lock_guard lock(State().mutex);
    ++State().loops;
}

__attribute__((visibility("default"))) void VRPNTrackerStart(const char* name, int32_t, int32_t)
{
    // Trackers, analogs and buttons share this count, so one name started as both tracker and
    // button reaches 2.
    std::lock_guard lock(State().mutex);
    ++State().started[name];
}

__attribute__((visibility("default"))) void VRPNTrackerPosReport(const char* name, VRPNTools::TrackerReport* report,
    VRPNTools::TimeVal* time, int32_t sensor)
{
    // The time is an input here: it is read from the caller and kept, so it must be set before the
    // call. Reading a report does not use it up.
    std::lock_guard lock(State().mutex);
    State().lastTime = *time;
    auto it = State().trackers.find({ name, sensor });
    // An unknown sensor reports the all-zero position the portal skips.
    *report = it != State().trackers.end() ? it->second : VRPNTools::TrackerReport {};
}

__attribute__((visibility("default"))) void VRPNAnalogStart(const char* name)
{
    std::lock_guard lock(State().mutex);
    ++State().started[name];
}

__attribute__((visibility("default"))) int32_t VRPNAnalogNumReports(const char* name)
{
    // At most 1, since a newly set report replaces the one before.
    std::lock_guard lock(State().mutex);
    return State().analogs.count(name) ? 1 : 0;
}

__attribute__((visibility("default"))) void VRPNAnalogReports(const char* name, VRPNTools::AnalogReport** reports, int32_t* count,
    VRPNTools::TimeVal* time, int32_t)
{
    // The count goes in as the room in the array and comes out as the number written: 5 in gives 1
    // out for a known device, 0 for an unknown one. The time is noted in either case.
    std::lock_guard lock(State().mutex);
    State().lastTime = *time;
    auto it = State().analogs.find(name);
    if (it == State().analogs.end() || *count < 1) {
        *count = 0;
        return;
    }
    *reports[0] = it->second;
    *count = 1;
}

__attribute__((visibility("default"))) void VRPNButtonStart(const char* name)
{
    std::lock_guard lock(State().mutex);
    ++State().started[name];
}

__attribute__((visibility("default"))) int32_t VRPNButtonNumReports(const char* name)
{
    std::lock_guard lock(State().mutex);
    // Counts the device's buttons that have a state waiting: with buttons 0 and 3 set, the answer
    // is 2.
    int n = 0;
    for (const auto& [key, state] : State().buttons) {
        n += key.first == name ? 1 : 0;
    }
    return n;
}

__attribute__((visibility("default"))) void VRPNButtonReports(const char* name, VRPNTools::ButtonReport** reports, int32_t* count,
    VRPNTools::TimeVal* time, int32_t button, int32_t clear)
{
    std::lock_guard lock(State().mutex);
    State().lastTime = *time;
    auto it = State().buttons.find({ name, button });
    if (it == State().buttons.end() || *count < 1) {
        *count = 0;
        return;
    }
    // The report carries the time of this call, not the time the state was set.
    reports[0]->msg_time = *time;
    reports[0]->button = button;
    reports[0]->state = it->second;
    *count = 1;
    // With clear set, a state is reported once; without it, each later call gets it again. The
    // erase comes last because it invalidates the iterator read above.
    if (clear) {
        State().buttons.erase(it);
    }
}

// Scripting: the next reports the stand-in gives.
__attribute__((visibility("default"))) void VRPNStandInSetTracker(const char* name, int32_t sensor, const double* pos, const double* quat)
{
    std::lock_guard lock(State().mutex);
    VRPNTools::TrackerReport r;
    r.sensor = sensor;
    // The sizes come from the report's own arrays, so the caller must pass at least that many
    // values in each.
    std::memcpy(r.pos, pos, sizeof r.pos);
    std::memcpy(r.quat, quat, sizeof r.quat);
    State().trackers[{ name, sensor }] = r;
}

__attribute__((visibility("default"))) void VRPNStandInSetAnalog(const char* name, int32_t numChannel, const double* channels)
{
    std::lock_guard lock(State().mutex);
    VRPNTools::AnalogReport r;
    r.numChannel = numChannel;
    // Stops at the smaller of the given count and the channel limit; a count of zero or less
    // copies nothing.
    for (int i = 0; i < numChannel && i < VRPNTools::MaxAnalogChannels; ++i) {
        r.channels[i] = channels[i];
    }
    State().analogs[name] = r;
}

__attribute__((visibility("default"))) void VRPNStandInSetButton(const char* name, int32_t button, int32_t state)
{
    std::lock_guard lock(State().mutex);
    // Replaces a state not yet read: a press followed by a release with no poll between them is
    // seen only as the release.
    State().buttons[{ name, button }] = state;
}

// What the portal asked: whether the connection is open, the polls so far,
// and the time of the last report call.
__attribute__((visibility("default"))) int32_t VRPNStandInState(int32_t* loops, uint32_t* sec, uint32_t* hundredths)
{
    // One lock covers all the values, so they belong to the same moment. All three pointers are
    // written without a check and must be valid.
    std::lock_guard lock(State().mutex);
    *loops = State().loops;
    *sec = State().lastTime.tv_sec;
    *hundredths = State().lastTime.tv_usec;
    return State().open ? 1 : 0;
}

__attribute__((visibility("default"))) void VRPNStandInReset()
{
    // The location and the last report time keep their values through a reset.
    std::lock_guard lock(State().mutex);
    State().trackers.clear();
    State().analogs.clear();
    State().buttons.clear();
    State().started.clear();
    State().loops = 0;
    State().open = false;
}

}
