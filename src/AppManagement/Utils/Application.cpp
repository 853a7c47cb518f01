/*
 * Answers questions about the build and the device from compile-time constants and small system
 * files. The product name is cut down in steps, one getter working on the result of another, and
 * the version goes from number to text and back through ParseAppVersion. The device serial is the
 * first line of an id file, or a composed text when that line cannot be had.
 */
#include "AppManagement/Utils/Application.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fstream>
#include <unistd.h>

#ifndef VORDI_APP_VERSION
#define VORDI_APP_VERSION 0
#endif

namespace Utils {

namespace {
constexpr const char* ProductName = "VordiShowroom_Android";

std::string Trim(const std::string& s)
{
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return "";
    }
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Returns the trimmed first line. An empty result comes with its cause in `error`, which is left
// untouched on success.
std::string ReadFirstLine(const std::string& file, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot open " + file + ": " + std::strerror(errno);
        return "";
    }
    std::string line;
    std::getline(in, line);
    line = Trim(line);
    if (line.empty()) {
        error = file + " is empty";
    }
    return line;
}
}

const char* Application::PlatformName(RuntimePlatform p)
{
    switch (p) {
    case RuntimePlatform::Android:
        return "Android";
    case RuntimePlatform::IPhonePlayer:
        return "IPhonePlayer";
    case RuntimePlatform::WindowsPlayer:
        return "WindowsPlayer";
    case RuntimePlatform::WebGLPlayer:
        return "WebGLPlayer";
    case RuntimePlatform::LinuxPlayer:
        return "LinuxPlayer";
    }
    return "Unknown";
}

std::string Application::GetProductName() { return ProductName; }

std::string Application::GetProductNameWithoutVersion()
{
    std::string name = GetProductName();
    auto underscore = name.find('_');
    return underscore == std::string::npos ? name : name.substr(0, underscore);
}

std::string Application::GetProductNameWithoutVersionAndSpecialCharacters()
{
    std::string name = GetProductNameWithoutVersion();
    std::erase_if(name, [](char c) { return c == '\'' || c == ' '; });
    return Trim(name);
}

std::string Application::GetAppVersion() { return std::to_string(VORDI_APP_VERSION); }

int Application::ParseAppVersion(const std::string& version)
{
    int value = 0;
    const char* begin = version.data();
    const char* end = begin + version.size();
    // from_chars takes no leading plus sign, so one is stepped over: "+12" gives 12.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The test on ptr refuses trailing characters, so "12a" gives 0 with an error line instead of
    // 12.
    if (version.empty() || ec != std::errc() || ptr != end) {
        engine::Log::Error("[VRWrapper] Error when trying to convert app version to Int : " + version);
        return 0;
    }
    return value;
}

int Application::GetAppVersionInt() { return ParseAppVersion(GetAppVersion()); }

std::string Application::GetHeadsetSerial() { return GetHeadsetSerial("/etc/machine-id", "/var/lib/dbus/machine-id"); }

std::string Application::GetHeadsetSerial(const std::string& machineIdFile, const std::string& fallbackIdFile)
{
    std::string error;
    std::string serial = ReadFirstLine(machineIdFile, error);
    if (!serial.empty()) {
        return serial;
    }
    engine::Log::Error("[QuestInfo] Error when trying to get os version & serial : " + error);
    // The extra byte leaves room for the terminator after the longest host name. When the call
    // fails the host part is empty and the text is still composed.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host) != 0) {
        host[0] = '\0';
    }
    std::string ignored;
    // For host "box" and id "4f2a" this gives "Androidbox_4f2a". A fallback file that cannot be
    // read leaves nothing after the underscore and logs no second error.
    return std::string(PlatformName(platform)) + host + "_" + ReadFirstLine(fallbackIdFile, ignored);
}

}
