/*
 * Drives the language screen together with its two selector lists, the legal notice and the
 * settings screen, using clicks and key presses in a simulated world. A choice starts at a clicked
 * list line, passes through the selector to the screen, and is then read back from the app
 * manager, the stored preferences, the translation manager, the value texts and the recorded
 * analytics events. The fixture builds and wires everything anew for each test, and the tests rely
 * on the order in which it lists the countries and languages. Tests that compare events first
 * clear the recording, so that setup and earlier choices do not count.
 */
#include "UI/LanguageUI.h"
#include "UI/LegalsUI.h"
#include "UI/Selector.h"
#include "UI/SelectorLine.h"
#include "UI/SettingsUI.h"
#include "SelectorLineBuilder.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/TranslateText.h"
#include "AppManagement/TranslationManager.h"

#include "engine/platform/DeviceLocale.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace uitest;
using L = TranslationManager::Language;

namespace {

// The showroom's managers, a catalogue of six countries (the last one
// unknown to the built-in table), and the settings, language and legal
// screens wired as the showroom scene wires them. Belgium and Greek are
// current; the language and legal screens start hidden.
class LanguageUITest : public testing::Test {
protected:
    LanguageUITest()
    {
        // The scripted locale and the recorder are registered before the managers are created, so
        // a manager that asks for either service while starting up already finds it.
        d.world.SetService<DeviceLocale>(std::make_shared<ScriptedDeviceLocale>());
        d.world.SetService<AnalyticsSink>(analytics);
        ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        translations = &d.world.CreateObject("Translations").AddComponent<TranslationManager>();
        // One row holds 25 cells: five written here and twenty empty ones from the loop, for i
        // from 5 to 24. The tests use the German cell, "Titel".
        std::string cells = "\"Titre\",\"Title\",\"\",\"\",\"Titel\"";
        for (int i = 5; i < 25; ++i) {
            cells += ",\"\"";
        }
        translations->ImportDataFromJSON(R"({"rows":{"rowsData":[{"key":"[TITLE]","translatedStrings":{"strings":[)" + cells + "]}}]}}", true);
        // Tests name countries by their position in this list: 1 is Belgium, 2 is Greece and 5 is
        // ATLANTIS, the one without a name of its own. Reordering the list breaks them.
        app->SetCountries({ { "FRANCE", {} }, { "BELGIUM", {} }, { "GREECE", {} }, { "ALGERIA", {} }, { "TURKEY", {} }, { "ATLANTIS", {} } });
        app->currentCountry = 1;
        app->currentLanguage = L::Greek;
        showroom = &d.world.CreateObject("Showroom").AddComponent<AppUIManager>();
        // The mode passed to the listener is ignored, so each time this event fires it counts as
        // one start of the showroom.
        showroom->onAppModeChanged.Add([this](AppUIManager::AppARMode) { ++showroomStarts; });

        auto& canvas = d.world.CreateObject("Canvas");
        canvas.AddComponent<ui::Canvas>();
        d.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
        // The title sits beside the screens rather than inside one, so a change in its text shows
        // that a new language reaches beyond the language screen.
        auto& title = ui::RectTransform::Create(canvas, "Title").Owner();
        titleText = &title.AddComponent<ui::Text>();
        title.AddComponent<TranslateText>().translationTag = "[TITLE]";

        auto& settingsObject = ui::RectTransform::Create(canvas, "Settings").Owner();
        settings = &settingsObject.AddComponent<SettingsUI>();
        settingsObject.SetActive(false);

        auto& legalsObject = ui::RectTransform::Create(canvas, "Legals").Owner();
        legalsObject.SetActive(false);
        legals = &legalsObject.AddComponent<LegalsUI>();
        legals->settingsUI = &settingsObject;
        // The action captures the fixture and looks up the screen pointer at the click, so the
        // fixture has to outlive the buttons' use.
        legals->closeButton = &Button(legalsObject, "CloseButton", [this] { legals->Close(); });
        legals->validateButton = &Button(legalsObject, "ValidateButton", [this] { legals->Validate(); });

        auto& screenObject = ui::RectTransform::Create(canvas, "Languages").Owner();
        // The screen is hidden before its component is added and stays so until a test calls Show,
        // by which time every reference below has been set.
        screenObject.SetActive(false);
        screen = &screenObject.AddComponent<LanguageUI>();
        screen->settingsUI = settings;
        screen->legalsUI = legals;
        screen->closeButton = &Button(screenObject, "CloseButton", [this] { screen->Close(); });
        screen->validateButton = &Button(screenObject, "ValidateButton", [this] { screen->Validate(); });
        screen->languageValueUI = &ui::RectTransform::Create(screenObject, "LanguageValue").Owner().AddComponent<ui::Text>();
        screen->countryValueUI = &ui::RectTransform::Create(screenObject, "CountryValue").Owner().AddComponent<ui::Text>();
        screen->languageSelector = &BuildSelector(screenObject, "LanguageSelector");
        screen->countrySelector = &BuildSelector(screenObject, "CountrySelector");
        screen->languages = { L::English, L::French, L::German, L::Greek, L::Arabic, L::Turkish };
        // One frame runs here so that the new components have started before a test body uses
        // them.
        d.Step();
    }

