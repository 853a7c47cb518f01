#include "AppManagerFixture.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppUIManager.h"
#include "Vehicles/CarAnimated.h"
#include "AppManagement/Utils/Application.h"
#include "Interaction/ARViewPositionningManager.h"
#include "Interaction/ViewPositionningManager.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

namespace {

// A showroom controller with its waiting panels, headset icons and content
// root, over an AppManager, Analytics and a paint dictionary.
struct ShowroomControllerFixture : AppManagerFixture {
    AppUIManager* ui { nullptr };
    ColorsDictionnary* colors { nullptr };
    engine::SceneObject* root { nullptr };
    engine::SceneObject* waitingTranslations { nullptr };
    engine::SceneObject* waitingColors { nullptr };
    engine::SceneObject* waitingCatalog { nullptr };
    engine::ui::Toggle* headsetIcon { nullptr };
    engine::ui::Button* resetPos { nullptr };

    ShowroomControllerFixture()
    {
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        colors = &d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        root = &d.world.CreateObject("Root");
        waitingTranslations = &d.world.CreateObject("WaitingTranslations");
        waitingColors = &d.world.CreateObject("WaitingColors");
        waitingCatalog = &d.world.CreateObject("WaitingCatalog");
        headsetIcon = &d.world.CreateObject("HeadsetIcon").AddComponent<engine::ui::Toggle>();
        resetPos = &d.world.CreateObject("ResetPos").AddComponent<engine::ui::Button>();

        // Built inactive so that its references are set before its creation step.
        auto& host = d.world.CreateObject("Showroom");
        host.SetActive(false);
        ui = &host.AddComponent<AppUIManager>();
        ui->rootSceneObject = root;
        ui->waitingTranslationsUI = waitingTranslations;
        ui->waitingColorsUI = waitingColors;
        ui->waitingCatalogUI = waitingCatalog;
        ui->headsetIcon = headsetIcon;
        ui->resetPosIcon = resetPos;
        host.SetActive(true);
    }

    std::vector<std::string> EventNames() const
    {
        std::vector<std::string> names;
        for (auto& e : analytics->events) {
            names.push_back(e.name);
        }
        return names;
    }

    bool HasEvent(const std::string& name) const
    {
        auto names = EventNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

using Mode = AppUIManager::AppARMode;

}

TEST_F(ShowroomControllerFixture, StartWaitsForEachDocumentInTurnThenAsksForTheLanguage)
{
    d.Step(3);
    EXPECT_TRUE(waitingTranslations->ActiveSelf()) << "the translations panel shows first";
    EXPECT_FALSE(waitingColors->ActiveSelf());
    EXPECT_FALSE(waitingCatalog->ActiveSelf());

    // Paints and catalogue arriving first change nothing: the stages are taken in order.
    app->SetColors("{}");
    colors->colorsImported = true;
    d.Step(3);
    EXPECT_TRUE(waitingTranslations->ActiveSelf()) << "still waiting for the translations";
    EXPECT_FALSE(HasEvent("ColorsLoaded"));

    app->SetTranslations("");
    d.StepSeconds(0.5f);
    EXPECT_FALSE(waitingTranslations->ActiveSelf());
    EXPECT_FALSE(waitingColors->ActiveSelf()) << "the paints were imported already, after the 0.2 s pause";
    EXPECT_TRUE(waitingCatalog->ActiveSelf()) << "the catalogue panel shows last";

    root->SetActive(false);
    app->SetCountries({ Country("FRANCE") });
    d.Step(2);
    EXPECT_FALSE(waitingCatalog->ActiveSelf());
    auto names = EventNames();
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    ASSERT_TRUE(HasEvent("TranslationsLoaded") && HasEvent("ColorsLoaded") && HasEvent("CatalogLoaded")) << "one timing event per stage";
    EXPECT_LT(at("TranslationsLoaded"), at("ColorsLoaded"));
    EXPECT_LT(at("ColorsLoaded"), at("CatalogLoaded"));
    EXPECT_TRUE(root->ActiveSelf()) << "the first run shows the root for the language screen";
    EXPECT_FALSE(Logged("[AppUIManager] Language choosen")) << "no choice is stored yet";
}

TEST_F(ShowroomControllerFixture, AStoredChoiceStartsTheShowroomInTheStudio)
{
    Prefs().SetInt("LanguageChoosen", 1);
    app->isLanguageChoosen = true;
    std::vector<std::pair<Mode, Mode>> seen;
    ui->onAppModeChanged.Add([&](Mode m) { seen.emplace_back(ui->mode, m); });

    app->SetTranslations("");
    app->SetColors("{}");
    colors->colorsImported = true;
    app->SetCountries({ Country("FRANCE") });
    d.StepSeconds(0.5f);

    EXPECT_TRUE(Logged("[AppUIManager] Language choosen"));
    ASSERT_EQ(seen.size(), 1u) << "the current mode is applied again, forced";
    EXPECT_EQ(seen[0].second, Mode::CarDisplay3D);
    EXPECT_TRUE(Logged("[AppUIManager] App Mode switched : CarDisplay3D"));
    EXPECT_FLOAT_EQ(root->GetTransform().LocalScale().x, 0.25f) << "the studio shows the content at its 3D scale";
}

TEST_F(ShowroomControllerFixture, ModeSwitchesFollowTheirRules)
{
    d.Step();
    std::vector<std::pair<Mode, Mode>> seen;
    ui->onAppModeChanged.Add([&](Mode m) { seen.emplace_back(ui->mode, m); });

    ui->ChangeMode(Mode::CarDisplay3D, false);
    EXPECT_TRUE(seen.empty()) << "an unforced switch to the current mode does nothing";
    EXPECT_FALSE(Logged("App Mode switched"));

    ui->ChangeMode("Driving");
    EXPECT_TRUE(Logged("[AppUIManager] Can't find enum to display : Driving")) << "the member is CarDriving";
    EXPECT_TRUE(seen.empty());

    ui->ChangeMode("CarDriving");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(Mode::CarDisplay3D, Mode::CarDriving)) << "listeners see the mode being left";
    EXPECT_EQ(ui->oldDisplayMode, Mode::CarDisplay3D);
    EXPECT_TRUE(HasEvent("CarAnimation")) << "driving is logged as a car animation";

