/*
 * Polls tracker, analog and button devices through VRPNTools and turns usable tracker reports into
 * object poses. OnEnable allocates the report buffers, opens the connection and schedules
 * UpdateData, which pumps the library once and then reads device after device through the shared
 * buffers. A tracker pose goes through TrackerToEngine into engine axes, is composed with the
 * referential object's pose and ends in UpdateObjectPosition; analog and button values stay in
 * their own entries. Devices start on the first pass that finds them active, and StopConnection
 * cancels the polling before it releases the buffers.
 */
#include "Tracking/HalvexPortal/Scripts/vrpn/HalvexPortalVRPNComponent.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Orvalis {

namespace {

// The same name registers the repeating call in OnEnable and cancels it in StopConnection, so both
// must use this constant.
constexpr const char* PollName = "UpdateData";

void Error(const std::string& line) { engine::Log::Error("[VRPN] " + line); }

engine::Quat Rot(float degrees, engine::Vec3 axis) { return engine::Math::AngleAxis(degrees, axis); }

std::string Lower(std::string text)
{
    // The cast to unsigned char matters: std::tolower is undefined for a negative char value.
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}

void HalvexPortalVRPNComponent::OnEnable()
{
    // The buffers must exist before the first UpdateData below, which returns at once while one is
    // missing. Clearing the initialized flags makes active devices start again on the new
    // connection.
    TrackerReportPtr = std::make_unique<VRPNTools::TrackerReport>();
    for (auto& t : trackers) {
        t.initialized = false;
    }
    if (!trackers.empty()) {
        CheckReferential();
    }
    AnalogReportPtr[0] = std::make_unique<VRPNTools::AnalogReport>();
    for (auto& a : analogs) {
        a.initialized = false;
        // The clamp keeps a negative channel count from becoming a huge size_t. UpdateData never
        // resizes this vector, so its length here limits later reads.
        a.values.assign(static_cast<size_t>(std::max(a.NumChannel, 0)), 0.0);
    }
    ButtonReportPtr[0] = std::make_unique<VRPNTools::ButtonReport>();
    for (auto& b : buttons) {
        b.initialized = false;
    }
    VRPNTools::VRPNInit(ServerAddress);
    engine::Log::Info("[VRPN] Start VRPN connection at " + std::to_string(Frequency) + " Hz");
    // The interval below divides by Frequency, so this must come first; 60 Hz gives a period of
    // about 0.0167 s.
    if (Frequency <= 0) {
        Frequency = 60;
    }
    // Runs one pass now, so devices start without waiting for the first period to elapse.
    UpdateData();
    InvokeRepeating(PollName, 1.0f / static_cast<float>(Frequency), 1.0f / static_cast<float>(Frequency), [this] { UpdateData(); });
}

void HalvexPortalVRPNComponent::OnDisable() { StopConnection(); }

void HalvexPortalVRPNComponent::StopConnection()
{
    engine::Log::Info("[VRPN] Stop VRPN connection");
    CancelInvoke(PollName);
    VRPNTools::VRPNStop();
    // From here a direct call of UpdateData does nothing until OnEnable creates the buffers again.
    TrackerReportPtr.reset();
    AnalogReportPtr[0].reset();
    ButtonReportPtr[0].reset();
}

// Only reports missing objects, once per frame and tracker, including trackers that are not
// active; poses are written by the polling pass.
void HalvexPortalVRPNComponent::Update()
{
    for (const auto& t : trackers) {
        if (!t.trackedObject) {
            Error("Error: TrackedObject is note assigned for " + t.TrackerName + "!");
        }
    }
}

void HalvexPortalVRPNComponent::CheckReferential()
{
    if (!referentialObject) {
        Error("Error: No referential object specified if you want to use a tracker!");
    }
}

VRPNTools::TimeVal HalvexPortalVRPNComponent::ReportTime() const
{
    // Example: 12.75 s since start becomes { 12, 75 }.
    const double t = static_cast<double>(GetWorld().GetTime().realtimeSinceStartup());
    const double whole = std::floor(t);
    return { static_cast<uint32_t>(whole), static_cast<uint32_t>((t - whole) * 100.0) };
}

namespace {

// A device starts once it has a name; "kind" names it in the log lines.
template<typename Device>
bool StartDevice(Device& device, const std::string& name, const char* kind, void (*start)(const std::string&))
{
    if (name.empty()) {
        Error(std::string("Error : ") + kind + " name was not specified!");
        return false;
    }
    engine::Log::Info(std::string("[VRPN] Start ") + Lower(kind) + " : " + name);
    start(name);
    // The start function returns nothing, so the flag records that the start was requested, not
    // that the device answers.
    device.initialized = true;
    return true;
}

// Fixes the two extra arguments so the call fits the name-only function pointer StartDevice
// expects.
void StartTrackerDevice(const std::string& name) { VRPNTools::VRPNTrackerStart(name, 1, 1000); }

}

bool HalvexPortalVRPNComponent::StartTracker(TrackerInfo& tracker)
{
    return StartDevice(tracker, tracker.TrackerName, "Tracker", &StartTrackerDevice);
}

bool HalvexPortalVRPNComponent::StartAnalog(AnalogInfo& analog) { return StartDevice(analog, analog.Name, "Analog", &VRPNTools::VRPNAnalogStart); }

bool HalvexPortalVRPNComponent::StartButton(ButtonInfo& button) { return StartDevice(button, button.Name, "Button", &VRPNTools::VRPNButtonStart); }

void HalvexPortalVRPNComponent::UpdateData()
{
    if (!TrackerReportPtr || !AnalogReportPtr[0] || !ButtonReportPtr[0]) {
        return;
    }
    VRPNTools::VRPNLoop();
    VRPNTools::TimeVal time = ReportTime();
    // A device without a name fails to start, is logged and skipped, and is tried again on the
    // next pass; the others are still read.
    for (auto& t : trackers) {
        if (!t.ActiveTracker) {
            continue;
        }
        if (!t.initialized && !StartTracker(t)) {
            Error("Error: Tracker (" + t.TrackerName + ") can't be initialized!");
            continue;
        }
        ReadTracker(t, time);
    }
    for (auto& a : analogs) {
        if (!a.Active) {
            continue;
        }
        if (!a.initialized && !StartAnalog(a)) {
            Error("Error: Analog (" + a.Name + ") can't be initialized!");
            continue;
        }
        VRPNTools::AnalogReport* reports[1] { AnalogReportPtr[0].get() };
        int32_t count = 1;
        VRPNTools::VRPNAnalogReports(a.Name, reports, &count, &time, true);
        // The smallest of three limits guards both arrays: with NumChannel at 200 and 200 values,
        // only 128 are copied; if NumChannel grows from 4 to 8 after OnEnable, only 4 are. A
        // negative count copies nothing.
        const int n = std::min({ a.NumChannel, VRPNTools::MaxAnalogChannels, static_cast<int>(a.values.size()) });
        for (int i = 0; i < n; ++i) {
            a.values[static_cast<size_t>(i)] = reports[0]->channels[i];
        }
    }
    for (auto& b : buttons) {
        if (!b.Active) {
            continue;
        }
        if (!b.initialized && !StartButton(b)) {
            Error("Error: Button (" + b.Name + ") can't be initialized!");
            continue;
        }
        VRPNTools::ButtonReport* reports[1] { ButtonReportPtr[0].get() };
        // Passed in as 1, the length of the reports array; when it comes back as 0, the button
        // keeps its previous state.
        int32_t count = 1;
        VRPNTools::VRPNButtonReports(b.Name, reports, &count, &time, b.buttonId, true);
        if (count > 0) {
            b.state = reports[0]->state > 0;
        }
    }
}

// Reads one sensor into the shared report and moves the tracker's object. On an early return the
// stored pose and the object stay as they were. A position less than 0.00001 from the tracking
// origin counts as no report.
void HalvexPortalVRPNComponent::ReadTracker(TrackerInfo& t, VRPNTools::TimeVal time)
{
    VRPNTools::TrackerReport& report = *TrackerReportPtr;
    VRPNTools::VRPNTrackerPosReport(t.TrackerName, &report, &time, t.SensorId);
    engine::Vec3 position { static_cast<float>(report.pos[0]), static_cast<float>(report.pos[1]), static_cast<float>(report.pos[2]) };
    // glm's quaternion takes w first.
    engine::Quat rotation { static_cast<float>(report.quat[3]), static_cast<float>(report.quat[0]), static_cast<float>(report.quat[1]),
        static_cast<float>(report.quat[2]) };
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z)
        && std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z);
    // A report of nothing (all zero) or of garbage keeps the last pose.
    if (!finite || glm::dot(position, position) < 1e-10f) {
        return;
    }
    engine::SceneObject* referential = referentialObject.Get();
    if (!referential) {
        return;
    }
    TrackerToEngine(t.TrackerType, position, rotation);
    // The referential's scale is left out, so tracker distances are not stretched by it. With an
    // unrotated referential at (0, 1, 0), a converted position of (0.5, 0, 2) gives (0.5, 1, 2).
    const engine::Transform& r = referential->GetTransform();
    const engine::Mat4 m = engine::Math::TRS(r.Position(), r.Rotation(), engine::Vec3 { 1.0f })
        * engine::Math::TRS(position, rotation, engine::Vec3 { 1.0f });
    t.Position = engine::Vec3(m[3]);
    t.quaternion = QuaternionFromMatrix(m);
    t.Rotation = engine::Math::ToEuler(t.quaternion);
    UpdateObjectPosition(t.trackedObject.Get(), t.Position, t.quaternion);
}

