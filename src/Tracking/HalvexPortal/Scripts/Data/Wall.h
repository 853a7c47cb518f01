#pragma once

#include <optional>
#include <string>

namespace Orvalis::Data {

// One physical screen of the installation, in metres in the portal root's
// frame: A lower left, B lower right, C upper left as the viewer sees them;
// the screen is the parallelogram A, B, C, B + C - A.
struct Wall {
    int systemID { 0 };
    // Channels refer to the wall by this name; a wall without one is unused.
    std::optional<std::string> name;
    float Ax { 0.0f };
    float Ay { 0.0f };
    float Az { 0.0f };
    float Bx { 0.0f };
    float By { 0.0f };
    float Bz { 0.0f };
    float Cx { 0.0f };
    float Cy { 0.0f };
    float Cz { 0.0f };

    friend bool operator==(const Wall&, const Wall&) = default;
};

}
