#pragma once

#include <optional>
#include <string>

namespace Orvalis::Data {

// One rendering channel: the part of a wall it shows, as fractions 0..1 of
// the wall's width (from A towards B) and height (from A towards C), and the
// display output it goes to. The field order X, W, Y, H is the document's.
struct Channel {
    std::optional<std::string> name;
    // The `name` of the wall the channel is drawn on.
    std::optional<std::string> screenName;
    float viewportX { 0.0f };
    float viewportW { 0.0f };
    float viewportY { 0.0f };
    float viewportH { 0.0f };
    int screen { 0 };

    friend bool operator==(const Channel&, const Channel&) = default;
};

}
