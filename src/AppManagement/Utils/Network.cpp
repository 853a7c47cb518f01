#include "AppManagement/Utils/Network.h"

#include "engine/core/Log.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace Utils {

std::optional<std::string> Network::GetLocalIPAddress()
{
    ifaddrs* list = nullptr;
    std::optional<std::string> found;
    if (getifaddrs(&list) == 0) {
        // A loopback address is only a last resort.
        std::optional<std::string> loopback;
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) {
                continue;
            }
            char text[INET_ADDRSTRLEN] = {};
            auto* sin = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
            inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text);
            if ((ntohl(sin->sin_addr.s_addr) >> 24) == 127) {
                if (!loopback) {
                    loopback = text;
                }
            } else if (!found) {
                found = text;
            }
        }
        freeifaddrs(list);
        if (!found) {
            found = loopback;
        }
    }
    if (!found) {
        engine::Log::Error("No network adapters with an IPv4 address in the system!");
    }
    return found;
}

}
