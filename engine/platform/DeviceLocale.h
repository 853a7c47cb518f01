#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The system languages the platform can name.
enum class SystemLanguage {
    Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
    English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic,
    Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese,
    Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish,
    Ukrainian, Vietnamese, Unknown
};

const char* SystemLanguageName(SystemLanguage language);
// An ISO 639 code ("de", "DE"; "hr", "sr" and "bs" are SerboCroatian); Unknown for any other.
SystemLanguage SystemLanguageFromCode(std::string_view code);

// The device's region and system language.
class DeviceLocale {
public:
    virtual ~DeviceLocale() = default;
    // Two upper-case letters, or "" when the device has no region.
    virtual std::string Region() const = 0;
    virtual SystemLanguage Language() const = 0;
};

// Taken from the locale environment, the first set of LC_ALL, LC_MESSAGES
// and LANG ("de_AT.UTF-8" gives German and AT), with the player's
// --region and --language in front when given.
class DesktopDeviceLocale : public DeviceLocale {
public:
    struct Parsed {
        std::string language; // lower-case, "" for C, POSIX or nothing
        std::string region; // upper-case two letters, or ""
    };
    // language[_territory][.codeset][@modifier]
    static Parsed ParseLocale(std::string_view text);
    // The locale text of the environment, "" when none is set.
    static std::string LocaleFromEnvironment();

    // A region override is two letters; a language override a locale text
    // ("de", "pt_BR") or a language name ("German"). A bad override is
    // logged and ignored.
    DesktopDeviceLocale(std::string_view localeText, std::string_view regionOverride = {}, std::string_view languageOverride = {});

    std::string Region() const override { return region_; }
    SystemLanguage Language() const override { return language_; }

private:
    std::string region_;
    SystemLanguage language_ { SystemLanguage::Unknown };
};

class ScriptedDeviceLocale : public DeviceLocale {
public:
    std::string Region() const override { return region; }
    SystemLanguage Language() const override { return language; }
    std::string region { "FR" };
    SystemLanguage language { SystemLanguage::French };
};

}
