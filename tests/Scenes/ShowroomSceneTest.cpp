#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/TranslationManager.h"
#include "Scenes/Scenes.h"
#include "Vehicles/ColorsDictionnary.h"
#include "Vehicles/Content/CountryArray.h"

#include "engine/platform/DeepLinks.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/Permissions.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiQuery.h"
#include "engine/ui/Text.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

namespace {

using engine::ui::UiQuery;

// The build's scenes with the camera allowed, started up to the showroom,
// which receives its documents from the test rather than from a server.
struct ShowroomSceneFixture : ::testing::Test {
    engine::TestDriver d;
    std::shared_ptr<engine::ScriptedPermissions> permissions { std::make_shared<engine::ScriptedPermissions>() };
    std::shared_ptr<engine::ScriptedDeviceLocale> locale { std::make_shared<engine::ScriptedDeviceLocale>() };
    std::shared_ptr<AnalyticsRecorder> analytics { std::make_shared<AnalyticsRecorder>() };

    ShowroomSceneFixture()
    {
        engine::ScreenSize::Of(d.world).size = { 1280.0f, 720.0f };
        permissions->held.insert("android.permission.CAMERA");
        d.world.SetService<engine::Permissions>(permissions);
        d.world.SetService<engine::DeviceLocale>(locale);
        d.world.SetService<engine::DeepLinks>(std::make_shared<engine::DeepLinks>());
        d.world.SetService<AnalyticsSink>(analytics);
        Scenes::RegisterAll(d.world);
    }

    void OpenShowroom()
    {
        d.world.Scenes().LoadScene(0);
        ASSERT_TRUE(d.StepUntil([&] { return d.world.FindObject("Showroom") != nullptr; }, 300)) << "the splash opens the showroom";
        auto* app = AppManager::instance();
        app->SetTranslations(R"({"rows":{"rowsData":[{"key":"[BUTTON_VALIDATE]","translatedStrings":{"strings":["Valider","Confirm"]}}]}})");
        app->SetColors(R"({"_keys":[],"_values":[]})");
        if (auto* colors = ColorsDictionnary::instance()) {
            colors->colorsImported = true;
        }
        CountryDescription france { "France", {} }, uk { "United-Kingdom", {} };
        app->SetCountries({ france, uk });
        d.StepSeconds(0.5f);
    }

    long Count(const std::string& name) const
    {
        return std::count_if(analytics->events.begin(), analytics->events.end(), [&](auto& e) { return e.name == name; });
    }

    bool Tap(const std::string& path)
    {
        return UiQuery::Tap(d.world, path, [&] { d.Step(); });
    }
};

}

TEST_F(ShowroomSceneFixture, TheFirstRunChoosesLanguageAndCountryThenAcceptsTheNotice)
{
    OpenShowroom();
    ASSERT_NE(UiQuery::Find(d.world, "MainCanvas/LanguageUI"), nullptr) << "the first run asks for the language";
    EXPECT_EQ(UiQuery::Find(d.world, "MainCanvas/LegalsUI"), nullptr) << "the notice comes after";

    ASSERT_TRUE(Tap("MainCanvas/LanguageUI/LanguageRow/Value"));
    ASSERT_TRUE(Tap("MainCanvas/LanguageUI/LanguageSelector/List/Line1")) << "its row opens the language list";
    d.StepSeconds(0.2f);
    EXPECT_EQ(UiQuery::Find(d.world, "MainCanvas/LanguageUI/LanguageSelector"), nullptr) << "a choice closes the list";
    EXPECT_EQ(d.world.GetPrefs().GetInt("Language", -1), 1) << "English is stored at once";
    EXPECT_EQ(UiQuery::ReadText(d.world, "MainCanvas/LanguageUI/LanguageRow/Value/Text"), "ENGLISH");
    EXPECT_EQ(UiQuery::ReadText(d.world, "MainCanvas/LanguageUI/Validate/Label"), "Confirm") << "the screen follows the language at once";

    ASSERT_TRUE(Tap("MainCanvas/LanguageUI/CountryRow/Value"));
    ASSERT_TRUE(Tap("MainCanvas/LanguageUI/CountrySelector/List/Line1"));
    d.StepSeconds(0.2f);
    EXPECT_EQ(d.world.GetPrefs().GetString("Country", ""), "United-Kingdom");
    EXPECT_EQ(UiQuery::ReadText(d.world, "MainCanvas/LanguageUI/CountryRow/Value/Text"), "UNITED KINGDOM");

    ASSERT_TRUE(Tap("MainCanvas/LanguageUI/Validate"));
    EXPECT_EQ(UiQuery::Find(d.world, "MainCanvas/LanguageUI"), nullptr);
    ASSERT_TRUE(Tap("MainCanvas/LegalsUI/Validate")) << "validating the choice opens the legal notice";
    d.Step();
    EXPECT_EQ(UiQuery::Find(d.world, "MainCanvas/LegalsUI"), nullptr);
    EXPECT_EQ(Count("RegionalsEventInit"), 1) << "one regional event for the validation";
    EXPECT_EQ(Count("ValidLegals"), 1);
    EXPECT_TRUE(d.world.GetLog().Contains("[AppUIManager] App Mode switched : CarDisplay3D")) << "the showroom starts once";
    EXPECT_EQ(d.world.GetPrefs().GetInt("LanguageChoosen", 0), 1);
}

