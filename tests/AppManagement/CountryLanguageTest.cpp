/*
 * Checks how the app settles on a country and a language: from the device on a first run, from
 * stored preferences on later runs, and from the user's explicit choice. SetCountries takes the
 * catalogue and sets the current country, an index into it, and the current language; the language
 * and ISO codes follow from these two. UpdateLanguagesSettings stores a choice and reports it to
 * analytics. Loops reuse one app object, so every row also has to override what the row before it
 * left behind.
 */
#include "AppManagerFixture.h"

#include "AppManagement/Analytics.h"

namespace {
using L = TranslationManager::Language;
using S = engine::SystemLanguage;

// The names mix upper and lower case, so lookups by name have to ignore it. Italy is left out and
// Atlantis is no real country, which gives the tests a region without an entry and an entry
// without known languages.
std::vector<CountryDescription> Catalogue()
{
    std::vector<CountryDescription> out;
    for (const char* name : { "France", "GERMANY", "UNITED-KINGDOM", "BELGIUM", "SWITZERLAND", "Atlantis" }) {
        out.push_back({ name, {} });
    }
    return out;
}
}

TEST_F(AppManagerFixture, TheFirstRunTakesTheDeviceRegionAndSystemLanguage)
{
    struct Case {
        std::string region;
        S system;
        std::string country; // "" when the catalogue lacks it
        L language;
    };
    // "GB" and "UK" lead to the same country. Iceland and an empty region fall back to France,
    // while Italy is recognised but not in the catalogue, so the index becomes -1 and the language
    // stays Italian. Icelandic, Russian and an unknown system language become English.
    std::vector<Case> cases {
        { "GB", S::English, "UNITED-KINGDOM", L::English },
        { "UK", S::German, "UNITED-KINGDOM", L::German },
        { "IS", S::Icelandic, "France", L::English },
        { "", S::Unknown, "France", L::English },
        { "DE", S::Russian, "GERMANY", L::English },
        { "CH", S::SerboCroatian, "SWITZERLAND", L::Croatian },
        { "IT", S::Italian, "", L::Italian },
    };
    for (auto& c : cases) {
        locale->region = c.region;
        locale->language = c.system;
        app->SetCountries(Catalogue());
        EXPECT_EQ(app->currentCountry, c.country.empty() ? -1 : app->GetCountryId(c.country)) << "region " << c.region;
        EXPECT_EQ(app->currentLanguage, c.language) << "region " << c.region << ", language " << engine::SystemLanguageName(c.system);
        EXPECT_FALSE(app->isLanguageChoosen) << "an automatic choice is not the user's choice";
    }
    // These two checks rely on the Italian row being the last one, since it leaves the index at
    // -1.
    EXPECT_EQ(app->GetCountryIsoCode(), "") << "no current country: no ISO code";
    EXPECT_EQ(app->GetLanguageCode(), "it") << "no current country: the language's own code";
}

TEST_F(AppManagerFixture, UnitedKingdomOnTheFirstRunGivesEnglishCodes)
{
    locale->region = "GB";
    locale->language = S::English;
    app->SetCountries(Catalogue());
    EXPECT_EQ(app->GetLanguageCode(), "en");
    EXPECT_EQ(app->GetCountryIsoCode(), "UK") << "the United Kingdom's code is UK, not GB";
    EXPECT_EQ(app->GetCountryNameInNativeLanguage(), "United Kingdom");
    EXPECT_EQ(app->GetCountryNameInNativeLanguage("switzerland"), "Schweiz / Suisse / Svizzera");
}

TEST_F(AppManagerFixture, LaterRunsUseTheStoredChoice)
{
    struct Case {
        std::string storedCountry;
        int storedLanguage;
        std::string expectedCountry;
        L expectedLanguage;
        bool stillChosen;
    };
    locale->region = "BE";
    // Belgium, the device's region, appears only when the stored country is not in the catalogue;
    // the stored language 3, Italian, survives that. Language 30 is out of range and becomes
    // English, but the user's choice still counts as made.
    std::vector<Case> cases {
        { "germany", 4, "GERMANY", L::German, true },
        { "France", 30, "France", L::English, true },
        { "Narnia", 3, "BELGIUM", L::Italian, false },
    };
    for (auto& c : cases) {
        Prefs().SetString("Country", c.storedCountry);
        Prefs().SetInt("Language", c.storedLanguage);
        // Set again for each row, because a row with a vanished country clears it.
        app->isLanguageChoosen = true;
        app->SetCountries(Catalogue());
        EXPECT_EQ(app->currentCountry, app->GetCountryId(c.expectedCountry)) << c.storedCountry;
        EXPECT_EQ(app->currentLanguage, c.expectedLanguage) << c.storedLanguage;
        EXPECT_EQ(app->isLanguageChoosen, c.stillChosen) << c.storedCountry << ": a vanished country asks the user again";
    }
}

TEST_F(AppManagerFixture, TheLanguageCodeFollowsTheCountrysLanguages)
{
    struct Case {
        std::string country;
        L language;
        std::string code;
    };
    // A language the country does not use gives way to one of the country's own: German in Belgium
    // yields "nl" and Arabic in France "fr". Atlantis has no languages to choose from, so Hebrew
    // keeps its own code.
    std::vector<Case> cases {
        { "BELGIUM", L::Dutch, "nl" },
        { "BELGIUM", L::German, "nl" },
        { "BELGIUM", L::French, "fr" },
        { "SWITZERLAND", L::Italian, "it" },
        { "France", L::Arabic, "fr" },
        { "Atlantis", L::Hebrew, "he" },
    };
    app->SetCountries(Catalogue());
    for (auto& c : cases) {
        app->currentCountry = app->GetCountryId(c.country);
        app->currentLanguage = c.language;
        EXPECT_EQ(app->GetLanguageCode(), c.code) << c.country << " / " << TranslationManager::LanguageName(c.language);
    }
}

TEST_F(AppManagerFixture, TheUsersChoiceIsStoredAndReported)
{
    d.world.CreateObject("Analytics").AddComponent<Analytics>();
    app->SetCountries(Catalogue());
    // Drops anything recorded during setup, so the count of one below belongs to the user's choice
    // alone.
    analytics->events.clear();
    app->UpdateLanguagesSettings(L::German, app->GetCountryId("SWITZERLAND"));
    EXPECT_EQ(Prefs().GetInt("LanguageChoosen"), 1);
    EXPECT_EQ(Prefs().GetInt("Language"), 4);
    EXPECT_EQ(Prefs().GetString("Country"), "SWITZERLAND") << "the catalogue's own name is stored";
    EXPECT_TRUE(app->isLanguageChoosen);
    ASSERT_EQ(analytics->events.size(), 1u);
    // The report carries the ISO code and the language's name, whereas the preferences hold the
    // catalogue name and the number 4.
    EXPECT_EQ(analytics->events[0],
        (AnalyticsEvent { "RegionalsEvent", { { "RegionalCountry", std::string("CH") }, { "RegionalLanguage", std::string("German") } } }));

    // Valid country indices here run from 0 to 5. The first two pairs break only the country; the
    // last breaks only the language, and its valid country 0 must not be stored either, so the
    // pair is accepted or refused as a whole.
    for (auto [language, country] : { std::pair { 4, 99 }, std::pair { 4, -1 }, std::pair { 25, 0 } }) {
        app->UpdateLanguagesSettings(language, country);
        EXPECT_EQ(Prefs().GetString("Country"), "SWITZERLAND") << "an index outside the tables changes nothing";
        EXPECT_EQ(Prefs().GetInt("Language"), 4);
    }
}
