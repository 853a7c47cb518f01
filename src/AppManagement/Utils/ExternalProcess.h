#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Utils {

// Starting and ending a helper process on desktop builds; the showroom
// itself never calls it. The Linux form spawns an argument vector directly,
// never through a shell.
class ExternalProcess {
public:
    // Creation flag and access right of the desktop process API, kept for
    // callers that pass them along.
    static constexpr unsigned CREATE_NO_WINDOW = 0x08000000;
    static constexpr unsigned PROCESS_ALL_ACCESS = 0x1F0FFF;

    // The new process id, or -1 with an error line. `hidden` sends its
    // output to /dev/null.
    static int Start(const std::vector<std::string>& arguments, const std::filesystem::path& directory, bool hidden);
    // 0 when the process was ended and reaped; -1 when there is no such process of ours.
    static int KillProcess(int processId);
};

}