    // Returns the scene object rather than the button component, because the screens' button
    // fields hold objects that they switch on and off. The name becomes the last part of the path
    // used for clicking.
    SceneObject& Button(SceneObject& parent, const std::string& name, std::function<void()> action)
    {
        auto& object = ui::RectTransform::Create(parent, name).Owner();
        object.AddComponent<ui::Button>().onClick.Add(std::move(action));
        return object;
    }

    bool Click(const std::string& path) { return ui::UiQuery::Click(d.world, path); }

    // Opens a list as the scene's value button does, picks a line and lets the choice arrive.
    void Choose(Selector& selector, size_t position)
    {
        // The lists start closed, and a line has to be active before it can be clicked. Positions
        // count from 0, and at() throws for one past the end instead of reading out of bounds.
        selector.Owner().SetActive(true);
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's next
        // checks still run.
        ASSERT_TRUE(ui::UiQuery::Click(d.world, selector.lines.at(position)->Owner().Path())) << "the line can be clicked";
        // The choice takes effect some time after the click. These 0.12 simulated seconds let
        // callers check the results straight away.
        d.StepSeconds(0.12f);
    }

    // Counts over the whole recording, including events from earlier rounds of a loop, unless the
    // test has cleared it.
    int Count(const std::string& eventName) const
    {
        return static_cast<int>(std::count_if(analytics->events.begin(), analytics->events.end(),
            [&](const AnalyticsEvent& e) { return e.name == eventName; }));
    }
    // The prefix matches both RegionalsEvent and RegionalsEventInit. Events keep their recorded
    // order, so comparing the result with a full list also catches extra, missing or swapped
    // events.
    std::vector<AnalyticsEvent> RegionalEvents() const
    {
        std::vector<AnalyticsEvent> out;
        for (auto& e : analytics->events) {
            if (e.name.starts_with("Regionals") || e.name == "ValidLegals") {
                out.push_back(e);
            }
        }
        return out;
    }

    // The world owns the objects behind the raw pointers below. It is declared first and so
    // destroyed last, after the other members.
    TestDriver d;
    std::shared_ptr<AnalyticsRecorder> analytics { std::make_shared<AnalyticsRecorder>() };
    AppManager* app { nullptr };
    TranslationManager* translations { nullptr };
    AppUIManager* showroom { nullptr };
    int showroomStarts { 0 };
    ui::Text* titleText { nullptr };
    SettingsUI* settings { nullptr };
    LegalsUI* legals { nullptr };
    LanguageUI* screen { nullptr };
};

// The parameter names are arguments because the first-run event uses its own, which end in Init.
AnalyticsEvent Regionals(const std::string& name, const std::string& countryParam, const std::string& country,
    const std::string& languageParam, const std::string& language)
{
    return { name, { { countryParam, country }, { languageParam, language } } };
}

}

