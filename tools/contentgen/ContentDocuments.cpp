/*
 * Turns a loaded ContentSource into JSON texts, offer files and picture ids, without touching the
 * disk. Catalogue builds its names and links through Segments, with Expand filling in the language
 * of each link. Pictures derives its ids from SplitVersions and VersionPictureId, so a change to
 * either renames the pictures. The methods keep no state, and the output follows the order of the
 * source lists because ordered_json preserves insertion order.
 */
#include "contentgen/ContentDocuments.h"

#include <nlohmann/json.hpp> // document writing
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tools {

namespace {

using Json = nlohmann::ordered_json;

// Four decimals are plenty for colours and factors, and keep the documents readable.
double Round(float v)
{
    // Works in double so that the rounding also removes float noise: 0.1f would otherwise be
    // written as 0.10000000149011612, and 0.123456 becomes 0.1235.
    return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}

Json Rgba(glm::vec4 c)
{
    return { { "r", Round(c.x) }, { "g", Round(c.y) }, { "b", Round(c.z) }, { "a", Round(c.w) } };
}

// Replaces each marker: "{lang}/cars/{lang}" with "fr" gives "fr/cars/fr". The search resumes
// behind the inserted code, so inserted text is not expanded again.
std::string Expand(std::string pattern, const std::string& code)
{
    const std::string marker = "{lang}";
    for (auto at = pattern.find(marker); at != std::string::npos; at = pattern.find(marker, at + code.size())) {
        pattern.replace(at, marker.size(), code);
    }
    return pattern;
}

// "Base;Sport;" gives "Base" and "Sport", as empty parts are dropped. Without a semicolon the
// definition itself is the one label, even when it is empty, while ";" alone gives no labels.
std::vector<std::string> SplitVersions(const std::string& definition)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const auto end = definition.find(';', start);
        parts.push_back(definition.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (parts.size() < 2) {
        return { definition };
    }
    std::vector<std::string> labels;
    for (auto& p : parts) {
        if (!p.empty()) {
            labels.push_back(p);
        }
    }
    return labels;
}

}

std::string ContentDocuments::Translations(const ContentSource& source)
{
    const auto& codes = ContentSource::LanguageCodes();
    Json rows = Json::array();
    for (const auto& row : source.translations) {
        Json strings = Json::array();
        // The cells carry no language code: position i belongs to LanguageCodes()[i]. A missing
        // text must therefore still take up its cell, or the later languages would shift.
        for (const auto& code : codes) {
            const auto it = row.texts.find(code);
            strings.push_back(it == row.texts.end() ? std::string() : it->second);
        }
        rows.push_back({ { "key", row.key }, { "translatedStrings", { { "strings", strings } } } });
    }
    const Json doc = { { "rows", { { "rowsData", rows } } } };
    return doc.dump(2) + "\n";
}

std::string ContentDocuments::Colors(const ContentSource& source)
{
    // Two parallel arrays: the paint at index i of _values belongs to the key at index i of _keys,
    // so both must grow together.
    Json keys = Json::array();
    Json values = Json::array();
    for (const auto& p : source.paints) {
        keys.push_back(p.key);
        values.push_back({
            { "name", p.name },
            { "baseColor", Rgba(p.baseColor) },
            { "colorFresnel", Rgba(p.colorFresnel) },
            { "colorFresnel2", Rgba(p.colorFresnel2) },
            { "fresnelPower", Round(p.fresnelPower) },
            { "fresnelPower2", Round(p.fresnelPower2) },
            { "metallic", Round(p.metallic) },
            { "fresnelMetallic", Round(p.fresnelMetallic) },
            { "glossiness", Round(p.glossiness) },
            { "clearCoat", Round(p.clearCoat) },
            { "dust", Round(p.dust) },
            { "tilingFlakes", { { "x", Round(p.tilingFlakes.x) }, { "y", Round(p.tilingFlakes.y) } } },
            { "colorFlakes", Rgba(p.colorFlakes) },
            { "fresnelFlakes", Round(p.fresnelFlakes) },
            { "flakesBumpStrenght", Round(p.flakesBumpStrenght) },
        });
    }
    const Json doc = { { "_keys", keys }, { "_values", values } };
    return doc.dump(2) + "\n";
}

// A language without a text of its own takes the English one. For "fr" and "de" with the texts fr
// "Voiture" and en "Car" and the separator "§", the result is "fr|Voiture§de|Car§en|Car".
std::string ContentDocuments::Segments(const std::vector<std::string>& languages, const std::map<std::string, std::string>& textByCode,
                                       const std::string& separator)
{
    std::vector<std::string> codes = languages;
    // English is appended only when the country does not list it; otherwise it keeps its place in
    // the country's order.
    if (std::find(codes.begin(), codes.end(), "en") == codes.end()) {
        codes.push_back("en");
    }
    std::string out;
    for (const auto& code : codes) {
        const auto it = textByCode.find(code);
        // The map must contain "en", since at() throws std::out_of_range without it.
        const std::string& text = it != textByCode.end() ? it->second : textByCode.at("en");
        if (!out.empty()) {
            out += separator;
        }
        out += code + "|" + text;
    }
    return out;
}

std::string ContentDocuments::Catalogue(const ContentSource& source)
{
    Json countries = Json::array();
    for (const auto& country : source.countries) {
        Json cars = Json::array();
        for (const auto& entry : country.cars) {
            // Each carId a country lists has to name a car of the source, because the result is
            // dereferenced directly.
            const ContentSource::Car& car = *source.FindCar(entry.carId);
            Json c;
            c["name"] = Segments(country.languages, car.name, "§");
            c["definition"] = car.definition;
            c["carType"] = car.carType;
            c["punchLineTag"] = car.punchLineTag;
            c["configurable"] = car.configurable;
            c["carMinVersion"] = car.carMinVersion;
            c["colors"] = car.colors;
            c["carId"] = car.carId;
            c["version"] = car.version;
            for (const char* field : { "productUri", "modelUri", "tryUri", "buyPassUri", "stayInformedUri" }) {
                const auto link = car.links.find(field);
                // A link the car does not have leaves its field out of the document altogether,
                // rather than writing an empty text.
                if (link == car.links.end()) {
                    continue;
                }
                std::map<std::string, std::string> byCode;
                // Each language gets its own address, so the English fallback in Segments is not
                // used here. With the link "a/{lang}" and French as the only language, the field
                // reads "fr|", the base, "/a/fr$en|", the base, "/a/en".
                for (const auto& code : country.languages) {
                    byCode[code] = source.linkBase + "/" + Expand(link->second, code);
                }
                byCode["en"] = source.linkBase + "/" + Expand(link->second, "en");
                c[field] = Segments(country.languages, byCode, "$");
            }
            // A release set on the country's entry takes precedence over the car's own.
            c["carRelease"] = entry.carRelease.value_or(car.carRelease);
            c["isPromoted"] = entry.isPromoted;
            c["promotedIconHexColor"] = entry.promotedIconHexColor;
            c["promotedIconText"] = entry.promotedIconText;
            c["discoverMoreTextTag"] = car.discoverMoreTextTag;
            cars.push_back(std::move(c));
        }
        countries.push_back({ { "name", country.name }, { "cars", cars } });
    }
    const Json doc = { { "countries", countries } };
    return doc.dump(2) + "\n";
}

// For the car "c1", "Édition  Sport+" becomes "c1_edition sport+": É splits into E and a combining
// accent, the accent is dropped, and the two blanks become one. If ICU cannot supply its
// normalizer, the id is just "c1_".
std::string ContentDocuments::VersionPictureId(const std::string& carId, const std::string& label)
{
    // Accents go first, as the app drops them: the letters decomposed, their marks left out.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    std::string plain;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString::fromUTF8(label), status);
        icu::UnicodeString stripped;
        // Advances by whole code points, since a character outside the basic plane takes two
        // UTF-16 units.
        for (int32_t i = 0; i < decomposed.length(); i += U16_LENGTH(decomposed.char32At(i))) {
            if (u_charType(decomposed.char32At(i)) != U_NON_SPACING_MARK) {
                stripped.append(decomposed.char32At(i));
            }
        }
        stripped.toUTF8String(plain);
    }
    std::string cleaned;
    bool blank = false;
    // The bytes are read as unsigned because std::isspace and its relatives are undefined for
    // negative values. In the C locale, bytes outside ASCII are not alphanumeric, so a letter
    // without a decomposition, such as ø, is dropped.
    for (const unsigned char c : plain) {
        if (std::isspace(c)) {
            // A blank is only remembered here and written before the next kept character. That
            // trims both ends and merges runs, even across dropped punctuation: "A - B" becomes "a
            // b", while "A-B" becomes "ab".
            blank = !cleaned.empty();
            continue;
        }
        if (!std::isalnum(c) && c != '+') {
            continue;
        }
        if (blank) {
            cleaned += ' ';
            blank = false;
        }
        cleaned += static_cast<char>(std::tolower(c));
    }
    return carId + "_" + cleaned;
}

