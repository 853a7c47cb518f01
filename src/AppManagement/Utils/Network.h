#pragma once

#include <optional>
#include <string>

namespace Utils {

class Network {
public:
    // The first IPv4 address of the host; nothing, with the error line
    // "No network adapters with an IPv4 address in the system!", when there is none.
    static std::optional<std::string> GetLocalIPAddress();
};

}