TEST_F(LanguageUITest, ShowFillsBothListsWithTheOwnNamesInCapitalsAndMarksTheCurrentChoice)
{
    // True is the first-run form with a validate button; false is the form opened from the
    // settings, with a close button.
    screen->Show(true);
    EXPECT_TRUE(screen->Owner().ActiveSelf()) << "the screen is shown";
    EXPECT_TRUE(screen->validateButton->ActiveSelf()) << "the first run validates";
    EXPECT_FALSE(screen->closeButton->ActiveSelf()) << "and has nothing to close back to";
    EXPECT_FALSE(screen->languageSelector->Owner().ActiveSelf()) << "the language list starts closed";
    EXPECT_FALSE(screen->countrySelector->Owner().ActiveSelf()) << "the country list starts closed";

    EXPECT_EQ(LineTexts(*screen->languageSelector),
        (std::vector<std::string> { "ENGLISH", "FRANÇAIS", "DEUTSCH", "ΕΛΛΗΝΙΚΑ", "العربية", "TÜRKÇE" }))
        << "one line per offered language, its native name in its own capitals";
    // Capitals follow each country's own language: the Turkish i becomes a dotted İ, Greek loses
    // its accent and Arabic has no capitals. The sixth entry keeps its line even though its text
    // is empty, so line positions still match catalogue positions.
    EXPECT_EQ(LineTexts(*screen->countrySelector),
        (std::vector<std::string> { "FRANCE", "BELGIË / BELGIQUE", "ΕΛΛΑΔΑ", "الجزائر", "TÜRKİYE", "" }))
        << "one line per catalogue country, its own name in capitals; empty for a country the table lacks";
    for (size_t i = 0; i < screen->languageSelector->lines.size(); ++i) {
        EXPECT_EQ(screen->languageSelector->lines[i]->index, static_cast<int>(i)) << "a line's index is its position";
        EXPECT_EQ(screen->languageSelector->lines[i]->keyText, "") << "a ready-made line has no key";
    }

    // The value is the position in the list of offered languages, where Greek is 3, and not the
    // number of the language in its enum.
    EXPECT_EQ(screen->languageSelector->GetValue(), 3) << "the current language is marked";
    EXPECT_EQ(screen->countrySelector->GetValue(), 1) << "the current country is marked";
    EXPECT_EQ(screen->languageValueUI->GetText(), "ΕΛΛΗΝΙΚΑ") << "the current language's name is shown";
    EXPECT_EQ(screen->countryValueUI->GetText(), "BELGIË / BELGIQUE") << "the current country's name is shown";

    // The screen is shown a second time without being closed. Appending would give 12 lines here
    // instead of 6.
    screen->Show(false);
    EXPECT_EQ(screen->languageSelector->lines.size(), 6u) << "showing again refills rather than appends";
    EXPECT_TRUE(screen->closeButton->ActiveSelf()) << "from the settings the screen closes back";
    EXPECT_FALSE(screen->validateButton->ActiveSelf()) << "and has nothing to validate";
}

TEST_F(LanguageUITest, ACurrentLanguageNotOfferedLeavesTheFirstLineMarked)
{
    // Russian is not among the offered languages, while country 5 is in the catalogue but has no
    // name in the table. The two cases differ: the first has no line to mark, the second has a
    // line with an empty text.
    app->currentLanguage = L::Russian;
    app->currentCountry = 5;
    screen->Show(false);
    EXPECT_EQ(Marks(*screen->languageSelector), (std::vector<bool> { true, false, false, false, false, false }))
        << "the language list stays on its first line";
    // The value text comes from the current language and not from the marked line, so here it
    // differs from the line that is marked.
    EXPECT_EQ(screen->languageValueUI->GetText(), "РУССКИЙ") << "the value still names the language in force";
    EXPECT_EQ(screen->countrySelector->GetValue(), 5) << "a country the table lacks is still the current line";
    EXPECT_EQ(screen->countryValueUI->GetText(), "") << "and gets an empty value text";
}

TEST_F(LanguageUITest, ChoosingALanguageStoresItAndTranslatesTheWholeInterfaceAtOnce)
{
    screen->Show(false);
    // Drops whatever was recorded during setup and showing, so the comparison at the end sees the
    // events of this one choice.
    analytics->events.clear();
    Choose(*screen->languageSelector, 2);

    EXPECT_FALSE(screen->languageSelector->Owner().ActiveSelf()) << "the list closes on the choice";
    EXPECT_TRUE(screen->Owner().ActiveSelf()) << "the screen stays open";
    EXPECT_EQ(app->currentLanguage, L::German) << "the chosen language is current";
    // The default of -1 makes a missing entry show up as a failure instead of passing for a stored
    // language.
    EXPECT_EQ(d.world.GetPrefs().GetInt("Language", -1), static_cast<int>(L::German)) << "and stored at once";
    EXPECT_EQ(translations->currentLanguage, L::German) << "the translation manager switched";
    EXPECT_EQ(titleText->GetText(), "Titel") << "texts elsewhere are re-translated before any validation";
    EXPECT_EQ(screen->languageValueUI->GetText(), "DEUTSCH") << "the value shows the new language";
    // The event carries the country code and the plain language name, not the native names on
    // screen. The country is included although only the language changed.
    EXPECT_EQ(RegionalEvents(), (std::vector<AnalyticsEvent> { Regionals("RegionalsEvent", "RegionalCountry", "BE", "RegionalLanguage", "German") }))
        << "the stored choice is logged once, with no first-run event";
}

