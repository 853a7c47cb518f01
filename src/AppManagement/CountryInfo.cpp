/*
 * Builds the fixed table of countries, pairing each lower-case, hyphenated key with a native name,
 * a two-letter code and at least one language code. The map is returned by value and built anew on
 * each call, so a caller that looks up often should keep its copy, and changes to that copy stay
 * local.
 */
#include "AppManagement/CountryInfo.h"

// Lookups are exact, so a key must be lower-cased first, with hyphens for spaces, as in
// "czech-republic". Language order matters: Belgium tries "nl" before "fr". The codes need not
// include the country's own language: Estonia and Iceland list only "en". Iteration follows the
// sorted keys, not the order written here, and a repeated key would silently leave just one entry.
std::map<std::string, CountryInfo> CountryInfo::BuiltInTable()
{
    // NOTE: the United Kingdom's code is "UK", as the content files are named.
    return {
        { "belgium", { "België / Belgique", "BE", { "nl", "fr" } } },
        { "czech-republic", { "Česká republika", "CZ", { "cs" } } },
        { "germany", { "Deutschland", "DE", { "de" } } },
        { "denmark", { "Danmark", "DK", { "da" } } },
        { "italy", { "Italia", "IT", { "it" } } },
        { "estonia", { "Eesti", "EE", { "en" } } },
        { "ireland", { "Éire", "IE", { "en" } } },
        { "iceland", { "Ísland", "IS", { "en" } } },
        { "spain", { "España", "ES", { "es" } } },
        { "france", { "France", "FR", { "fr" } } },
        { "croatia", { "Hrvatska", "HR", { "hr" } } },
        { "latvia", { "Latvija", "LV", { "en" } } },
        { "lithuania", { "Lietuva", "LT", { "en" } } },
        { "luxembourg", { "Luxembourg / Luxemburg", "LU", { "fr" } } },
        { "hungary", { "Magyarország", "HU", { "hu" } } },
        { "malta", { "Malta", "MT", { "en" } } },
        { "netherlands", { "Nederland", "NL", { "nl" } } },
        { "norway", { "Norge", "NO", { "no" } } },
        { "austria", { "Österreich", "AT", { "de" } } },
        { "finland", { "Suomi", "FI", { "fi" } } },
        { "poland", { "Polska", "PL", { "pl" } } },
        { "portugal", { "Portugal", "PT", { "pt" } } },
        { "romania", { "România", "RO", { "ro" } } },
        { "switzerland", { "Schweiz / Suisse / Svizzera", "CH", { "de", "fr", "it" } } },
        { "serbia", { "Srbija", "RS", { "sr" } } },
        { "slovakia", { "Slovensko", "SK", { "sk" } } },
        { "slovenia", { "Slovenija", "SI", { "sl" } } },
        { "sweden", { "Sverige", "SE", { "sv" } } },
        { "turkey", { "Türkiye", "TR", { "tr" } } },
        { "united-kingdom", { "United Kingdom", "UK", { "en" } } },
        { "algeria", { "الجزائر", "DZ", { "ar", "fr" } } },
        { "morocco", { "المغرب", "MA", { "fr" } } },
        { "greece", { "Ελλάδα", "GR", { "el" } } },
        { "cyprus", { "Κύπρος / Kıbrıs", "CY", { "el", "tr" } } },
        { "bulgaria", { "България", "BG", { "bg" } } },
    };
}