TEST_F(ShowroomSceneFixture, AStoredChoiceSkipsTheLanguageScreenAndAppliesTheLanguage)
{
    d.world.GetPrefs().SetInt("LanguageChoosen", 1);
    d.world.GetPrefs().SetInt("Language", 1);
    d.world.GetPrefs().SetString("Country", "united-kingdom");
    OpenShowroom();
    EXPECT_TRUE(d.world.GetLog().Contains("[AppUIManager] Language choosen"));
    EXPECT_EQ(UiQuery::Find(d.world, "MainCanvas/LanguageUI"), nullptr) << "no language screen on a later run";
    EXPECT_EQ(AppManager::instance()->currentCountry, 1) << "the stored country, found without regard to case";
    ASSERT_NE(TranslationManager::instance(), nullptr);
    EXPECT_EQ(TranslationManager::instance()->Translate("[BUTTON_VALIDATE]"), "Confirm") << "the stored language is in force";
}

TEST_F(ShowroomSceneFixture, TheNoticeOpensTheCatalogueOfTheCountrysCars)
{
    d.world.GetPrefs().SetInt("LanguageChoosen", 1);
    d.world.GetPrefs().SetInt("Language", 1);
    d.world.GetPrefs().SetString("Country", "France");
    d.world.Scenes().LoadScene(0);
    ASSERT_TRUE(d.StepUntil([&] { return d.world.FindObject("Showroom") != nullptr; }, 300));
    auto* app = AppManager::instance();
    app->SetTranslations(R"({"rows":{"rowsData":[{"key":"[BUTTON_DOWNLOAD]","translatedStrings":{"strings":["Télécharger","Download"]}}]}})");
    app->SetColors(R"({"_keys":[],"_values":[]})");
    ColorsDictionnary::instance()->colorsImported = true;
    CarBundleDescription pico, aster;
    pico.carId = "Vordi_Pico_2025";
    pico.name = "en|Vordi Pico";
    aster.carId = "Vordi_Aster_2025";
    aster.name = "en|Vordi Aster";
    app->SetCountries({ CountryDescription { "France", { pico, aster } } });
    d.StepSeconds(3.0f);

    const std::string cards = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/";
    for (const char* name : { "Vordi Pico", "Vordi Aster" }) {
        EXPECT_EQ(UiQuery::ReadText(d.world, cards + name + "/Panel/Name"), name) << "a card per car of the country:\n" << UiQuery::Dump(d.world);
    }
    EXPECT_EQ(UiQuery::Find(d.world, cards + "Vordi Aster/Panel/Area/Download"), nullptr)
        << "a car without offer is downloaded from the version chooser, not from its catalogue card";
}

namespace {

// The screen rect of a widget, shown or not.
engine::ui::Rect ScreenRect(engine::World& world, const std::string& path)
{
    auto* object = UiQuery::Find(world, path, true);
    auto* rt = object ? object->GetComponent<engine::ui::RectTransform>() : nullptr;
    auto* canvas = object ? object->GetComponentInParent<engine::ui::Canvas>() : nullptr;
    if (!rt || !canvas) {
        ADD_FAILURE() << "no widget at " << path;
        return {};
    }
    engine::Vec2 mn { INFINITY }, mx { -INFINITY };
    for (const auto& corner : rt->GetWorldCorners()) {
        const auto p = canvas->RootCanvas().WorldToScreen(corner).value_or(engine::Vec2 { 0.0f });
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    return engine::ui::Rect::MinMax(mn, mx);
}

struct ScreenCase {
    const char* label;
    engine::Vec2 size;
};

class ShowroomSceneSizes : public ShowroomSceneFixture, public ::testing::WithParamInterface<ScreenCase> { };

}

TEST_P(ShowroomSceneSizes, TheVersionLabelStaysClearOfTheCarViewsButtons)
{
    engine::ScreenSize::Of(d.world).size = GetParam().size;
    OpenShowroom();
    d.Step();
    const auto version = ScreenRect(d.world, "MainCanvas/Version");
    EXPECT_GT(version.width * version.height, 0.0f) << "the version label has a place on screen";
    for (const char* button : { "MainCanvas/CarDisplay/Back", "MainCanvas/CarDisplay/Doors" }) {
        const auto overlap = version.Intersect(ScreenRect(d.world, button));
        EXPECT_EQ(overlap.width * overlap.height, 0.0f) << "the version label is not under " << button;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ShowroomSceneSizes,
    ::testing::Values(ScreenCase { "Landscape", { 1280.0f, 720.0f } }, ScreenCase { "Portrait", { 540.0f, 1170.0f } }),
    [](const auto& info) { return std::string(info.param.label); });
