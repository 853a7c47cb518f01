/*
 * Forwards the VRPNTools calls to a native library that is loaded on demand. Each wrapper names
 * its entry point and signature to Call, which asks Bind for the address; Bind opens the library
 * through Open if needed and caches the lookup. All of this shares the one Binding returned by
 * State, guarded by its mutex. The lock covers only loading and lookup and is released before the
 * native function runs.
 */
#include "Tracking/HalvexPortal/Scripts/vrpn/VRPNTools.h"

#include "engine/core/Log.h"
#include "engine/platform/SharedLibrary.h"

#include <map>
#include <mutex>

namespace Orvalis {

namespace {

// The library and the entry points bound so far; the main thread alone
// polls, the lock only keeps a stray caller safe.
struct Binding {
    std::mutex mutex;
    std::unique_ptr<engine::platform::SharedLibrary> library;
    // Tells "not tried yet" from "tried and failed", since library is null in both cases.
    bool tried { false };
    // A null value marks an entry point that was looked up and not found.
    std::map<std::string, void*> symbols;
};

Binding& State()
{
    static Binding binding;
    return binding;
}

// The caller must hold b.mutex, as Bind and Library do. The flag is set before the attempt, so a
// failed load is not repeated until Reset.
engine::platform::SharedLibrary* Open(Binding& b)
{
    if (!b.tried) {
        b.tried = true;
        const auto file = engine::platform::SharedLibrary::ExecutableFolder()
            / engine::platform::SharedLibrary::FileName(VRPNTools::LibraryName);
        auto library = std::make_unique<engine::platform::SharedLibrary>();
        std::string error;
        if (library->Open(file, error)) {
            b.library = std::move(library);
        } else {
            engine::Log::Error("[VRPN] Error: the library " + file.string() + " cannot be loaded: " + error);
        }
    }
    return b.library.get();
}

// The entry point, bound at its first call; null (logged once) when missing.
template<typename F>
F* Bind(const char* name)
{
    Binding& b = State();
    std::lock_guard lock(b.mutex);
    auto* library = Open(b);
    if (!library) {
        return nullptr;
    }
    // inserted is true only on the first request for a name, so a missing entry point is neither
    // looked up nor logged again.
    auto [it, inserted] = b.symbols.try_emplace(name, nullptr);
    if (inserted) {
        it->second = library->Symbol(name);
        if (!it->second) {
            engine::Log::Error(std::string("[VRPN] Error: the library has no entry point ") + name);
        }
    }
    // The address is untyped and nothing checks it against F, so the signature written in each
    // wrapper must match the native function exactly.
    return reinterpret_cast<F*>(it->second);
}

// When the entry point is unavailable, nothing is written through the pointer arguments, so the
// caller's records keep their contents. The c_str pointers are valid only during the call, while
// the wrapper's string is alive.
template<typename F, typename... Args>
void Call(const char* name, Args... args)
{
    if (auto* f = Bind<F>(name)) {
        f(args...);
    }
}

}

void VRPNTools::VRPNInit(const std::string& location) { Call<void(const char*)>("VRPNInit", location.c_str()); }

void VRPNTools::VRPNStop() { Call<void()>("VRPNStop"); }

void VRPNTools::VRPNLoop() { Call<void()>("VRPNLoop"); }

void VRPNTools::VRPNTrackerStart(const std::string& name, int32_t mode, int32_t max)
{
    Call<void(const char*, int32_t, int32_t)>("VRPNTrackerStart", name.c_str(), mode, max);
}

void VRPNTools::VRPNTrackerPosReport(const std::string& name, TrackerReport* report, TimeVal* time, int32_t sensor)
{
    Call<void(const char*, TrackerReport*, TimeVal*, int32_t)>("VRPNTrackerPosReport", name.c_str(), report, time, sensor);
}

void VRPNTools::VRPNAnalogStart(const std::string& name) { Call<void(const char*)>("VRPNAnalogStart", name.c_str()); }

void VRPNTools::VRPNAnalogReports(const std::string& name, AnalogReport** reports, int32_t* count, TimeVal* time, bool clear)
{
    // The flag crosses the native boundary as a 32-bit integer, true as 1 and false as 0.
    Call<void(const char*, AnalogReport**, int32_t*, TimeVal*, int32_t)>("VRPNAnalogReports", name.c_str(), reports, count, time,
        static_cast<int32_t>(clear));
}

void VRPNTools::VRPNButtonStart(const std::string& name) { Call<void(const char*)>("VRPNButtonStart", name.c_str()); }

void VRPNTools::VRPNButtonReports(const std::string& name, ButtonReport** reports, int32_t* count, TimeVal* time, int32_t button, bool clear)
{
    Call<void(const char*, ButtonReport**, int32_t*, TimeVal*, int32_t, int32_t)>("VRPNButtonReports", name.c_str(), reports, count, time,
        button, static_cast<int32_t>(clear));
}

bool VRPNTools::IsAvailable() { return Library() != nullptr; }

// Ownership stays with the Binding; Reset destroys the object, so the pointer must not be kept
// beyond it.
engine::platform::SharedLibrary* VRPNTools::Library()
{
    Binding& b = State();
    std::lock_guard lock(b.mutex);
    return Open(b);
}

void VRPNTools::Reset()
{
    Binding& b = State();
    std::lock_guard lock(b.mutex);
    // The cached addresses belong to the library being dropped, so they must go with it; otherwise
    // Bind would hand out old pointers after a reload.
    b.symbols.clear();
    b.library.reset();
    b.tried = false;
}

}
