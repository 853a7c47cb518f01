#pragma once

#include <glm/glm.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// The readable sources of the sample content (tools/contentgen/data): the
// texts by language, the paints and the catalogue. Load checks them against
// each other so that a typo in a paint key or a translation key fails the
// build instead of reaching the showroom.
class ContentSource {
public:
    struct TranslationRow {
        std::string key;
        // Language code to text; codes outside the app's table are refused.
        std::map<std::string, std::string> texts;
    };

    struct Paint {
        std::string key;
        std::string name; // translation key of the display name
        glm::vec4 baseColor { 0.0f };
        glm::vec4 colorFresnel { 0.0f };
        glm::vec4 colorFresnel2 { 0.0f };
        float fresnelPower { 1.0f };
        float fresnelPower2 { 0.9f };
        float metallic { 0.0f };
        float fresnelMetallic { 1.0f };
        float glossiness { 0.0f };
        float clearCoat { 0.95f };
        float dust { 0.14f };
        glm::vec2 tilingFlakes { 0.27f, 0.27f };
        glm::vec4 colorFlakes { 1.0f };
        float fresnelFlakes { 1.8f };
        float flakesBumpStrenght { 0.18f };
    };

    // One car as the catalogue source describes it, before a country's
    // overrides. Multilingual texts are by language code; "en" is required.
    struct Car {
        std::string carId;
        std::map<std::string, std::string> name;
        std::string definition;
        int carType { 0 };
        std::string punchLineTag;
        bool configurable { false };
        int carMinVersion { 0 };
        int version { 0 };
        std::string carRelease;
        std::vector<std::string> colors;
        // Link field name to a path under the site, "{lang}" standing for the language code.
        std::map<std::string, std::string> links;
        std::string discoverMoreTextTag;
    };

    struct CountryCar {
        std::string carId;
        std::optional<std::string> carRelease;
        bool isPromoted { false };
        std::string promotedIconHexColor;
        std::string promotedIconText;
    };

    struct Country {
        std::string name;
        // The ISO code the app knows the country by; it names the offer files.
        std::string isoCode;
        std::vector<std::string> languages; // codes, in the order the segments are written
        std::vector<CountryCar> cars;
    };

    // A configurable car's offer (offers/<carId>.json), served as it is
    // written for every country and language that lists the car.
    struct OfferVersion {
        std::string label;
        std::vector<std::string> colorCodes;
        // Equipment codes of the version's first engine, which the
        // configurator picks first.
        std::vector<std::string> firstEngineEquipment;
    };
    struct Offer {
        std::string carId;
        std::string text;
        std::vector<OfferVersion> versions;
    };

    // The language codes of the app's 25 columns, French first.
    static const std::vector<std::string>& LanguageCodes();

    // Reads translations.json, paints.json, catalogue.json and offers/ from the
    // folder; nothing, with the reason in `error`, when a file is missing,
    // malformed or inconsistent.
    static std::optional<ContentSource> Load(const std::filesystem::path& folder, std::string& error);

    std::vector<TranslationRow> translations;
    std::vector<Paint> paints;
    std::string linkBase;
    std::vector<Car> cars;
    std::vector<Country> countries;
    std::vector<Offer> offers;

    const Paint* FindPaint(const std::string& key) const;
    const Car* FindCar(const std::string& carId) const;
    const Offer* FindOffer(const std::string& carId) const;
};

}
