/*
 * Runs the build's scenes from the splash to the showroom and checks what a user would see, tap
 * and hear there. The fixture installs scripted services, then OpenShowroom loads the first scene,
 * waits for the showroom and hands AppManager its documents. From there the tests reach widgets by
 * path, tap them, and look at texts, preferences, log lines and recorded events. Preferences
 * decide between a first run and a later one, so a test writes them before the scene loads. The
 * legibility and layout tests project widgets to screen pixels and compare colours and rectangles.
 */
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "BootOrganizer/TrunkAccesoryGO.h"
#include "BootOrganizer/TrunkData.h"
#include "BootOrganizer/TrunkManager.h"
#include "BootOrganizer/Voxel/VoxelStamp.h"
#include "Scenes/Scenes.h"
#include "Vehicles/ColorsDictionnary.h"
#include "Vehicles/Content/CountryArray.h"

#include "engine/platform/DeepLinks.h"
#include "engine/render/Camera.h"

#include "../BootOrganizer/TapRay.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/Permissions.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiQuery.h"
#include "engine/ui/Text.h"
#include "engine/core/ScreenSize.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Contrast.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "UI/CarIconUI.h"
#include "UI/DownloaderInfo.h"
#include "Vehicles/Content/WebServer.h"
#include "UI/SettingsUI.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarsSpawner.h"
#include "Vehicles/Music/MusicList.h"
#include "Vehicles/Music/MusicSource.h"
#include "Vehicles/Music/SampleMusic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::ui::UiQuery;


// How a shown label reads where it stands: its contrast with the UI layers
// drawn under its centre, and its font size in screen pixels.
struct TextReading {
    // The object's path; the legibility test puts the state in front of it, as in "waiting:
    // MainCanvas/...", so a failure tells when the label was shown.
    std::string path;
    std::string text;
    float contrast { 0.0f };
    float pixels { 0.0f };
};

// One painted box on screen. The picture flag marks a sprite or a raw image, whose pixels cannot
// be told from its colour alone.
struct Layer {
    engine::ui::Rect screen;
    engine::ui::Color color;
    bool picture { false };
};

// Bounds a widget in screen pixels. There is no box without a canvas above the widget, or when one
// of its corners has no place on screen.
std::optional<engine::ui::Rect> ScreenBox(engine::ui::RectTransform& rt)
{
    auto* canvas = rt.Owner().GetComponentInParent<engine::ui::Canvas>();
    if (!canvas) {
        return std::nullopt;
    }
    // Starting inside out lets the first corner set both ends. Corners (10, 20), (110, 20), (110,
    // 50) and (10, 50) end as a minimum of (10, 20) and a maximum of (110, 50).
    engine::Vec2 mn { INFINITY }, mx { -INFINITY };
    for (const auto& corner : rt.GetWorldCorners()) {
        auto p = canvas->RootCanvas().WorldToScreen(corner);
        if (!p) {
            return std::nullopt;
        }
        mn = glm::min(mn, *p);
        mx = glm::max(mx, *p);
    }
    return engine::ui::Rect::MinMax(mn, mx);
}

