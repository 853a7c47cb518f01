#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

class AppManager;

namespace engine {
class World;
}

// What every fuzz target shares: the one world of the process and a scratch
// folder. Inputs run one after another in the same process, so a target
// resets what an input may have changed before the next one starts, and
// nothing here depends on the wall clock.
namespace fuzz {

// The process's world, made on first use and current from then on. Its log
// goes nowhere (no stderr, no file, no capture) so that millions of inputs
// neither slow down on output nor grow memory; its clock is fixed; it has no
// data folder, so nothing is saved unless a target opens a file itself.
engine::World& World();
// The world's AppManager, made on first use: the owner of the values the app
// stores in its preferences (headset ids, language, luggage).
AppManager& App();

// A folder of this process under the system's temp folder, made on first use
// and removed when the process ends. Targets write only here.
const std::filesystem::path& TempFolder();
// Empties the scratch folder, so that each input starts from the same files.
void ClearTempFolder();

// Runs the world's queue until `done` holds: bundle opens and asset loads
// finish on the loader's worker thread and report through that queue.
void DrainUntil(engine::World& world, const std::function<bool()>& done);

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
inline std::span<const uint8_t> Bytes(const uint8_t* data, size_t size) { return { data, size }; }

}
