/*
 * Checks how DesktopDeviceLocale turns a locale text such as de_AT.UTF-8 into a region and a
 * language, how explicit overrides replace them, and which environment variable supplies the text.
 * The first two tests pass the text in directly, so they do not depend on the machine's settings.
 * The last one changes the process environment and puts it back at the end.
 */
#include "engine/platform/DeviceLocale.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using engine::DesktopDeviceLocale;
using engine::SystemLanguage;

TEST(DeviceLocale, RegionAndLanguageComeFromTheLocaleText)
{
    struct Case {
        const char* locale;
        const char* region;
        SystemLanguage language;
    };
    // Region and language are judged separately: xx_YY keeps its region although the language is
    // unknown, and en_GBR keeps English although a three-letter region is dropped. Encoding and
    // modifier suffixes do not affect either part.
    std::vector<Case> cases {
        { "de_AT.UTF-8", "AT", SystemLanguage::German },
        { "en_GB", "GB", SystemLanguage::English },
        { "pt_BR.utf8@latin", "BR", SystemLanguage::Portuguese },
        { "sr_RS@latin", "RS", SystemLanguage::SerboCroatian },
        { "nb_NO.UTF-8", "NO", SystemLanguage::Norwegian },
        { "fr", "", SystemLanguage::French },
        { "C.UTF-8", "", SystemLanguage::Unknown },
        { "POSIX", "", SystemLanguage::Unknown },
        { "", "", SystemLanguage::Unknown },
        { "xx_YY", "YY", SystemLanguage::Unknown },
        { "en_GBR", "", SystemLanguage::English },
    };
    for (auto& c : cases) {
        DesktopDeviceLocale locale(c.locale);
        EXPECT_EQ(locale.Region(), c.region) << c.locale;
        EXPECT_EQ(locale.Language(), c.language) << c.locale;
    }
}

TEST(DeviceLocale, OverridesWinAndBadOnesAreIgnoredWithAWarning)
{
    engine::TestDriver d;
    struct Case {
        const char* region;
        const char* language;
        const char* expectedRegion;
        SystemLanguage expectedLanguage;
        bool warned;
    };
    // Each case starts from de_DE.UTF-8, so DE and German in the expected columns mean that the
    // override was refused and the locale text was used.
    std::vector<Case> cases {
        { "gb", "english", "GB", SystemLanguage::English, false },
        { "BE", "nl_BE", "BE", SystemLanguage::Dutch, false },
        { "IS", "Russian", "IS", SystemLanguage::Russian, false },
        { "FRA", "", "DE", SystemLanguage::German, true },
        { "", "klingon", "DE", SystemLanguage::German, true },
        { "1A", "", "DE", SystemLanguage::German, true },
    };
    for (auto& c : cases) {
        // The driver and its log are shared by all cases, so a warning from an earlier case would
        // otherwise be found again here.
        d.world.GetLog().ClearCaptured();
        DesktopDeviceLocale locale("de_DE.UTF-8", c.region, c.language);
        EXPECT_EQ(locale.Region(), c.expectedRegion) << c.region << " / " << c.language;
        EXPECT_EQ(locale.Language(), c.expectedLanguage) << c.region << " / " << c.language;
        EXPECT_EQ(d.world.GetLog().Contains("[DeviceLocale] Ignored"), c.warned) << c.region << " / " << c.language;
    }
}

TEST(DeviceLocale, TheEnvironmentIsReadInItsOrderOfPrecedence)
{
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    // The environment belongs to the whole process, so the old values are kept for the tests that
    // run later. They are copied into strings because a pointer from getenv may become invalid
    // after setenv.
    std::vector<Saved> saved;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* v = std::getenv(name);
        // An unset variable is stored as nullopt and not as an empty text, so the loop at the end
        // can remove it again instead of leaving it set but empty.
        saved.push_back({ name, v ? std::optional<std::string>(v) : std::nullopt });
    }
    setenv("LANG", "it_IT.UTF-8", 1);
    setenv("LC_MESSAGES", "es_ES.UTF-8", 1);
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(DesktopDeviceLocale::LocaleFromEnvironment(), "es_ES.UTF-8") << "an empty LC_ALL does not count";
    setenv("LC_ALL", "fi_FI", 1);
    EXPECT_EQ(DesktopDeviceLocale::LocaleFromEnvironment(), "fi_FI") << "LC_ALL wins";
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(DesktopDeviceLocale::LocaleFromEnvironment(), "it_IT.UTF-8") << "LANG comes last";
    for (auto& s : saved) {
        if (s.value) {
            setenv(s.name, s.value->c_str(), 1);
        } else {
            unsetenv(s.name);
        }
    }
}
