#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Utils {

class Network {
public:
    // The first IPv4 address of the host; nothing, with the error line
    // "No network adapters with an IPv4 address in the system!", when there is none.
    static std::optional<std::string> GetLocalIPAddress();

    // GET of the address through the world's HTTP client: with a status of
    // 200 to 298 the first 80 characters of the body (a shorter body is
    // padded with NUL characters); anything else, or a failure, the empty text.
    static void GetHtmlFromUri(const std::string& address, std::function<void(const std::string&)> done);

    // Connected when the probe page's first 80 characters hold "schema.org/WebPage".
    // The probe address is a setting of the caller.
    static void CheckInternet(const std::string& probeAddress, std::function<void(bool)> done);

    static constexpr size_t PrefixLength = 80;
};

}
