#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opens a web link in the system's browser. Only http and https links are
// accepted: anything else (file:, javascript:, a custom scheme, control
// characters or blanks) is refused with an error line.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the link was handed to the system.
    virtual bool OpenURL(const std::string& url) = 0;

    static bool IsOpenable(std::string_view url);
};

// Spawns xdg-open with the link as its only argument (no shell) and reaps
// the children it started.
class DesktopUrlOpener : public UrlOpener {
public:
    DesktopUrlOpener() = default;
    ~DesktopUrlOpener() override;
    DesktopUrlOpener(const DesktopUrlOpener&) = delete;
    DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

    bool OpenURL(const std::string& url) override;
    // The opener program; a test may point it at a harmless one.
    std::string program { "xdg-open" };

private:
    void ReapFinished();
    std::vector<int> children_;
};

// For tests and headless runs: records and logs the links it was asked to
// open, and opens none.
class ScriptedUrlOpener : public UrlOpener {
public:
    bool OpenURL(const std::string& url) override;
    std::vector<std::string> opened;
};

}
