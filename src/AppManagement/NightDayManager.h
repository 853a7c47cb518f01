#pragma once

#include "AppManagement/Singleton.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcess.h"

#include <memory>

#include <vector>

// One light that night dims: its day intensity and shadows, remembered by
// NightDayManager::Init. An entry without a light is skipped.
struct LightInfo {
    engine::Ref<engine::Light> sourceLight;
    float intensityOriginal { 1.0f };
    engine::LightShadows shadowsOriginal { engine::LightShadows::None };
};

// Switches the showroom between day and night lighting: ambient light,
// reflections, the listed lights and their shadows, and the car's own night
// lamps, and the driving camera's post-processing profile. The showroom
// starts by day; Init remembers the day state first.
class NightDayManager : public Singleton<NightDayManager> {
public:
    // The lights it changes belong to its scene.
    NightDayManager() { isPersistant = false; }

    // Remembers the scene's reflection intensity and each light's day state.
    void Init();
    // Night or day lighting; nothing happens without the application state
    // or on a headset.
    void SetNight(bool night);

    // Its post-processing volume, when it has one, takes the day or night profile.
    engine::Ref<engine::Camera> drivingCamera;
    float reflectionIntensityOriginal { 1.0f };
    engine::Ref<engine::SceneObject> dayButton;
    engine::Ref<engine::SceneObject> nightButton;
    engine::Color ambiantColorNight { 0.05f, 0.06f, 0.09f, 1.0f };
    engine::Color ambiantColorDayEquator { 0.45f, 0.45f, 0.45f, 1.0f };
    engine::Color ambiantColorDaySky { 0.54f, 0.58f, 0.66f, 1.0f };
    engine::Color ambiantColorDayGround { 0.22f, 0.21f, 0.20f, 1.0f };
    std::shared_ptr<const engine::PostProcessProfile> drivingNightCameraProfile;
    std::shared_ptr<const engine::PostProcessProfile> drivingDayCameraProfile;
    std::vector<LightInfo> lights;
};