TEST_F(LanguageUITest, ChoosingACountryStoresItAndForcesTheCatalogueRebuildEvenForTheSameCountry)
{
    screen->Show(false);
    Choose(*screen->countrySelector, 2);
    EXPECT_FALSE(screen->countrySelector->Owner().ActiveSelf()) << "the list closes on the choice";
    EXPECT_EQ(app->currentCountry, 2) << "the chosen country is current";
    EXPECT_EQ(d.world.GetPrefs().GetString("Country", ""), "GREECE") << "and stored at once by its catalogue name";
    EXPECT_TRUE(settings->forceUpdateCars) << "the catalogue is rebuilt when the settings close";
    EXPECT_EQ(screen->countryValueUI->GetText(), "ΕΛΛΑΔΑ") << "the value shows the new country";
    EXPECT_EQ(app->currentLanguage, L::Greek) << "the language is kept";

    // The flag is cleared by hand, so it can be true again only if the second choice of the same
    // line sets it.
    settings->forceUpdateCars = false;
    Choose(*screen->countrySelector, 2);
    EXPECT_TRUE(settings->forceUpdateCars) << "the same country again still forces the rebuild";
}

TEST_F(LanguageUITest, FirstRunChainValidatesTheLanguageThenTheLegalNoticeAndStartsTheShowroomOnce)
{
    screen->Show(true);
    Choose(*screen->languageSelector, 1);
    ASSERT_EQ(app->currentLanguage, L::French);
    // Choosing French has already logged a RegionalsEvent. After this clearing, the one expected
    // below must come from validating.
    analytics->events.clear();

    ASSERT_TRUE(Click("Canvas/Languages/ValidateButton"));
    EXPECT_FALSE(screen->Owner().ActiveSelf()) << "validating hides the language screen";
    EXPECT_TRUE(legals->Owner().ActiveSelf()) << "and opens the legal notice";
    EXPECT_TRUE(legals->isFromInit) << "in its first-run form";
    EXPECT_TRUE(legals->validateButton->ActiveSelf()) << "with its validate button";
    EXPECT_FALSE(legals->closeButton->ActiveSelf()) << "and without its close button";
    // No country was picked in this test, so Belgium here comes from the line marked when the
    // screen was shown.
    EXPECT_EQ(d.world.GetPrefs().GetString("Country", ""), "BELGIUM") << "the selectors' values are stored";
    EXPECT_EQ(d.world.GetPrefs().GetInt("Language", -1), static_cast<int>(L::French)) << "the offered language at the marked line is stored";
    EXPECT_EQ(showroomStarts, 0) << "the showroom waits for the legal notice";

    ASSERT_TRUE(Click("Canvas/Legals/ValidateButton"));
    EXPECT_FALSE(legals->Owner().ActiveSelf()) << "validating hides the legal notice";
    EXPECT_EQ(showroomStarts, 1) << "and starts the showroom once";
    EXPECT_FALSE(settings->Owner().ActiveSelf()) << "the settings screen stays closed";
    EXPECT_EQ(RegionalEvents(),
        (std::vector<AnalyticsEvent> {
            Regionals("RegionalsEvent", "RegionalCountry", "BE", "RegionalLanguage", "French"),
            Regionals("RegionalsEventInit", "RegionalCountryInit", "BE", "RegionalLanguageInit", "French"),
            { "ValidLegals", {} },
        }))
        << "the stored choice, one first-run regional event and one legal validation, in that order";
    EXPECT_EQ(Count("RegionalsEventInit"), 1) << "exactly one first-run regional event";
    EXPECT_EQ(Count("ValidLegals"), 1) << "exactly one legal validation";
}

