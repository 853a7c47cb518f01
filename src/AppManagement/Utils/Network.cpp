/*
 * Finds the host's own IPv4 address and probes the web for a connection. The address lookup
 * answers directly from the system's interface list, while the page fetch and the check built on
 * it report through a callback. The fetch reports failure as an empty text, which the check turns
 * into false.
 */
#include "AppManagement/Utils/Network.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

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
            // An interface without an address has a null ifa_addr, so this is tested before the
            // family is read.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) {
                continue;
            }
            char text[INET_ADDRSTRLEN] = {};
            auto* sin = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
            inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text);
            // ntohl puts the first octet in the top byte, so the shift by 24 leaves it alone; 127
            // marks the loopback range.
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

void Network::GetHtmlFromUri(const std::string& address, std::function<void(const std::string&)> done)
{
    auto* world = engine::World::Current();
    auto* http = world ? world->GetService<engine::HttpClient>() : nullptr;
    // Without a world or client the callback runs before this method returns.
    if (!http) {
        done("");
        return;
    }
    http->Get(address, {}, [done = std::move(done)](const engine::HttpRequest& request) {
        long status = request.GetResponseCode();
        if (!request.Succeeded() || status < 200 || status > 298) {
            done("");
            return;
        }
        std::string prefix = request.GetText().substr(0, PrefixLength);
        // The padding also keeps a successful answer with an empty body distinct from a failure.
        prefix.resize(PrefixLength, '\0');
        done(prefix);
    });
}

void Network::CheckInternet(const std::string& probeAddress, std::function<void(bool)> done)
{
    GetHtmlFromUri(probeAddress, [done = std::move(done)](const std::string& html) {
        done(!html.empty() && html.find("schema.org/WebPage") != std::string::npos);
    });
}

}
