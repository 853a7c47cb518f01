#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {
class SceneObject;
namespace ui {
class Switch;
class Text;
}
}

class ChooseCarUI;
class DownloaderInfo;
class LanguageUI;
class LegalsUI;
class WebServer;

// The settings screen, opened from the catalogue and the car view's menu. Its
// switches store the depth occlusion (which restarts the app), the music and,
// in development builds, the staging offers; its buttons open the legal notice
// and the language screen, which come back to it; and it downloads every car
// of the current country, one at a time, with a counter. Closing it shows the
// catalogue, rebuilt when something that changes it was touched.
class SettingsUI : public engine::Component {
public:
    // The switches' handlers. The index form is on for 1 only.
    void DepthChanged(bool value);
    void DepthChanged(int index);
    void MusicChanged(bool value);
    void UseStagingChanged(bool value);
    // Starts a run over the current country's cars; nothing while one runs.
    void DownloadAllCars();
    void Close();
    // Bound to the screen's buttons: each opens its screen in place of this one.
    void OpenLegals();
    void OpenLanguages();

    // Completion handlers of the download service during a run, one subscribed at a time.
    void CarConfigurationReceived(const std::string& id, bool error);
    void CarReceived(const std::string& id, bool error);
    void CarTexturesReceived(const std::string& id, bool error);
    // Ends the fetch of the run's current car and moves the counter on.
    void EndDownload();

    bool IsDownloading() const { return runRoutine_.IsRunning(); }

    engine::Ref<ChooseCarUI> chooseCarUI;
    engine::Ref<LegalsUI> legalNoticies;
    engine::Ref<LanguageUI> languagesUI;
    engine::Ref<engine::ui::Switch> depthValueUI;
    engine::Ref<engine::ui::Switch> musicValueUI;
    // Shown only in development builds.
    engine::Ref<engine::SceneObject> stagingConfigsToggleObject;
    engine::Ref<engine::ui::Switch> stagingConfigsToggleSwitch;
    // Set when the catalogue must be rebuilt as the settings close.
    bool forceUpdateCars { false };
    // True while one car of a run is being fetched.
    bool carIsLoading { false };
    // The run's counter ("2/5"), then its end message.
    engine::Ref<engine::ui::Text> downloadInfoUI;
    engine::Ref<DownloaderInfo> downloaderInfo;
    // The car being fetched (from 1) and the run's number of cars; 0 outside a run.
    int nbCars { 0 };
    int nbCarsToDowload { 0 };

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Routine DownloadAllRoutine();
    void HideDownloadInfo();
    // Ends the current car as failed, with the log line naming what failed.
    void Failed(const std::string& what, const std::string& id);
    // Drops the handler that was called; the service for the car's next part,
    // or nothing when the part that `arrived` failed or the service is gone.
    WebServer* NextPart(const std::string& id, bool error, const char* arrived, const char* next);

    engine::RoutineHandle runRoutine_;
    // The one completion handler subscribed now.
    engine::Connection downloadConnection_;
    // Whether any part of the run's current car failed.
    bool carFailed_ { false };
};
