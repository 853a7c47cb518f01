/*
 * Shared base for tests of AppManager: it wires the services, adds the manager, and offers
 * builders for catalogue data. The constructor takes no step, so a test can prepare prefs or the
 * locale before the first frame.
 */
#pragma once

#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"

#include "engine/platform/DeviceLocale.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

// A world holding one AppManager, a scripted device locale and an
// in-memory analytics sink.
struct AppManagerFixture : ::testing::Test {
    engine::TestDriver d;
    // Shared with the world, so a test can change the locale or read recorded events through these
    // pointers.
    std::shared_ptr<engine::ScriptedDeviceLocale> locale { std::make_shared<engine::ScriptedDeviceLocale>() };
    std::shared_ptr<AnalyticsRecorder> analytics { std::make_shared<AnalyticsRecorder>() };
    AppManager* app { nullptr };

    AppManagerFixture()
    {
        d.world.SetService<engine::DeviceLocale>(locale);
        d.world.SetService<AnalyticsSink>(analytics);
        // Added after both services, so the manager finds them from its first moment.
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
    }

    engine::Prefs& Prefs() { return d.world.GetPrefs(); }

    static CarBundleDescription Car(std::string carId, std::string name = "Car")
    {
        CarBundleDescription car;
        car.carId = std::move(carId);
        car.name = std::move(name);
        return car;
    }

    static CountryDescription Country(std::string name, std::vector<CarBundleDescription> cars = {})
    {
        return { std::move(name), std::move(cars) };
    }

    // Delivers a catalogue and makes the named country current.
    void UseCatalogue(std::vector<CountryDescription> catalogue, const std::string& current)
    {
        app->SetCountries(std::move(catalogue));
        app->currentCountry = app->GetCountryId(current);
        // A negative id means the country isn't in the catalogue. A failed ASSERT returns from
        // this helper only; the calling test carries on.
        ASSERT_GE(app->currentCountry, 0) << current;
    }

    bool Logged(const std::string& fragment) { return d.world.GetLog().Contains(fragment); }
};
