/*
 * Reads the machine's id and host name, giving a fixed text for one that cannot be had.
 */
#include "engine/platform/DeviceInfo.h"

#include <climits>
#include <fstream>
#include <unistd.h>

namespace engine {

namespace {
std::string FirstLine(const char* file)
{
    std::ifstream in(file);
    std::string line;
    if (in) {
        std::getline(in, line);
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.pop_back();
    }
    return line;
}
}

std::string DesktopDeviceInfo::DeviceUniqueIdentifier() const
{
    for (const char* file : { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
        // A missing file and a blank first line both read as empty, so either moves on to the next
        // path.
        if (auto id = FirstLine(file); !id.empty()) {
            return id;
        }
    }
    // The platform's own answer when it cannot tell.
    return "n/a";
}

std::string DesktopDeviceInfo::DeviceName() const
{
    char host[HOST_NAME_MAX + 1] = {};
    // The zeroed array and the byte held back keep a name that gethostname cuts short terminated.
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') {
        return "<unknown>";
    }
    return host;
}

}
