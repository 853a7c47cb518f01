#pragma once

#include <optional>
#include <string>

namespace Orvalis::Data {

// A lighting device of the control-centre installation; carried through
// unchanged by the showroom.
struct DMXDevice {
    int universe { 0 };
    int address { 0 };
    std::optional<std::string> type;

    friend bool operator==(const DMXDevice&, const DMXDevice&) = default;
};

}