// Walks the canvas in draw order (parents, then children in order). A label
// over no UI layer, or over a picture, stands on pixels the UI cannot know
// and is left out; under translucent layers the unknown studio counts as
// both black and white, and the worse ratio is kept.
void ReadTexts(engine::SceneObject& object, std::vector<Layer>& layers, std::vector<TextReading>& out)
{
    using namespace engine::ui;
    // Returning before the children are visited leaves out the whole hidden subtree, both its
    // labels and its layers.
    if (!object.ActiveSelf()) {
        return;
    }
    const float group = CanvasGroup::EffectiveAlpha(object);
    auto* rt = object.GetComponent<RectTransform>();
    auto box = rt ? ScreenBox(*rt) : std::nullopt;
    auto* image = object.GetComponent<Image>();
    auto* raw = object.GetComponent<RawImage>();
    if (box && image && image->IsEnabled()) {
        // An object's own image is added before its label is read, so a label sharing an object
        // with its background is measured against it.
        layers.push_back({ *box, image->FinalColor(group), image->sprite.has_value() });
    } else if (box && raw && raw->IsEnabled()) {
        layers.push_back({ *box, raw->FinalColor(group), true });
    }
    auto* text = object.GetComponent<Text>();
    // A label that is empty or fully transparent shows nothing to read, so it yields no reading
    // and cannot fail the limits.
    if (box && text && text->IsEnabled() && !text->GetText().empty() && text->FinalColor(group).w > 0.0f) {
        const engine::Vec2 centre = box->Center();
        // Two opaque backdrops stand for the darkest and the brightest studio. The same layers are
        // laid over both, and one opaque layer brings them to the same colour, after which the
        // studio no longer matters.
        Color overBlack { 0.0f, 0.0f, 0.0f, 1.0f }, overWhite { 1.0f, 1.0f, 1.0f, 1.0f };
        bool known = false;
        for (const auto& layer : layers) {
            // A layer counts when it lies under the label's centre; one that covers just an edge
            // of the label is passed over.
            if (layer.color.w <= 0.0f || !layer.screen.Contains(centre)) {
                continue;
            }
            // Overwritten by each layer that counts, so the topmost one decides: a plain panel
            // over a picture makes the ground known, a picture over a panel makes it unknown.
            known = !layer.picture;
            overBlack = Contrast::Over(layer.color, overBlack);
            overWhite = Contrast::Over(layer.color, overWhite);
        }
        if (known) {
            const Color ink = text->FinalColor(group);
            // The ink is laid over the ground before it is compared, so a faded label is judged by
            // the colour that really shows.
            const float ratio = std::min(Contrast::Ratio(Contrast::Over(ink, overBlack), overBlack), Contrast::Ratio(Contrast::Over(ink, overWhite), overWhite));
            // Screen pixels per canvas unit, taken from the heights: a rect 40 units tall that
            // covers 60 pixels gives 1.5, and a font size of 20 then draws at 30 pixels. A rect
            // without height gives 0 rather than a division by zero, and so falls below any
            // minimum size.
            const float pixelsPerUnit = rt->GetRect().height > 0.0f ? box->height / rt->GetRect().height : 0.0f;
            out.push_back({ object.Path(), text->GetText(), ratio, text->EffectiveFontSize() * pixelsPerUnit });
        }
    }
    // The list of layers is shared and nothing is taken off it, so a later sibling sees what
    // earlier siblings and their children painted under it.
    for (auto* child : object.ChildrenSnapshot()) {
        ReadTexts(*child, layers, out);
    }
}

// The readings of the labels under `subtree`, with every layer of the canvas drawn before them.
std::vector<TextReading> ReadTextsUnder(engine::SceneObject& canvasRoot, const engine::SceneObject& subtree)
{
    std::vector<Layer> layers;
    std::vector<TextReading> all;
    // The walk starts at the canvas root even when one panel is wanted. Starting at the panel
    // would lose the layers behind it and change the ratios.
    ReadTexts(canvasRoot, layers, all);
    std::vector<TextReading> out;
    // The closing slash keeps "Card1" from also taking in "Card10". It also leaves out a label on
    // the subtree's root itself.
    const std::string prefix = subtree.Path() + "/";
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), [&](const TextReading& r) { return r.path.starts_with(prefix); });
    return out;
}

// The build's scenes with the camera allowed, started up to the showroom,
// which receives its documents from the test rather than from a server.
struct ShowroomSceneFixture : ::testing::Test {
    engine::TestDriver d;
    std::shared_ptr<engine::ScriptedPermissions> permissions { std::make_shared<engine::ScriptedPermissions>() };
    std::shared_ptr<engine::ScriptedDeviceLocale> locale { std::make_shared<engine::ScriptedDeviceLocale>() };
    std::shared_ptr<AnalyticsRecorder> analytics { std::make_shared<AnalyticsRecorder>() };

    ShowroomSceneFixture()
    {
        // A landscape default; the size tests replace it before they open the showroom.
        engine::ScreenSize::Of(d.world).size = { 1280.0f, 720.0f };
        permissions->held.insert("android.permission.CAMERA");
        // The services are in place before a scene loads, so components that look them up as they
        // start find the scripted ones.
        d.world.SetService<engine::Permissions>(permissions);
        d.world.SetService<engine::DeviceLocale>(locale);
        d.world.SetService<engine::DeepLinks>(std::make_shared<engine::DeepLinks>());
        d.world.SetService<AnalyticsSink>(analytics);
        Scenes::RegisterAll(d.world);
    }

