/*
 * Applies a complete day or night state to the render settings, the listed lights, the current car
 * and the driving camera. Init has to run in the day state before the first switch, because
 * SetNight derives reflection and light values from what Init stored.
 */
#include "AppManagement/NightDayManager.h"

#include "AppManagement/AppManager.h"
#include "Vehicles/CarAnimated.h"

#include "engine/render/RenderSettings.h"

void NightDayManager::Init()
{
    // Read during night, this would record the halved intensity as the day value, and each later
    // switch would build on it.
    reflectionIntensityOriginal = engine::RenderSettings::Of(GetWorld()).reflectionIntensity;
    for (auto& info : lights) {
        if (auto* light = info.sourceLight.Get()) {
            info.intensityOriginal = light->intensity;
            info.shadowsOriginal = light->shadows;
        }
    }
}

void NightDayManager::SetNight(bool night)
{
    auto* app = AppManager::instance();
    // Returning before any change leaves the buttons as they were too.
    if (!app || app->isMR()) {
        return;
    }
    // Each button leads to the other state, so the day button shows by night and the night button
    // by day.
    if (auto* o = dayButton.Get()) {
        o->SetActive(night);
    }
    if (auto* o = nightButton.Get()) {
        o->SetActive(!night);
    }

    auto& settings = engine::RenderSettings::Of(GetWorld());
    if (night) {
        settings.ambientMode = engine::AmbientMode::Flat;
        settings.ambientEquatorColor = ambiantColorNight;
        settings.ambientSkyColor = ambiantColorNight;
        settings.ambientGroundColor = ambiantColorNight;
        // Computed from the stored day value, so repeated night calls don't darken further: a day
        // value of 1.0 gives 0.5 here and 0.1 for each light below.
        settings.reflectionIntensity = reflectionIntensityOriginal * 0.5f;
    } else {
        settings.ambientMode = engine::AmbientMode::Trilight;
        settings.ambientEquatorColor = ambiantColorDayEquator;
        settings.ambientSkyColor = ambiantColorDaySky;
        settings.ambientGroundColor = ambiantColorDayGround;
        settings.reflectionIntensity = reflectionIntensityOriginal;
    }

    // NOTE: by night every light gets a tenth of the day reflection
    // intensity, the same for all of them, not a tenth of its own intensity.
    for (const auto& info : lights) {
        if (auto* light = info.sourceLight.Get()) {
            light->intensity = night ? reflectionIntensityOriginal / 10.0f : info.intensityOriginal;
            light->shadows = night ? engine::LightShadows::Soft : info.shadowsOriginal;
        }
    }

    if (auto* car = app->currentCar.Get()) {
        car->SetNight(night);
    }
    if (auto* camera = drivingCamera.Get()) {
        if (auto* volume = camera->GetComponent<engine::PostProcessVolume>()) {
            volume->profile = night ? drivingNightCameraProfile : drivingDayCameraProfile;
        }
    }
    // Comes after the ambient settings have changed, so that the environment update works from the
    // new ones.
    settings.DynamicGIUpdateEnvironment();
}
