#pragma once

#include "Tracking/HalvexPortal/Scripts/vrpn/VRPNTools.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Orvalis {

// Drives the portal from a VRPN server in place of the body skeletons: it
// polls the native client library "VRPNtoNet" at a fixed rate on the main
// thread, places each configured tracker's object at the tracker's pose in
// the frame of a referential object, and keeps the latest values of the
// analog devices and buttons. The portal set-up enables it when a tracker
// of the installation is a VRPN one. Every failure is a log line; the
// component keeps polling.
class HalvexPortalVRPNComponent : public engine::Component {
public:
    // The tracking systems' axis conventions.
    enum class TrackerTypes { DTRACK_STD = 0, DTRACK_YUPZREAR = 1, OPTITRACK_STD = 2 };

    struct TrackerInfo {
        bool ActiveTracker { true };
        std::string TrackerName;
        TrackerTypes TrackerType { TrackerTypes::DTRACK_STD };
        int SensorId { 0 };
        engine::Vec3 Position { 0.0f };
        engine::Vec3 Rotation { 0.0f }; // Euler degrees, each in [0, 360)
        engine::Quat quaternion { 1.0f, 0.0f, 0.0f, 0.0f };
        bool initialized { false };
        engine::Ref<engine::SceneObject> trackedObject;
    };
    struct AnalogInfo {
        bool Active { true };
        std::string Name;
        int NumChannel { 0 };
        std::vector<double> values;
        bool initialized { false };
    };
    struct ButtonInfo {
        bool Active { true };
        std::string Name;
        int buttonId { 0 };
        bool state { false }; // true while pressed
        bool initialized { false };
    };

    static inline const std::array<std::string, 2> trackerTypesString { "DTrack", "DTrack-type2" };

    std::string ServerAddress;
    int Frequency { 60 }; // Hz; 0 or less becomes 60 when the connection starts
    engine::Ref<engine::SceneObject> referentialObject;
    std::vector<TrackerInfo> trackers;
    std::vector<AnalogInfo> analogs;
    std::vector<ButtonInfo> buttons;

    // One polling pass: trackers, analogs, then buttons.
    void UpdateData();
    bool StartTracker(TrackerInfo& tracker);
    bool StartAnalog(AnalogInfo& analog);
    bool StartButton(ButtonInfo& button);
    // Turns a tracking system's axes into the engine's.
    static void TrackerToEngine(TrackerTypes type, engine::Vec3& position, engine::Quat& rotation);
    static engine::Quat QuaternionFromMatrix(const engine::Mat4& m);
    void UpdateObjectPosition(engine::SceneObject* object, engine::Vec3 position, engine::Quat rotation);
    void CheckReferential();
    void StopConnection();
    // The time handed to the library: whole seconds since start, and the
    // second's fraction in hundredths.
    VRPNTools::TimeVal ReportTime() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ReadTracker(TrackerInfo& tracker, VRPNTools::TimeVal time);

    std::unique_ptr<VRPNTools::TrackerReport> TrackerReportPtr;
    std::array<std::unique_ptr<VRPNTools::AnalogReport>, 1> AnalogReportPtr;
    std::array<std::unique_ptr<VRPNTools::ButtonReport>, 1> ButtonReportPtr;
};

}