// Ids are not made unique: a label found both in the definition and in the offer yields two equal
// entries.
std::vector<ContentDocuments::Picture> ContentDocuments::Pictures(const ContentSource& source)
{
    std::vector<Picture> out;
    for (const auto& car : source.cars) {
        // The car's own picture uses the bare carId, without a version suffix.
        out.push_back({ car.carId, car.carId, "" });
        for (const auto& label : SplitVersions(car.definition)) {
            out.push_back({ VersionPictureId(car.carId, label), car.carId, "" });
        }
        // The version chooser shows a configurable car's versions by their offer labels.
        if (const auto* offer = source.FindOffer(car.carId)) {
            for (const auto& version : offer->versions) {
                out.push_back({ VersionPictureId(car.carId, version.label), car.carId, "" });
            }
        }
    }
    for (const auto& p : source.paints) {
        out.push_back({ p.key, "", p.key });
    }
    return out;
}

// Each path gets the same offer text; only the file name varies, as in
// "cars_configs/c1/c1_FR_fr.json". Unlike in Segments, English is not added for a country that
// does not list it.
std::vector<std::pair<std::string, std::string>> ContentDocuments::Offers(const ContentSource& source)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& country : source.countries) {
        for (const auto& entry : country.cars) {
            const auto* offer = source.FindOffer(entry.carId);
            if (!offer) {
                // A car without an offer is not configurable here and produces no file.
                continue;
            }
            for (const auto& language : country.languages) {
                out.emplace_back("cars_configs/" + offer->carId + "/" + offer->carId + "_" + country.isoCode + "_" + language + ".json", offer->text);
            }
        }
    }
    return out;
}

// Each non-empty entry overwrites the primary key, so the last one wins: "red", "", "blue/black"
// gives "blue" and "black". An empty list gives two empty keys.
std::pair<std::string, std::string> ContentDocuments::DefaultPaint(const ContentSource::Car& car)
{
    std::string primary;
    std::string secondary;
    for (const auto& entry : car.colors) {
        if (entry.empty()) {
            continue;
        }
        const auto slash = entry.find('/');
        // Without a slash the position is npos, and substr takes the whole entry as the primary
        // key.
        primary = entry.substr(0, slash);
        if (slash != std::string::npos) {
            secondary = entry.substr(slash + 1);
        }
    }
    return { primary, secondary };
}

}
