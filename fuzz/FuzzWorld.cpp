#include "FuzzWorld.h"

#include "AppManagement/AppManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace fuzz {

namespace fs = std::filesystem;

engine::World& World()
{
    // Never destroyed: the process ends right after the fuzzer's last input,
    // and tearing the world down then would only race the fuzzer's own exit.
    static engine::World* world = [] {
        auto* w = new engine::World();
        w->MakeCurrent();
        w->GetLog().SetEchoToStderr(false);
        w->GetLog().SetCapture(false);
        w->GetClock().SetFake(std::chrono::system_clock::time_point(std::chrono::seconds(1767268800)));
        return w;
    }();
    return *world;
}

AppManager& App()
{
    static AppManager& app = World().CreateObject("AppManager").AddComponent<AppManager>();
    return app;
}

const fs::path& TempFolder()
{
    static const fs::path folder = [] {
        std::error_code ec;
        fs::path made = fs::temp_directory_path(ec) / ("vordi-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(made, ec);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(TempFolder(), ignored);
        });
        return made;
    }();
    return folder;
}

void ClearTempFolder()
{
    std::error_code ec;
    for (auto it = fs::directory_iterator(TempFolder(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

void DrainUntil(engine::World& world, const std::function<bool()>& done)
{
    // No limit of our own: the fuzzer's per-input timeout reports a load that never ends.
    while (true) {
        world.Queue().Drain();
        if (done()) {
            return;
        }
        std::this_thread::yield();
    }
}

}