    // Preferences must be set before this call. A failed assertion in here ends this method but
    // not the test that called it.
    void OpenShowroom()
    {
        d.world.Scenes().LoadScene(0);
        ASSERT_TRUE(d.StepUntil([&] { return d.world.FindObject("Showroom") != nullptr; }, 300)) << "the splash opens the showroom";
        auto* app = AppManager::instance();
        // The strings are ordered by language index: 0 is French and 1 is English. That is why a
        // stored Language of 1 reads "Confirm" in the tests below.
        app->SetTranslations(R"({"rows":{"rowsData":[{"key":"[BUTTON_VALIDATE]","translatedStrings":{"strings":["Valider","Confirm"]}}]}})");
        app->SetColors(R"({"_keys":[],"_values":[]})");
        // The colour document above is empty, so the flag is raised by hand instead of being left
        // to an import.
        if (auto* colors = ColorsDictionnary::instance()) {
            colors->colorsImported = true;
        }
        // The order matters to the tests: France is index 0 and United-Kingdom index 1, which
        // Line1 of the country list and currentCountry refer to. Neither has cars, so the
        // catalogue has nothing to list.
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
        // The callback lets UiQuery advance this world by a frame as part of the tap.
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
    // Lines count from 0, so Line1 is the second language, English, which matches the 1 stored
    // below.
    ASSERT_TRUE(Tap("MainCanvas/LanguageUI/LanguageSelector/List/Line1")) << "its row opens the language list";
    d.StepSeconds(0.2f);
    EXPECT_EQ(UiQuery::Find(d.world, "MainCanvas/LanguageUI/LanguageSelector"), nullptr) << "a choice closes the list";
    // The default of -1 tells a value never stored from French, which is 0.
    EXPECT_EQ(d.world.GetPrefs().GetInt("Language", -1), 1) << "English is stored at once";
    EXPECT_EQ(UiQuery::ReadText(d.world, "MainCanvas/LanguageUI/LanguageRow/Value/Text"), "ENGLISH");
    EXPECT_EQ(UiQuery::ReadText(d.world, "MainCanvas/LanguageUI/Validate/Label"), "Confirm") << "the screen follows the language at once";

    ASSERT_TRUE(Tap("MainCanvas/LanguageUI/CountryRow/Value"));
    ASSERT_TRUE(Tap("MainCanvas/LanguageUI/CountrySelector/List/Line1"));
    d.StepSeconds(0.2f);
    EXPECT_EQ(d.world.GetPrefs().GetString("Country", ""), "United-Kingdom");
    // The preference keeps the country's name as the document gives it, while the row shows it in
    // capitals with the hyphen turned into a space.
    EXPECT_EQ(UiQuery::ReadText(d.world, "MainCanvas/LanguageUI/CountryRow/Value/Text"), "UNITED KINGDOM");

    ASSERT_TRUE(Tap("MainCanvas/LanguageUI/Validate"));
    EXPECT_EQ(UiQuery::Find(d.world, "MainCanvas/LanguageUI"), nullptr);
    ASSERT_TRUE(Tap("MainCanvas/LegalsUI/Validate")) << "validating the choice opens the legal notice";
    d.Step();
    EXPECT_EQ(UiQuery::Find(d.world, "MainCanvas/LegalsUI"), nullptr);
    EXPECT_EQ(Count("RegionalsEventInit"), 1) << "one regional event for the validation";
    EXPECT_EQ(Count("ValidLegals"), 1);
    EXPECT_TRUE(d.world.GetLog().Contains("[AppUIManager] App Mode switched : CarDisplay3D")) << "the showroom starts once";
    // The same flag that the later-run tests set in advance to skip the language screen.
    EXPECT_EQ(d.world.GetPrefs().GetInt("LanguageChoosen", 0), 1);
}

// The notice's confirm button sits where the language screen's was: a quick
// second tap meant for the language screen must not accept the notice unseen.
TEST_F(ShowroomSceneFixture, AQuickSecondTapOnTheLanguageScreenDoesNotAcceptTheNotice)
{
    OpenShowroom();
    auto centre = [&](const char* path) {
        auto* o = UiQuery::Find(d.world, path);
        return o ? UiQuery::ScreenCenter(*o) : std::nullopt;
    };
    // Taken before the tap, since the language screen and its button cannot be found afterwards.
    const auto languageConfirm = centre("MainCanvas/LanguageUI/Validate");
    ASSERT_TRUE(languageConfirm) << "the first run asks for the language";
    UiQuery::TapAt(d.world, *languageConfirm, [&] { d.Step(); });
    const auto noticeConfirm = centre("MainCanvas/LegalsUI/Validate");
    ASSERT_TRUE(noticeConfirm) << "confirming the language opens the notice";
    ASSERT_NE(d.world.FindObject("EventSystem"), nullptr);
    // Without this check the next tap could hit nothing at all, and the notice would stay open for
    // the wrong reason.
    ASSERT_TRUE(engine::ui::EventSystem::Current(d.world)->Raycast(*languageConfirm)) << "the notice covers the spot tapped";

    d.StepSeconds(0.15f);
    UiQuery::TapAt(d.world, *languageConfirm, [&] { d.Step(); });
    EXPECT_NE(UiQuery::Find(d.world, "MainCanvas/LegalsUI"), nullptr) << "a tap 150 ms later leaves the notice open";
    EXPECT_EQ(Count("ValidLegals"), 0) << "and the notice unaccepted";

    d.StepSeconds(0.5f);
    // This tap goes to the notice's own button, so its acceptance does not depend on the two
    // buttons being exactly aligned.
    UiQuery::TapAt(d.world, *noticeConfirm, [&] { d.Step(); });
    d.Step();
    EXPECT_EQ(UiQuery::Find(d.world, "MainCanvas/LegalsUI"), nullptr) << "a tap once the notice has been seen accepts it";
    EXPECT_EQ(Count("ValidLegals"), 1) << "once";
}

TEST_F(ShowroomSceneFixture, AStoredChoiceSkipsTheLanguageScreenAndAppliesTheLanguage)
{
    d.world.GetPrefs().SetInt("LanguageChoosen", 1);
    d.world.GetPrefs().SetInt("Language", 1);
    // Lower case on purpose: the document spells it "United-Kingdom", and the match must still
    // give index 1.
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
    // The steps of OpenShowroom are repeated here because this test needs a country with cars,
    // while the helper sends two empty ones.
    d.world.Scenes().LoadScene(0);
    ASSERT_TRUE(d.StepUntil([&] { return d.world.FindObject("Showroom") != nullptr; }, 300));
    auto* app = AppManager::instance();
    app->SetTranslations(R"({"rows":{"rowsData":[{"key":"[BUTTON_DOWNLOAD]","translatedStrings":{"strings":["Télécharger","Download"]}}]}})");
    app->SetColors(R"({"_keys":[],"_values":[]})");
    ColorsDictionnary::instance()->colorsImported = true;
    CarBundleDescription pico, aster;
    pico.carId = "Vordi_Pico_2025";
    // The part before the bar is a language code. The card is named and labelled with the text
    // after it, "Vordi Pico", which the paths below rely on.
    pico.name = "en|Vordi Pico";
    aster.carId = "Vordi_Aster_2025";
    aster.name = "en|Vordi Aster";
    app->SetCountries({ CountryDescription { "France", { pico, aster } } });
    d.StepSeconds(3.0f);

    const std::string cards = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/";
    for (const char* name : { "Vordi Pico", "Vordi Aster" }) {
        EXPECT_EQ(UiQuery::ReadText(d.world, cards + name + "/Panel/Name"), name) << "a card per car of the country:\n" << UiQuery::Dump(d.world);
    }
    // The car is still listed, as the loop above has shown, so a missing Download object really
    // means the card offers no download.
    EXPECT_EQ(UiQuery::Find(d.world, cards + "Vordi Aster/Panel/Area/Download"), nullptr)
        << "a car without offer is downloaded from the version chooser, not from its catalogue card";
}

// Every label of the catalogue, its waiting panel and the version chooser's
// card reads at 4.5:1 or more on the UI under it and draws at 14 pixels or
// more, in landscape and on a phone in portrait, in each state of the card.
TEST_F(ShowroomSceneFixture, TheCatalogueTextsAreLegibleInEveryStateOfTheCard)
{
    constexpr float MinimumPixels = 14.0f;
    for (const engine::Vec2 size : { engine::Vec2 { 1280.0f, 720.0f }, engine::Vec2 { 540.0f, 1170.0f } }) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        // Each size starts from a new world with its own start-up, so no layout or card state
        // carries over from the size before.
        engine::TestDriver run;
        // The fixture's own world still exists beside this one, so the new world is put in scope
        // for the length of the iteration.
        engine::World::Scope scope(run.world);
        engine::ScreenSize::Of(run.world).size = size;
        run.world.SetService<engine::Permissions>(permissions);
        run.world.SetService<engine::DeviceLocale>(locale);
        run.world.SetService<engine::DeepLinks>(std::make_shared<engine::DeepLinks>());
        run.world.SetService<AnalyticsSink>(analytics);
        Scenes::RegisterAll(run.world);
        // Stored choices take the start-up past the language screen, so the catalogue's waiting
        // panel can be reached without taps.
        run.world.GetPrefs().SetInt("LanguageChoosen", 1);
        run.world.GetPrefs().SetInt("Language", 1);
        run.world.GetPrefs().SetString("Country", "France");
        run.world.Scenes().LoadScene(0);
        ASSERT_TRUE(run.StepUntil([&] { return run.world.FindObject("Showroom") != nullptr; }, 300));
        auto* canvas = UiQuery::Find(run.world, "MainCanvas");
        ASSERT_NE(canvas, nullptr);
        auto* app = AppManager::instance();
        app->SetTranslations(R"({"rows":{"rowsData":[{"key":"[LOADING_CATALOG]","translatedStrings":{"strings":["Chargement du catalogue","Loading the catalogue"]}}]}})");
        app->SetColors(R"({"_keys":[],"_values":[]})");
        ColorsDictionnary::instance()->colorsImported = true;
        run.StepSeconds(0.5f);

        std::vector<TextReading> readings;
        // Measures a subtree as it stands now and files the result under a state name. The same
        // label may be read several times, once for each state.
        auto read = [&](const engine::SceneObject& subtree, const std::string& state) {
            for (auto& r : ReadTextsUnder(*canvas, subtree)) {
                r.path = state + ": " + r.path;
                readings.push_back(r);
            }
        };
        // No server answers here, so the start-up chain may already have failed:
        // then the failure panel stands where the waiting one was.
        auto* waiting = UiQuery::Find(run.world, "MainCanvas/WaitingCatalog");
        // Either panel is read under the name "waiting", so the check at the end holds whichever
        // of them is showing.
        if (!waiting) {
            waiting = UiQuery::Find(run.world, "MainCanvas/CatalogFailed");
        }
        ASSERT_NE(waiting, nullptr) << "the catalogue's waiting panel, or its failure, shows before the catalogue arrives";
        read(*waiting, "waiting");

        CarBundleDescription fresh, old;
        old.carId = "Vordi_Pico_2025";
        old.name = "en|Vordi Pico";
        // The second card is the centred one.
        fresh.carId = "Vordi_Aster_2025";
        fresh.name = "en|Vordi Aster";
        fresh.punchLineTag = "Quiet power, refined comfort";
        // Thirty days before the world's own clock, so the car stays a recent release whatever the
        // date of the run. The NewTag label expected at the end comes with it.
        fresh.carRelease = std::chrono::floor<std::chrono::milliseconds>(run.world.GetClock().Now() - std::chrono::hours(24 * 30));
        app->SetCountries({ CountryDescription { "France", { old, fresh } } });
        run.StepSeconds(3.0f);
        const std::string cards = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/";
        for (const char* name : { "Vordi Pico", "Vordi Aster" }) {
            auto* card = UiQuery::Find(run.world, cards + name);
            ASSERT_NE(card, nullptr) << name << " has its card";
            // Only the centred card stands fully on its own colour; the others fade by design.
            if (card->GetComponent<CarIconUI>()->bgImgUI->color.w > 0.99f) {
                read(*card, "catalogue");
            }
        }

        ASSERT_TRUE(UiQuery::Tap(run.world, cards + "Vordi Aster", [&] { run.Step(); })) << "the card opens its version chooser";
        run.StepSeconds(1.5f);
        auto* chosen = UiQuery::FindComponent<CarIconUI>(run.world, "MainCanvas/Catalogue/ChooseVersionUI/MainUI/Card/Card0");
        ASSERT_NE(chosen, nullptr) << "the chooser shows its card";
        // Each caption the card can show, one at a time, with the download's progress under it.
        chosen->downloadInfo->Owner().SetActive(true);
        // A progress text is written by hand, as no download is running that would fill it.
        chosen->downloadInfo->textUI->SetText(WebServer::ProgressText(0.0f));
        const std::vector<engine::Ref<engine::SceneObject>> captions { chosen->downloadUI, chosen->downloadingUI, chosen->updateUI,
            chosen->waitingConfigurationUI, chosen->displayUI, chosen->openUI, chosen->downloadedUI };
        for (const auto& shown : captions) {
            // Leaves exactly one caption active. No frame is stepped between this switch and the
            // reading, so the card's own logic cannot change the captions back in between.
            for (const auto& c : captions) {
                c->SetActive(c == shown);
            }
            read(chosen->Owner(), "chooser " + shown->Name());
        }

        // Collects the last part of each path, so ".../Panel/Name" is kept as "Name". The limits
        // above would pass with no readings at all, so the names below prove that the expected
        // labels were measured.
        std::set<std::string> seen;
        for (const auto& r : readings) {
            seen.insert(r.path.substr(r.path.rfind('/') + 1));
            EXPECT_GE(r.contrast, engine::ui::Contrast::MinimumForText) << r.path << " (\"" << r.text << "\") reads at 4.5:1 on what is under it";
            EXPECT_GE(r.pixels, MinimumPixels) << r.path << " (\"" << r.text << "\") draws at 14 px or more";
        }
        EXPECT_TRUE(std::any_of(readings.begin(), readings.end(), [](const TextReading& r) { return r.path.starts_with("waiting: "); }))
            << "the waiting panel's text stands on a layer of its own, whatever the studio draws";
        for (const char* label : { "Text", "Name", "Definition", "NewTag", "Label" }) {
            EXPECT_EQ(seen.count(label), 1u) << "a label named " << label << " was measured";
        }
    }
}
namespace {

// The screen rect of a widget, shown or not.
engine::ui::Rect ScreenRect(engine::World& world, const std::string& path)
{
    auto* object = UiQuery::Find(world, path, true);
    auto* rt = object ? object->GetComponent<engine::ui::RectTransform>() : nullptr;
    auto* canvas = object ? object->GetComponentInParent<engine::ui::Canvas>() : nullptr;
    if (!rt || !canvas) {
        // A non-fatal failure, because a function that returns a value cannot use the ASSERT
        // macros. The empty rectangle returned then fails the callers' checks for a real area as
        // well.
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

// The label becomes the end of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct ScreenCase {
    const char* label;
    engine::Vec2 size;
};

class ShowroomSceneSizes : public ShowroomSceneFixture, public ::testing::WithParamInterface<ScreenCase> { };

}

TEST_P(ShowroomSceneSizes, TheVersionLabelStaysClearOfTheCarViewsButtons)
{
    // Replaces the fixture's landscape size before a scene loads, so the interface is laid out for
    // this screen from the start.
    engine::ScreenSize::Of(d.world).size = GetParam().size;
    OpenShowroom();
    d.Step();
    const auto version = ScreenRect(d.world, "MainCanvas/Version");
    // Checked first because an empty rectangle overlaps nothing and would pass the loop below
    // without proving anything.
    EXPECT_GT(version.width * version.height, 0.0f) << "the version label has a place on screen";
    for (const char* button : { "MainCanvas/CarDisplay/Back", "MainCanvas/CarDisplay/Doors" }) {
        const auto overlap = version.Intersect(ScreenRect(d.world, button));
        EXPECT_EQ(overlap.width * overlap.height, 0.0f) << "the version label is not under " << button;
    }
}

// The car view's controls that stay on screen while no menu is open: no two
// of them share a pixel, and each lies wholly on the screen.
TEST_P(ShowroomSceneSizes, TheCarViewsControlsStayClearOfEachOtherAndOnScreen)
{
    engine::ScreenSize::Of(d.world).size = GetParam().size;
    OpenShowroom();
    d.Step();
    // Seven controls give 21 pairs. A control added here is checked against all the others and
    // against the screen's edges.
    const char* controls[] = { "MainCanvas/Version", "MainCanvas/CarDisplay/Back", "MainCanvas/CarDisplay/Doors",
        "MainCanvas/CarDisplay/RadialMenu/Open", "MainCanvas/CarDisplay/ButtonBar/Toggle", "MainCanvas/CarDisplay/VersionMenu",
        "MainCanvas/CarDisplay/TopMenu/MenuButton" };
    const auto screen = engine::ui::Rect::MinMax({ 0.0f, 0.0f }, GetParam().size);
    for (size_t i = 0; i < std::size(controls); ++i) {
        const auto a = ScreenRect(d.world, controls[i]);
        EXPECT_GT(a.width * a.height, 0.0f) << controls[i] << " has a place on screen";
        const auto inside = a.Intersect(screen);
        // Compares areas, so a cut on any side shows. A button of 100 by 40 pixels with 2 pixels
        // of its width off screen keeps 3920 of 4000 and fails; the tolerance of 1 absorbs
        // rounding.
        EXPECT_NEAR(inside.width * inside.height, a.width * a.height, 1.0f) << controls[i] << " is not cut by the screen's edge";
        // Starting after i compares each pair once and never a control with itself.
        for (size_t j = i + 1; j < std::size(controls); ++j) {
            const auto overlap = a.Intersect(ScreenRect(d.world, controls[j]));
            EXPECT_EQ(overlap.width * overlap.height, 0.0f) << controls[i] << " and " << controls[j] << " do not overlap";
        }
    }
}

// The two sizes match those of the legibility test. The last argument turns the label into the
// test name's ending, such as "/Portrait".
INSTANTIATE_TEST_SUITE_P(Screens, ShowroomSceneSizes,
    ::testing::Values(ScreenCase { "Landscape", { 1280.0f, 720.0f } }, ScreenCase { "Portrait", { 540.0f, 1170.0f } }),
    [](const auto& info) { return std::string(info.param.label); });

// Every built-in luggage object is packed and shown through its type's
// accessory: a model of the object's size, with a shape baked from that
// model at the catalogue's cell size.
TEST_F(ShowroomSceneFixture, EveryBuiltInLuggageObjectHasABakedModelOfItsSize)
{
    // The luggage catalogue is held by the splash scene, so one frame is enough and the showroom
    // need not open.
    d.world.Scenes().LoadScene(0);
    d.Step();
    const TrunkData* data = TrunkData::instance();
    ASSERT_NE(data, nullptr) << "the splash scene holds the luggage catalogue";
    ASSERT_FALSE(data->defaultTrunkUserObjects.empty()) << "the catalogue lists built-in luggage";
    const float cell = data->trunkAccessories.bakeVoxelSize;
    auto& holder = d.world.CreateObject("Holder");
    for (const TrunkUserObject& o : data->defaultTrunkUserObjects) {
        // The link runs from the object to its type by id, and from the type to the model by name;
        // a broken name shows up as a null accessory.
        const TrunkAccessoryType& type = data->GetType(o.typeID);
        const TrunkAccesory* accessory = data->GetTrunkAccessory(type.trunkAccessoryName);
        ASSERT_NE(accessory, nullptr) << o.name << "'s type names a model of the catalogue";
        EXPECT_EQ(accessory->userObjectEquivalent, o.name) << "the model stands for the object in demos";
        ASSERT_TRUE(accessory->HasStamp()) << o.name << "'s model has a baked shape";
        const int cells[3] = { accessory->stampNx, accessory->stampNy, accessory->stampNz };
        for (int a = 0; a < 3; ++a) {
            // Rounding to whole cells may differ by one between the object's size and the model it
            // was baked from, so one cell either way is accepted.
            EXPECT_NEAR(cells[a], Packing::Voxel::VoxelStamp::CellCount(o.dimensions[a], cell), 1)
                << o.name << "'s shape has the object's size on axis " << a;
        }
        ASSERT_TRUE(accessory->templateObject) << o.name << "'s model imports";
        // The template is copied into the holder, so the bounds below come from a live object and
        // the catalogue's template is left alone.
        engine::SceneObject& model = accessory->templateObject.instantiate(holder);
        EXPECT_NE(model.GetComponent<TrunkAccesoryGO>(), nullptr) << o.name << "'s model builds its own tap collider";
        const Utils::WorldBox box = Utils::SceneObjects::GetBoundsFromMesh(model);
        for (int a = 0; a < 3; ++a) {
            // Extents are half sizes, hence the doubling: an extent of 0.30 stands for a side of
            // 0.60.
            EXPECT_NEAR(2.0f * box.extents[a], o.dimensions[a], 0.025f) << o.name << "'s model has the object's size on axis " << a;
        }
    }
    const TrunkAccesory* pram = data->GetTrunkAccessory("Pram");
    ASSERT_NE(pram, nullptr) << "the catalogue has a pram";
    // Rebuilds the shape from the stored counts and bits, so the check reads the baked data rather
    // than the model.
    const auto stamp = Packing::Voxel::VoxelStamp::FromBits(pram->stampNx, pram->stampNy, pram->stampNz, pram->stampBits);
    // At most three quarters of the box may be filled: a shape of 1000 cells must have fewer than
    // 750. The product comes before the division, because 3 / 4 on its own is 0 in integers.
    EXPECT_LT(stamp->FilledCount(), pram->stampNx * pram->stampNy * pram->stampNz * 3 / 4)
        << "the pram's shape leaves the room between its wheels empty";
}

// The showroom plays a car's own piece as the car arrives, and the settings
// switch silences it: a car that arrives after that stays silent.
TEST_F(ShowroomSceneFixture, EachSampleCarPlaysItsOwnMusicUntilTheSettingsSwitchItOff)
{
    OpenShowroom();
    auto* list = d.world.FindObjectOfType<MusicList>();
    auto* spawner = d.world.FindObjectOfType<CarsSpawner>();
    // The flag includes inactive objects, as the settings screen need not be open.
    auto* settings = d.world.FindObjectOfType<SettingsUI>(true);
    ASSERT_TRUE(list && spawner && settings) << "the showroom holds the music list, the car loader and the settings screen";
    ASSERT_TRUE(list->IsEnabled()) << "the list has pieces to play";
    auto& holder = d.world.CreateObject("Cars");
    // Imitates an arrival: it makes a bare car with an id and raises the loader's event itself, so
    // no bundle is needed. The id is set before the event, since listeners may read it at once.
    auto arrive = [&](const std::string& id) {
        auto& car = holder.CreateChild(id).AddComponent<CarAnimated>();
        car.carId = id;
        spawner->carSpawned.Invoke(&car);
        d.Step();
    };
    const auto table = SampleMusic::CarTable();
    for (const char* id : { "Vordi_Aster_2025_dad", "Vordi_Pico_2025" }) {
        arrive(id);
        auto* source = list->currentSource.Get();
        ASSERT_TRUE(source && source->IsPlaying()) << id << " starts the music";
        ASSERT_TRUE(source->currentMusic) << id << "'s player holds a piece";
        std::string key = id;
        // The table has no "_dad" entries of its own to rely on, so the suffix is cut:
        // "Vordi_Aster_2025_dad" is cut at index 16. An id without the suffix stays whole, because
        // find then returns npos and substr takes everything.
        key = key.substr(0, key.find("_dad"));
        EXPECT_EQ(source->currentMusic->name, table.at(key)) << id << " plays its own piece";
    }
    settings->MusicChanged(false);
    EXPECT_TRUE(list->IsStopped()) << "switching music off stops the list at once";
    // Stopping takes effect on the list at once but on its players after a fade, so time has to
    // pass before they are checked.
    d.StepSeconds(2.5f);
    EXPECT_FALSE(list->currentSource->IsPlaying()) << "and its players fall silent once the fade is over";
    arrive("Vordi_Aster_2025");
    EXPECT_TRUE(list->IsStopped()) << "a car arriving with music off stays silent";
}

// In the showroom's studio, the boot organiser's demo luggage sits in the
// spawned sample car at the studio's scale: a click ray from the main camera
// through each object's place on screen meets that object's tap box, and a
// tap there with the boot panel open shows the panel about the object.
TEST_F(ShowroomSceneFixture, TheClickRayMeetsTheDemoLuggageInTheStudio)
{
    namespace fs = std::filesystem;
    const std::string aster = "Vordi_Aster_2025";
    const fs::path cars = fs::path(VORDI_BINARY_DIR) / "content/sample/bundlesv8/Android/cars";
    if (!fs::exists(cars / aster)) {
        // The sample cars are a separate build target, so their absence skips the test instead of
        // failing it.
        GTEST_SKIP() << "no sample cars in this build (target vordi-sample-cars)";
    }
    d.world.GetPrefs().SetInt("LanguageChoosen", 1);
    d.world.GetPrefs().SetInt("Language", 1);
    OpenShowroom();
    auto* app = AppManager::instance();
    // The car comes as two files, the bundle and its textures, and both must be in the app's
    // folder before LoadCar is called.
    for (const std::string& name : { aster, aster + "_textures" }) {
        const auto to = app->BundlesFolder() / "cars" / name;
        fs::create_directories(to.parent_path());
        // Copies left in the folder by an earlier run are replaced, so the test uses the cars of
        // this build.
        fs::copy_file(cars / name, to, fs::copy_options::overwrite_existing);
    }
    auto* ui = AppUIManager::instance();
    ui->LoadCar(aster);
    // Waits on real time, up to 30 seconds, rather than for a fixed number of frames as the
    // showroom's opening does.
    ASSERT_TRUE(d.StepUntilWithin([&] { return ui->currentCar.Get() != nullptr; }, std::chrono::seconds(30))) << "the sample car spawns";
    d.StepSeconds(1.0f);
    auto* manager = ui->currentCar->trunkManager.Get();
    ASSERT_NE(manager, nullptr) << "the sample car has its trunk manager";
    // The road a user takes: the tutorial dismissed, the boot panel opened, its first demo played.
    if (UiQuery::Find(d.world, "MainCanvas/Tutorials/CarControlTuto")) {
        ASSERT_TRUE(Tap("MainCanvas/Tutorials/CarControlTuto/OK"));
    }
    ASSERT_TRUE(Tap("MainCanvas/CarDisplay/TrunkButton/Button")) << "the car view has its boot button";
    d.StepSeconds(3.0f);
    ASSERT_TRUE(Tap("MainCanvas/CarDisplay/BootOrganizer/Content/DemoMenu/Items/Item0")) << "the boot panel lists a demo:\n" << UiQuery::Dump(d.world);
    d.StepSeconds(4.0f);
    // Without this check an empty demo would pass the loop below and leave front() with no element
    // to return.
    ASSERT_FALSE(manager->spawnedElements.empty()) << "the demo places its luggage";
    auto* camera = engine::Camera::Main(d.world);
    ASSERT_NE(camera, nullptr) << "the studio has a main camera";
    for (const auto& o : manager->spawnedElements) {
        ASSERT_TRUE(o) << "the demo's object stays";
        const auto screen = TapBoxOnScreen(*camera, *o);
        ASSERT_TRUE(screen) << o->Name() << " has its tap box";
        // Tests the geometry alone, with no gesture involved. If this passes and the tap below
        // does not, the fault lies in the input path or the panel.
        EXPECT_TRUE(TapRayMeets(*camera, *screen, *o))
            << "the ray through " << o->Name() << " at (" << screen->x << ", " << screen->y << ", depth " << screen->z << ") meets its tap box";
    }
    // And a real tap there, through the studio's gestures, opens the panel about it.
    auto* panel = d.world.FindObject("TrunkAccessoryInfo", true);
    // Searched for among inactive objects too, since the panel may be hidden until luggage is
    // tapped.
    ASSERT_NE(panel, nullptr) << "the car view holds the luggage info panel";
    // The value is sure to be there: the loop has just asserted a box for each object, and no
    // frame has run since.
    const engine::Vec3 screen = TapBoxOnScreen(*camera, *manager->spawnedElements.front()).value();
    d.Tap({ screen.x, screen.y });
    d.StepSeconds(0.5f);
    EXPECT_TRUE(panel->ActiveSelf()) << "a tap at (" << screen.x << ", " << screen.y << ") on " << manager->spawnedElements.front()->Name()
                                     << " shows its info:\n" << UiQuery::Dump(d.world);
}
