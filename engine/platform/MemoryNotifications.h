#pragma once

#include "engine/core/Event.h"
#include "engine/core/World.h"

#include <string_view>

namespace engine {

enum class MemoryUsage { Low, Medium, High, Critical };

inline std::string_view MemoryUsageName(MemoryUsage usage)
{
    switch (usage) {
    case MemoryUsage::Low:
        return "Low";
    case MemoryUsage::Medium:
        return "Medium";
    case MemoryUsage::High:
        return "High";
    case MemoryUsage::Critical:
        return "Critical";
    }
    return "Unknown";
}

// The platform's memory warnings, raised on the main thread. A desktop has
// none to give, so only a platform layer or a test raises them; listeners
// subscribe for their whole life.
class MemoryNotifications {
public:
    // The world's notifications, made and registered as a service when missing.
    static MemoryNotifications& Of(World& world) { return world.Service<MemoryNotifications>(); }

    // The system asks the app to free what it can.
    Event<> lowMemory;
    // The system's view of the app's memory use changed level.
    Event<MemoryUsage> usageChanged;
};

}
