#pragma once

#include "Tracking/HalvexPortal/Scripts/Config/ChannelParams.h"
#include "Tracking/HalvexPortal/Scripts/Config/ScreenSafeArea.h"
#include "Tracking/HalvexPortal/Scripts/Data/AppConfiguration.h"
#include "Tracking/HalvexPortal/Scripts/Data/PortalConfiguration.h"

#include "AppManagement/Utils/Application.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Orvalis {

// The component at the root of the portal rig and the single source of the
// portal's configuration. When it starts it reads "Orvalis.config" and
// "App.config" from the data folder (on a phone, a tablet or in the editor
// it builds an in-code default where they are missing), keeps the walls of
// its own installation system and the channels drawn on them, lets the
// scene adjust the configuration, adds the tracking hub, the options
// component and the renderer to its object, chooses body or VRPN tracking,
// and computes one safe area per channel. Then it raises
// HalvexPortalVariables::isInitDone, which the external display mode waits
// for. The renderer reads the configuration through the getters, which fall
// back to fixed values when a file is missing.
class HalvexPortalConfig : public engine::Component {
public:
    // Delegates. Listeners run inside Start and must not destroy the portal.
    // After the portal objects are created, before the safe areas.
    engine::Event<> customizeScreenConfiguration;
    // After the safe areas are computed.
    engine::Event<> screenSafeAreasUpdated;
    // After both files are read: the scene may change portalConf and appConf.
    engine::Event<HalvexPortalConfig*> applySceneSpecificParameters;

    // Scene data.
    std::string HALVEX_SDK_VERSION { "2.0.0.0" };
    engine::Ref<engine::SceneObject> head;
    engine::Ref<engine::Camera> cameraTemplate;
    engine::Ref<engine::Camera> ControlCamera;
    bool DisplayPortal { false }; // editor drawing; there is no editor here
    int SystemID { 0 };
    // The platform the set-up behaves as: the build's own (a phone) unless a
    // test sets another.
    Utils::RuntimePlatform platform { Utils::Application::platform };
    bool isEditor { false };

    // Read at start.
    std::optional<Data::PortalConfiguration> portalConf;
    std::optional<Data::AppConfiguration> appConf;
    std::vector<ChannelParams> channelsParams;
    std::vector<Data::Wall> wallsParams;
    std::vector<ScreenSafeArea> screenSafeAreas;

    // Copies of the configuration's stereo and display settings.
    bool isSideBySide { false };
    bool isAnaglyph { false };
    float AnaglyphRedGain { 1.0f };
    float AnaglyphRedGamma { 1.0f };
    float AnaglyphRedCompensation { -0.149f };
    float AnaglyphCyanGain { 1.0f };
    float AnaglyphCyanGamma { 1.0f };
    float AnaglyphCyanCompensation { -0.102f };
    float AnaglyphBlackDepth { 0.0133f };
    bool useIndividualDisplays { false };
    int startDisplay { 0 };
    float displayRotationOffset { 0.0f }; // may be set by the scene

    // Set-up steps, run by Start in this order.
    // Reads both files into portalConf and appConf and keeps the walls and
    // channels. False when Start must stop: no "Orvalis.config" on another
    // platform, or one that does not read.
    bool readConfigFile();
    // Copies the stereo settings and keeps the walls of SystemID and the
    // channels drawn on them, in the record's order.
    void ApplyPortalConf();
    void createSceneObjects();
    void createScreenSafeAreas();
    // True when a kept wall has exactly that name.
    bool CheckWallExists(const std::optional<std::string>& name) const;

    // Getters.
    std::optional<std::vector<Orvalis::Tracking::BodyTrackerConfig>> getPortalTrackers() const;
    int getPortalWindowX() const;
    int getPortalWindowY() const;
    int getPortalWindowWidth() const;
    int getPortalWindowHeight() const;
    int getControlWindowX() const;
    int getControlWindowY() const;
    int getControlWindowSizeX() const;
    int getControlWindowSizeY() const;
    int getScreenResolutionX() const;
    int getScreenResolutionY() const;
    int getControlScreenResolutionX() const;
    int getControlScreenResolutionY() const;
    float getInterOcularDistance() const;
    void setInterOcularDistance(float distance);
    float getNearPlane() const;
    float getFarPlane() const;
    int getOrvalisCommunicationPort() const;
    float getConvergenceFix() const;
    const std::vector<Data::Wall>& getWalls() const { return wallsParams; }
    const std::vector<ChannelParams>& getChannels() const { return channelsParams; }
    int getNbWalls() const { return static_cast<int>(wallsParams.size()); }
    bool IsSideBySide() const { return isSideBySide; }
    bool IsAnaglyph() const { return isAnaglyph; }
    bool UseIndividualDisplays() const { return useIndividualDisplays; }
    int StartDisplay() const { return startDisplay; }
    float DisplayRotationOffset() const { return displayRotationOffset; }

    // The app's persistent data folder followed by the directory separator.
    static std::string GetOrvalisConfigFolderPath();
    // The full path of the first "Orvalis.config" in `directory` or one of
    // its parents up to the root; "" when there is none.
    static std::string FindOrvalisConfFile(const std::filesystem::path& directory);

protected:
    void OnEnable() override;
    void Start() override;
    // A portal that goes takes its globals with it, so whoever waits for the next one waits for it.
    void OnDestroy() override;

private:
    // Phones, tablets and the editor build a default where a file is missing.
    bool UsesInCodeDefaults() const;
    void LoadDefaultConfig();
    // False when the reading stops before counting the screens.
    bool ReadAppConfig();
};

}
