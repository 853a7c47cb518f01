#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The offer of one car for one country and language: the versions on sale
// with their engines, paints, wheels, upholsteries, accessories, equipment
// and whole-unit prices. Read whole from the JSON document that the
// download service stores; member names are the field names, unknown
// members are ignored, a missing member leaves its field empty.
namespace ConfiguratorImporter {

struct ImporterClassElement {
    std::string code;
    std::string label;
    std::string uri;
    int32_t price { 0 };
};

// type: "OPTION", "PACK", or standard equipment for any other value.
struct Equipment : ImporterClassElement {
    std::string type;
};

struct Engine : ImporterClassElement {
    std::vector<Equipment> equipments;
};

struct Wheel : ImporterClassElement {
    std::optional<bool> pack;
};

struct Upholstery : ImporterClassElement {
    std::optional<bool> pack;
};

struct Color : ImporterClassElement { };

struct Accessory : ImporterClassElement {
    std::string category;
};

struct Version : ImporterClassElement {
    std::vector<Engine> engines;
    std::vector<Color> colors;
    std::vector<Wheel> wheels;
    std::vector<Upholstery> upholsteries;
    std::vector<Accessory> axs;
    std::string currency;

    // Whether one of the wheels has exactly this code.
    bool WheelPresent(const std::string& wheelCode) const;
};

struct ImporterClass {
    std::vector<Version> versions;
    std::string label;
    std::string program;
    std::string modelSpecCode;
    std::string adminCode;
};

// The offer in `text`; nothing, with `error` saying why, when the text is
// past the outside-JSON limits, is not JSON, is not an object, or holds a
// member of the wrong type (a price that is not a 32-bit integer included).
std::optional<ImporterClass> ReadOffer(const std::string& text, std::string& error);

}
