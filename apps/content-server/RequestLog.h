#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

namespace contentserver {

// One line per request, "METHOD /path", flushed at once so that a test can
// read the log while the server runs. The file starts empty on each run.
class RequestLog {
public:
    explicit RequestLog(const std::filesystem::path& file);

    bool IsOpen() const { return out_.is_open(); }
    // Called from the server's handler threads.
    void Write(std::string_view method, std::string_view path);

private:
    std::mutex mutex_;
    std::ofstream out_;
};

}