void HalvexPortalVRPNComponent::TrackerToEngine(TrackerTypes type, engine::Vec3& p, engine::Quat& q)
{
    // The angles are taken before q is overwritten. Each case mirrors the space, so angles about
    // the axes that are not flipped change sign; the factors keep the order y, x, z.
    const engine::Vec3 e = engine::Math::ToEuler(q);
    using engine::Math::Forward;
    using engine::Math::Right;
    using engine::Math::Up;
    switch (type) {
    case TrackerTypes::DTRACK_STD:
        // Swaps y and z, so (1, 2, 3) becomes (1, 3, 2); the source's y angle therefore turns
        // about Forward and its z angle about Up.
        p = { p.x, p.z, p.y };
        q = Rot(-e.y, Forward) * Rot(-e.x, Right) * Rot(-e.z, Up);
        break;
    case TrackerTypes::DTRACK_YUPZREAR:
        // Flips z only: the z angle keeps its sign while x and y are negated.
        p = { p.x, p.y, -p.z };
        q = Rot(-e.y, Up) * Rot(-e.x, Right) * Rot(e.z, Forward);
        break;
    case TrackerTypes::OPTITRACK_STD:
        // Flips x only: the x angle keeps its sign while y and z are negated.
        p = { -p.x, p.y, p.z };
        q = Rot(-e.y, Up) * Rot(e.x, Right) * Rot(-e.z, Forward);
        break;
    }
}

