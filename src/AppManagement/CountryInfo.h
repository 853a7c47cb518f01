#pragma once

#include <map>
#include <string>
#include <vector>

// What the app knows of a catalogue country: its name in its own
// language(s), its two-letter code for file names, the configurator and
// analytics, and the language codes of its catalogue texts by preference.
struct CountryInfo {
    CountryInfo() = default;
    CountryInfo(std::string nativeName, std::string isoCode, std::vector<std::string> languagesCodes)
        : NativeName(std::move(nativeName))
        , IsoCode(std::move(isoCode))
        , LanguagesCodes(std::move(languagesCodes))
    {
    }

    std::string NativeName;
    std::string IsoCode;
    std::vector<std::string> LanguagesCodes;

    // The built-in table, keyed by the lower-cased catalogue name.
    static std::map<std::string, CountryInfo> BuiltInTable();
};
