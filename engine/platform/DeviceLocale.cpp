/*
 * Works out the device's language and region from a locale text and two optional overrides. The
 * constructor splits the locale text with ParseLocale, looks the language part up in the code
 * table, and then lets each override that parses replace its own half of the result. A bad
 * override costs a warning and leaves the parsed value standing. LocaleFromEnvironment supplies a
 * text for the first argument, but the constructor does not call it, so the caller joins the two.
 */
#include "engine/platform/DeviceLocale.h"

#include "engine/core/Log.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace engine {

namespace {
// Indexed by the enum's value, so the order must match SystemLanguage exactly. A name left out
// would put a null pointer at the end, which the constructor's name search would read as text.
constexpr std::array<const char*, static_cast<size_t>(SystemLanguage::Unknown) + 1> Names {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish", "Dutch",
    "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian", "Icelandic",
    "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese",
    "Romanian", "Russian", "SerboCroatian", "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish",
    "Ukrainian", "Vietnamese", "Unknown"
};

// Several codes may share a language: "iw" and "he" both give Hebrew, and "no", "nb" and "nn" all
// give Norwegian. The codes here have two letters, so a three-letter one such as "deu" comes out
// as Unknown.
constexpr std::pair<const char*, SystemLanguage> Codes[] {
    { "af", SystemLanguage::Afrikaans }, { "ar", SystemLanguage::Arabic }, { "eu", SystemLanguage::Basque },
    { "be", SystemLanguage::Belarusian }, { "bg", SystemLanguage::Bulgarian }, { "ca", SystemLanguage::Catalan },
    { "zh", SystemLanguage::Chinese }, { "cs", SystemLanguage::Czech }, { "da", SystemLanguage::Danish },
    { "nl", SystemLanguage::Dutch }, { "en", SystemLanguage::English }, { "et", SystemLanguage::Estonian },
    { "fo", SystemLanguage::Faroese }, { "fi", SystemLanguage::Finnish }, { "fr", SystemLanguage::French },
    { "de", SystemLanguage::German }, { "el", SystemLanguage::Greek }, { "he", SystemLanguage::Hebrew },
    { "iw", SystemLanguage::Hebrew }, { "hu", SystemLanguage::Hungarian }, { "is", SystemLanguage::Icelandic },
    { "id", SystemLanguage::Indonesian }, { "in", SystemLanguage::Indonesian }, { "it", SystemLanguage::Italian },
    { "ja", SystemLanguage::Japanese }, { "ko", SystemLanguage::Korean }, { "lv", SystemLanguage::Latvian },
    { "lt", SystemLanguage::Lithuanian }, { "no", SystemLanguage::Norwegian }, { "nb", SystemLanguage::Norwegian },
    { "nn", SystemLanguage::Norwegian }, { "pl", SystemLanguage::Polish }, { "pt", SystemLanguage::Portuguese },
    { "ro", SystemLanguage::Romanian }, { "ru", SystemLanguage::Russian }, { "sh", SystemLanguage::SerboCroatian },
    { "hr", SystemLanguage::SerboCroatian }, { "sr", SystemLanguage::SerboCroatian }, { "bs", SystemLanguage::SerboCroatian },
    { "sk", SystemLanguage::Slovak }, { "sl", SystemLanguage::Slovenian }, { "es", SystemLanguage::Spanish },
    { "sv", SystemLanguage::Swedish }, { "th", SystemLanguage::Thai }, { "tr", SystemLanguage::Turkish },
    { "uk", SystemLanguage::Ukrainian }, { "vi", SystemLanguage::Vietnamese },
};

// These three work on plain ASCII ranges, so the result does not shift with the C locale as
// tolower and toupper can.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Makes text from outside fit for a log line: at most 40 bytes, with control characters and
// non-ASCII bytes turned into question marks. A two-byte UTF-8 letter therefore shows as two of
// them.
std::string Printable(std::string_view s)
{
    std::string out(s.substr(0, 40));
    for (auto& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            c = '?';
        }
    }
    return out;
}
}

const char* SystemLanguageName(SystemLanguage language)
{
    // A value outside the enum, from a cast for instance, gets the name "Unknown" instead of
    // reading past the table.
    auto i = static_cast<size_t>(language);
    return i < Names.size() ? Names[i] : "Unknown";
}

SystemLanguage SystemLanguageFromCode(std::string_view code)
{
    for (auto& [c, language] : Codes) {
        if (EqualsNoCase(code, c)) {
            return language;
        }
    }
    return SystemLanguage::Unknown;
}

DesktopDeviceLocale::Parsed DesktopDeviceLocale::ParseLocale(std::string_view text)
{
    Parsed out;
    // Codeset and modifier go first, so that "C.UTF-8" is recognised as "C" below. Without either
    // mark find_first_of gives npos and the whole text stays.
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") {
        return out;
    }
    // Both separators count: "de_AT.UTF-8" is "de_AT" by now and splits at 2 into "de" and "AT",
    // and "pt-BR" splits the same way.
    auto sep = text.find_first_of("_-");
    std::string_view language = text.substr(0, sep);
    // One bad character or more than three letters leaves the language empty, yet the region is
    // still read on its own.
    bool letters = !language.empty() && language.size() <= 3;
    for (char c : language) {
        letters = letters && IsLetter(c);
    }
    if (letters) {
        for (char c : language) {
            out.language += Lower(c);
        }
    }
    if (sep != std::string_view::npos) {
        std::string_view region = text.substr(sep + 1);
        // Whatever follows the separator must be exactly two letters, so "es-419" keeps its
        // language and has no region.
        if (region.size() == 2 && IsLetter(region[0]) && IsLetter(region[1])) {
            out.region = { Upper(region[0]), Upper(region[1]) };
        }
    }
    return out;
}

std::string DesktopDeviceLocale::LocaleFromEnvironment()
{
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        // A variable set to empty text counts as unset and the next one is tried.
        if (const char* v = std::getenv(name); v && *v) {
            return v;
        }
    }
    return "";
}

DesktopDeviceLocale::DesktopDeviceLocale(std::string_view localeText, std::string_view regionOverride, std::string_view languageOverride)
{
    Parsed parsed = ParseLocale(localeText);
    region_ = parsed.region;
    language_ = SystemLanguageFromCode(parsed.language);

    if (!regionOverride.empty()) {
        if (regionOverride.size() == 2 && IsLetter(regionOverride[0]) && IsLetter(regionOverride[1])) {
            region_ = { Upper(regionOverride[0]), Upper(regionOverride[1]) };
        } else {
            Log::Warning("[DeviceLocale] Ignored region \"" + Printable(regionOverride) + "\": two letters expected");
        }
    }
    if (!languageOverride.empty()) {
        std::optional<SystemLanguage> chosen;
        // Full names are tried before codes. "Unknown" is in the table too, so it is a valid
        // override that sets the language to Unknown without a warning.
        for (size_t i = 0; i < Names.size(); ++i) {
            if (EqualsNoCase(languageOverride, Names[i])) {
                chosen = static_cast<SystemLanguage>(i);
            }
        }
        if (!chosen) {
            Parsed o = ParseLocale(languageOverride);
            // Just the language part of the override is used: "pt_BR" selects Portuguese and
            // leaves the region as it was.
            if (!o.language.empty() && SystemLanguageFromCode(o.language) != SystemLanguage::Unknown) {
                chosen = SystemLanguageFromCode(o.language);
            }
        }
        if (chosen) {
            language_ = *chosen;
        } else {
            Log::Warning("[DeviceLocale] Ignored language \"" + Printable(languageOverride) + "\": not a language code or name");
        }
    }
}

}
