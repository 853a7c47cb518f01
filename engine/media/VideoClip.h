#pragma once

#include <string>

namespace engine {

// A video asset: the name scenes and peers refer to it by, and where its
// data is (a file path, or a file://, http:// or https:// address).
struct VideoClip {
    std::string name;
    std::string address;
};

}
