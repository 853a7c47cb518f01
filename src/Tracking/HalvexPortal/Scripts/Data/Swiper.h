#pragma once

#include <string>

namespace Orvalis::Data {

// Card swiper settings of the control-centre installation; carried through
// unchanged by the showroom.
struct Swiper {
    bool active { false };
    bool devMode { false };
    std::string comPort { "COM5" };
    int ticketsDelayHighLow { 50 };
    int ticketsDelayLowHigh { 10 };
    int ticketsDelay { 0 };

    friend bool operator==(const Swiper&, const Swiper&) = default;
};

}