    ui->SwitchMode();
    EXPECT_EQ(ui->mode, Mode::CarDriving) << "the 3D/AR toggle is ignored while driving";

    ui->RestoreDisplayMode();
    EXPECT_EQ(ui->mode, Mode::CarDisplay3D);
    ui->SwitchMode();
    EXPECT_EQ(ui->mode, Mode::CarDisplayAR);
}

TEST_F(ShowroomControllerFixture, LeavingTheDriveGivesTheCarBackItsPose)
{
    d.Step();
    auto& carObject = d.world.CreateObject("car");
    carObject.SetParent(root);
    auto& car = carObject.AddComponent<CarAnimated>();
    ui->currentCar = &car;
    ui->ChangeMode(Mode::CarDriving, false);
    ui->carPoseBeforeDrive.position = { 1.0f, 0.0f, 2.0f };
    carObject.GetTransform().SetLocalPosition({ 50.0f, 0.0f, 80.0f });

    ui->ChangeMode(Mode::CarDisplay3D, false);
    EXPECT_EQ(carObject.GetTransform().LocalPosition(), engine::Vec3(1.0f, 0.0f, 2.0f)) << "the pose from before the drive";

    // Into AR from the drive: the content root gets back the state the AR view saved.
    auto& views = d.world.CreateObject("Views");
    auto& ar = views.AddComponent<ARViewPositionningManager>();
    views.AddComponent<ViewPositionningManager>().arViewPositionningManager = &ar;
    root->GetTransform().SetLocalScale(engine::Vec3(0.5f));
    ar.SaveRootState();
    ui->ChangeMode(Mode::CarDriving, false);
    root->GetTransform().SetLocalScale(engine::Vec3(3.0f));
    ui->ChangeMode(Mode::CarDisplayAR, false);
    EXPECT_FLOAT_EQ(root->GetTransform().LocalScale().x, 0.5f) << "the root state from before the drive";
}

TEST_F(ShowroomControllerFixture, RelayModeDropsTheLocalCarAndShowsTheResetButton)
{
    app->AddMRHeadsetIDs("h1");
    d.Step();
    EXPECT_TRUE(headsetIcon->Owner().ActiveSelf()) << "a stored headset id shows the headset icon";
    EXPECT_FALSE(resetPos->Owner().ActiveSelf()) << "the reset-position button belongs to the relay mode";

    auto& carObject = d.world.CreateObject("car");
    auto& car = carObject.AddComponent<CarAnimated>();
    ui->currentCar = &car;
    app->currentCar = &car;
    ui->ChangeMode(Mode::RelayMR, false);
    d.Step();
    EXPECT_EQ(ui->currentCar.Get(), nullptr) << "the headset shows the car, the tablet mirrors it";
    EXPECT_EQ(d.world.FindObject("car", true), nullptr);
    EXPECT_TRUE(app->isMRLinkActive);
    EXPECT_TRUE(resetPos->Owner().ActiveSelf());
    EXPECT_TRUE(headsetIcon->IsOn()) << "the headset icon shows the link";
    EXPECT_FLOAT_EQ(root->GetTransform().LocalScale().x, 1.0f) << "the relay shows the car at real size";

    app->RemoveMRHeadsetID("h1");
    EXPECT_FALSE(headsetIcon->Owner().ActiveSelf()) << "the icon follows the stored ids";
}

TEST(ShowroomControllerVersion, TextTellsDevelopmentBuilds)
{
    for (bool dev : { false, true }) {
        engine::TestDriver d;
        auto& app = d.world.CreateObject("AppManager").AddComponent<AppManager>();
        app.isDevBuild = dev;
        auto& label = d.world.CreateObject("Version").AddComponent<engine::ui::Text>();
        auto& host = d.world.CreateObject("Showroom");
        host.SetActive(false);
        host.AddComponent<AppUIManager>().versionUI = &label;
        host.SetActive(true);
        d.Step();
        EXPECT_EQ(label.text, "v" + Utils::Application::GetAppVersion() + (dev ? "(beta)" : "")) << "dev=" << dev;
    }
}

TEST(ShowroomControllerAlone, OpensTheFirstSceneWithoutTheApplicationState)
{
    engine::TestDriver d;
    bool loaded = false;
    d.world.Scenes().Register(0, "Splash", [&](engine::Scene&) { loaded = true; });
    d.world.CreateObject("Showroom").AddComponent<AppUIManager>();
    d.Step(2);
    EXPECT_TRUE(loaded) << "the app always starts from its first scene";
}