// m_rc is row r, column c; glm stores columns, so m_rc = m[c][r].
engine::Quat HalvexPortalVRPNComponent::QuaternionFromMatrix(const engine::Mat4& m)
{
    const auto at = [&](int r, int c) { return m[c][r]; };
    // The diagonal gives the four magnitudes; max stops a rounding error from putting a negative
    // number under the root. For 90 degrees about z the diagonal is 0, 0, 1, so w and z are about
    // 0.707 and x and y are 0.
    const float w = std::sqrt(std::max(0.0f, 1.0f + at(0, 0) + at(1, 1) + at(2, 2))) / 2.0f;
    float x = std::sqrt(std::max(0.0f, 1.0f + at(0, 0) - at(1, 1) - at(2, 2))) / 2.0f;
    float y = std::sqrt(std::max(0.0f, 1.0f - at(0, 0) + at(1, 1) - at(2, 2))) / 2.0f;
    float z = std::sqrt(std::max(0.0f, 1.0f - at(0, 0) - at(1, 1) + at(2, 2))) / 2.0f;
    // The roots lose the signs, so they come from the differences of opposite off-diagonal
    // elements. w stays non-negative, which loses nothing because q and -q are the same rotation.
    x = at(2, 1) - at(1, 2) < 0.0f ? -x : x;
    y = at(0, 2) - at(2, 0) < 0.0f ? -y : y;
    z = at(1, 0) - at(0, 1) < 0.0f ? -z : z;
    return { w, x, y, z };
}

void HalvexPortalVRPNComponent::UpdateObjectPosition(engine::SceneObject* object, engine::Vec3 position, engine::Quat rotation)
{
    if (!object) {
        Error("Try to update the position of a null object!");
        return;
    }
    object->GetTransform().SetPositionAndRotation(position, rotation);
}

}
