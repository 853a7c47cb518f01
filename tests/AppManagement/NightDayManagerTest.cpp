/*
 * Checks how switching between night and day rewrites lights, shadows, reflections, ambient
 * colours, the current car, the two buttons and the driving camera's post-processing profile. The
 * Lighting fixture builds a small world, gives the manager its references, calls Init and steps
 * one frame, so each test starts from a known day. The tests then call SetNight and read the
 * results straight from the shared scene objects. One test removes the AppManager first and
 * expects the switch to change neither lights nor reflections.
 */
#include "AppManagement/NightDayManager.h"

#include "AppManagement/AppManager.h"
#include "Vehicles/CarAnimated.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderSettings.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

bool Same(engine::Color a, engine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// A showroom by day: two lights of intensity 1 (hard shadows) and 3 (none),
// a reflection intensity of 1, the day and night buttons and a current car.
struct Lighting {
    // Must stay the first member: the ones below are created in its world while they are
    // initialised, and they are references or pointers into it.
    engine::TestDriver d;
    AppManager* app { &d.world.CreateObject("AppManager").AddComponent<AppManager>() };
    engine::Light& key { d.world.CreateObject("Key").AddComponent<engine::Light>() };
    engine::Light& fill { d.world.CreateObject("Fill").AddComponent<engine::Light>() };
    engine::SceneObject& dayButton { d.world.CreateObject("Day") };
    engine::SceneObject& nightButton { d.world.CreateObject("Night") };
    CarAnimated& car { d.world.CreateObject("Car").AddComponent<CarAnimated>() };
    NightDayManager& manager { d.world.CreateObject("NightDay").AddComponent<NightDayManager>() };
    engine::RenderSettings& settings { engine::RenderSettings::Of(d.world) };

    Lighting()
    {
        key.intensity = 1.0f;
        key.shadows = engine::LightShadows::Hard;
        fill.intensity = 3.0f;
        settings.reflectionIntensity = 1.0f;
        // The manager is not handed the car itself; the nightMode checks depend on it being the
        // application's current car.
        app->currentCar = &car;
        // The third entry holds no light, so Init and SetNight must pass over an empty reference
        // in the list.
        manager.lights = { { &key }, { &fill }, { {} } };
        manager.dayButton = &dayButton;
        manager.nightButton = &nightButton;
        // Init comes after the lights have their day values, which a later SetNight(false) has to
        // give back: 1 with hard shadows and 3 with none.
        manager.Init();
        d.Step();
    }
};

TEST(NightDayManager, NightDimsEveryLightToATenthOfTheReflectionAndDayGivesThemBack)
{
    Lighting l;
    l.manager.SetNight(true);
    // The tenth is taken from the day reflection intensity, 1 x 0.1 = 0.1. Taken after reflections
    // are halved it would be 0.05, and from the fill light's own intensity 0.3.
    EXPECT_FLOAT_EQ(l.key.intensity, 0.1f) << "the light of intensity 1 gets a tenth of the reflection intensity";
    EXPECT_FLOAT_EQ(l.fill.intensity, 0.1f) << "so does the light of intensity 3, not a tenth of its own";
    EXPECT_EQ(l.key.shadows, engine::LightShadows::Soft) << "night shadows are soft";
    EXPECT_EQ(l.fill.shadows, engine::LightShadows::Soft) << "on every listed light";
    EXPECT_FLOAT_EQ(l.settings.reflectionIntensity, 0.5f) << "reflections at half";
    EXPECT_EQ(l.settings.ambientMode, engine::AmbientMode::Flat) << "the night ambient is flat";
    for (engine::Color c : { l.settings.ambientSkyColor, l.settings.ambientEquatorColor, l.settings.ambientGroundColor }) {
        EXPECT_TRUE(Same(c, l.manager.ambiantColorNight)) << "sky, equator and ground all take the night colour";
    }
    EXPECT_TRUE(l.car.nightMode) << "the car lights its night lamps";
    EXPECT_TRUE(l.dayButton.ActiveSelf() && !l.nightButton.ActiveSelf()) << "by night the day button shows";
    EXPECT_EQ(l.settings.environmentUpdates, 1) << "the environment lighting is refreshed";

    l.manager.SetNight(false);
    EXPECT_FLOAT_EQ(l.key.intensity, 1.0f) << "day gives the first light its own intensity back";
    EXPECT_FLOAT_EQ(l.fill.intensity, 3.0f) << "and the second one its own";
    EXPECT_EQ(l.key.shadows, engine::LightShadows::Hard) << "and their day shadows";
    EXPECT_EQ(l.fill.shadows, engine::LightShadows::None);
    EXPECT_FLOAT_EQ(l.settings.reflectionIntensity, 1.0f) << "full reflections by day";
    EXPECT_EQ(l.settings.ambientMode, engine::AmbientMode::Trilight) << "the day ambient has three colours";
    EXPECT_TRUE(Same(l.settings.ambientSkyColor, l.manager.ambiantColorDaySky)) << "the sky colour of the day";
    EXPECT_FALSE(l.car.nightMode) << "the car's night lamps go off";
    EXPECT_TRUE(!l.dayButton.ActiveSelf() && l.nightButton.ActiveSelf()) << "by day the night button shows";
}

// The driving camera's volume takes the night profile at night and the day
// one by day; a driving camera without a volume is passed over.
TEST(NightDayManager, TheDrivingCamerasVolumeTakesTheProfileOfTheTime)
{
    Lighting l;
    // The two profiles are told apart by pointer below, so the volume must hold the very object it
    // was given.
    auto night = std::make_shared<engine::PostProcessProfile>(engine::PostProcessProfile { .exposure = 0.4f, .bloomIntensity = 0.8f });
    auto day = std::make_shared<engine::PostProcessProfile>(engine::PostProcessProfile { .exposure = 1.1f });
    l.manager.drivingNightCameraProfile = night;
    l.manager.drivingDayCameraProfile = day;
    auto& camera = l.d.world.CreateObject("DrivingCamera").AddComponent<engine::Camera>();
    l.manager.drivingCamera = &camera;

    l.manager.SetNight(true);
    EXPECT_TRUE(l.car.nightMode) << "a driving camera without a volume stops nothing";

    auto& volume = camera.Owner().AddComponent<engine::PostProcessVolume>();
    // Night was already set before the volume existed, so the first round repeats the same state
    // and must still assign the profile. The later rounds go to day and back.
    for (bool atNight : { true, false, true }) {
        l.manager.SetNight(atNight);
        EXPECT_EQ(volume.profile.get(), atNight ? night.get() : day.get()) << (atNight ? "the night profile at night" : "the day profile by day");
    }
}

TEST(NightDayManager, WithoutTheApplicationStateNothingChanges)
{
    Lighting l;
    l.app->Owner().SetActive(false);
    // The removal takes effect with the step, so l.app must not be used after it.
    l.d.world.Destroy(l.app->Owner());
    l.d.Step();
    l.manager.SetNight(true);
    EXPECT_FLOAT_EQ(l.fill.intensity, 3.0f) << "the lights keep their day intensity";
    EXPECT_FLOAT_EQ(l.settings.reflectionIntensity, 1.0f) << "reflections keep theirs";
}

}
