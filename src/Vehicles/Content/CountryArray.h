#pragma once

#include "Vehicles/Content/IsoDateTime.h"

#include <optional>
#include <string>
#include <vector>

// The catalogue document: per country, the cars the app offers there.
// Keys are matched without regard to letter case, unknown keys are
// ignored, and a missing key leaves its field empty (no text, 0, false, no
// list, the earliest date). A value of the wrong type fails the whole
// document.

// One car entry of a country. `name` holds "§"-separated segments and each
// link "$"-separated ones; a segment is "xx|text" or a bare text.
struct CarBundleDescription {
    std::string name;
    std::string definition;
    int carType { 0 };
    std::string punchLineTag;
    bool configurable { false };
    int carMinVersion { 0 };
    std::vector<std::string> colors;
    std::string carId;
    int version { 0 };
    // Links; nothing when the document does not give the key (or gives null).
    std::optional<std::string> productUri;
    std::optional<std::string> modelUri;
    std::optional<std::string> tryUri;
    std::optional<std::string> buyPassUri;
    std::optional<std::string> stayInformedUri;
    DateTime carRelease { IsoDateTime::Earliest() };
    bool isPromoted { false };
    std::string promotedIconHexColor;
    std::string promotedIconText;
    std::string discoverMoreTextTag;
};

// One country: its catalogue name and its cars, in display order.
struct CountryDescription {
    std::string name;
    std::vector<CarBundleDescription> cars;
};

// The document's root.
struct CountryArray {
    std::vector<CountryDescription> countries;

    // Parses the whole text; nothing, with the reason in `error`, when it is
    // past the outside-JSON limits, not JSON, a value has the wrong type or a
    // date does not parse.
    static std::optional<CountryArray> FromJson(const std::string& text, std::string& error);
    // The same, logging "[WebServer] Can't convert countries description :"
    // with the text and the reason on failure.
    static std::optional<CountryArray> Read(const std::string& text);
    // The log line of Read's refusal, for a caller that parsed with FromJson off the main thread.
    static void LogRefusal(const std::string& text, const std::string& error);
};
