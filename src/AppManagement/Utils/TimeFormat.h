#pragma once

#include <string>

namespace Utils {

class Time {
public:
    // "mm:ss" or "mm:ss:hh": whole minutes, then the seconds and the
    // hundredths each rounded half to even, at least two digits each
    // (so 59.5 s gives "00:60").
    static std::string SecondsToString(float seconds, bool withHundredths);
};

}
