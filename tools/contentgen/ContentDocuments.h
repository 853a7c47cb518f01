#pragma once

#include "contentgen/ContentSource.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// Turns the content sources into the three documents the showroom fetches
// from the content server, as text, and names the pictures they imply.
class ContentDocuments {
public:
    // translations.json: {"rows":{"rowsData":[{"key":..,"translatedStrings":{"strings":[25 texts]}}]}}.
    // A language without a text of its own gets an empty cell, so the app
    // keeps whatever it holds for that cell and otherwise shows English.
    static std::string Translations(const ContentSource& source);
    // colors.json: {"_keys":[..],"_values":[paint records]}, in source order.
    static std::string Colors(const ContentSource& source);
    // countriesv4.json: {"countries":[{"name":..,"cars":[..]}]}.
    static std::string Catalogue(const ContentSource& source);

    // A catalogue text in its multilingual form: one "code|text" segment per
    // language of the country, then English, joined by the separator.
    static std::string Segments(const std::vector<std::string>& languages, const std::map<std::string, std::string>& textByCode,
                                const std::string& separator);

    // The offers as the content server serves them: a path under the content
    // root (cars_configs/<carId>/<carId>_<ISO>_<language>.json) and the text,
    // for every language of every country that lists a configurable car.
    static std::vector<std::pair<std::string, std::string>> Offers(const ContentSource& source);

    // Picture ids (file names under images/ without ".png").
    struct Picture {
        std::string id;
        std::string carId;      // the car shown; empty for a swatch
        std::string paintKey;   // the swatch's paint; empty for a car
    };
    // One per car, one per version label of each car (the labels of a
    // ";"-separated definition, else the definition itself, and the offer's
    // labels) and one swatch per paint.
    static std::vector<Picture> Pictures(const ContentSource& source);
    // carId + "_" + the label cleaned (accents dropped; letters, digits,
    // blanks and "+"; runs of blanks made one, ends trimmed) and lower-cased.
    static std::string VersionPictureId(const std::string& carId, const std::string& label);
    // Default paint of a car: the primary and secondary keys of the last
    // non-empty entry of its list (secondary empty for a one-colour paint).
    static std::pair<std::string, std::string> DefaultPaint(const ContentSource::Car& car);
};

}