TEST_F(LanguageUITest, BackKeyClosesTheLanguageListThenTheCountryListThenTheScreen)
{
    for (bool fromInit : { false, true }) {
        SCOPED_TRACE(fromInit ? "first run" : "from the settings");
        // The last key press of the first round opens the settings screen. Hiding it again keeps
        // the second round from passing on that leftover state.
        settings->Owner().SetActive(false);
        screen->Show(fromInit);
        // Both lists are opened at once to fix the order of closing: each key press may close one
        // layer, and the language list goes before the country list.
        screen->languageSelector->Owner().SetActive(true);
        screen->countrySelector->Owner().SetActive(true);

        d.PressKey(Key::Escape);
        EXPECT_FALSE(screen->languageSelector->Owner().ActiveSelf()) << "first the open language list closes";
        EXPECT_TRUE(screen->countrySelector->Owner().ActiveSelf()) << "the country list stays open";
        EXPECT_TRUE(screen->Owner().ActiveSelf()) << "the screen stays";

        d.PressKey(Key::Escape);
        EXPECT_FALSE(screen->countrySelector->Owner().ActiveSelf()) << "then the open country list closes";
        EXPECT_TRUE(screen->Owner().ActiveSelf()) << "the screen still stays";

        d.PressKey(Key::Escape);
        EXPECT_FALSE(screen->Owner().ActiveSelf()) << "then the screen closes";
        EXPECT_TRUE(settings->Owner().ActiveSelf()) << "back to the settings screen";
        EXPECT_FALSE(legals->Owner().ActiveSelf()) << "the legal notice is not opened";
    }
    EXPECT_EQ(Count("RegionalsEventInit"), 0) << "closing is not validating";
}

TEST_F(LanguageUITest, BackKeyKeepsTheScreenWhenThereIsNoSettingsScreenToGoBackTo)
{
    // Without a settings screen there is nowhere to return to, so closing would leave the user
    // with no screen at all.
    screen->settingsUI = nullptr;
    screen->Show(true);
    d.PressKey(Key::Escape);
    EXPECT_TRUE(screen->Owner().ActiveSelf()) << "the first run keeps its only way to choose";
    screen->Validate();
    EXPECT_TRUE(legals->Owner().ActiveSelf()) << "and can still go on to the legal notice";
}

TEST_F(LanguageUITest, BackKeyOnTheLegalNoticeStartsTheShowroomAtTheFirstRunOnlyAndNeverValidates)
{
    struct Case {
        bool fromInit;
        int starts;
        bool settingsShown;
    };
    for (const Case& c : { Case { true, 1, false }, Case { false, 0, true } }) {
        SCOPED_TRACE(c.fromInit ? "first run" : "from the settings");
        // The first round starts the showroom once. Without this reset the second round would see
        // 1 where it expects 0.
        showroomStarts = 0;
        settings->Owner().SetActive(false);
        // The notice is shown directly, without the language screen, so the flag given here alone
        // decides where closing leads.
        legals->Show(c.fromInit);
        EXPECT_EQ(legals->closeButton->ActiveSelf(), !c.fromInit) << "the close button is shown from the settings only";

        d.PressKey(Key::Escape);
        EXPECT_FALSE(legals->Owner().ActiveSelf()) << "the back key closes the notice";
        EXPECT_EQ(showroomStarts, c.starts) << "the showroom starts only when the notice was the first-run one";
        EXPECT_EQ(settings->Owner().ActiveSelf(), c.settingsShown) << "the settings come back only when the notice came from them";
    }
    EXPECT_EQ(Count("ValidLegals"), 0) << "closing is not validating";
}

TEST_F(LanguageUITest, WithoutAnAppManagerTheListsAreFilledButNothingIsSelected)
{
    // The step lets the destruction finish before the instance is checked. The fixture's app
    // pointer must not be used after this.
    d.world.Destroy(app->Owner());
    d.Step();
    ASSERT_EQ(AppManager::instance(), nullptr);

    screen->Show(false);
    // The languages come from the screen's own list and need no manager, whereas the countries
    // come from the manager's catalogue.
    EXPECT_EQ(screen->languageSelector->lines.size(), 6u) << "the offered languages are listed";
    // Here even the first line stays unmarked, unlike the case of a current language that is not
    // offered.
    EXPECT_EQ(Marks(*screen->languageSelector), std::vector<bool>(6, false)) << "no language is marked";
    EXPECT_TRUE(screen->countrySelector->lines.empty()) << "without a catalogue there is no country to list";
    EXPECT_EQ(screen->languageValueUI->GetText(), "") << "no value is shown";
}
