#pragma once

#include <string>

namespace Utils {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, WebGLPlayer, LinuxPlayer };

// The build's platform, product and version, fixed at build time.
class Application {
public:
    // This is the phone and tablet build, run on Linux.
    static constexpr RuntimePlatform platform = RuntimePlatform::Android;
    static const char* PlatformName(RuntimePlatform p);

    static std::string GetProductName();
    // The product name up to its first "_".
    static std::string GetProductNameWithoutVersion();
    // The above without "'" and blanks, trimmed.
    static std::string GetProductNameWithoutVersionAndSpecialCharacters();
    static std::string GetAppVersion();
    // The version text as a decimal integer; 0 with an error line when it cannot be read.
    static int GetAppVersionInt();
    static int ParseAppVersion(const std::string& version);
    // The device's hardware serial (the machine id here), or a composed fallback.
    static std::string GetHeadsetSerial();
    static std::string GetHeadsetSerial(const std::string& machineIdFile, const std::string& fallbackIdFile);
};

}
