#pragma once

#include "ContentServerProcess.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A fresh folder and the content server serving the build's sample content;
// both go with it. The server reads `faults` (in the folder, absent at first)
// again on every request, so a run can break and mend it while it runs.
struct SampleServer {
    explicit SampleServer(const std::string& name)
        : folder(std::filesystem::temp_directory_path() / ("vordi-e2e-" + name + "-" + std::to_string(getpid())))
        , faults(folder / "faults.json")
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        started = server.Start(std::filesystem::path(VORDI_BINARY_DIR) / "content/sample", folder / "requests.log", faults);
    }
    ~SampleServer()
    {
        server.Stop(SIGTERM);
        std::filesystem::remove_all(folder);
    }
    void SetFaults(const std::string& json) const { std::ofstream(faults) << json; }

    std::filesystem::path folder;
    std::filesystem::path faults;
    engine::testing::ContentServerProcess server;
    std::string started;
};
