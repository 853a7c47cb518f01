#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {
class World;
}

// One parameter of an analytics event: a name and a text or integer value.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int64_t> value;

    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

// A named event and its parameters, in the order they are sent.
struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> params;

    friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

// Where analytics events go: the platform's analytics service. One per
// world, registered as a world service; the desktop build writes a file in
// the data folder, tests record in memory.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void LogEvent(const AnalyticsEvent& event) = 0;

    // The world's sink; a FileAnalyticsSink in its data folder when none was registered.
    static AnalyticsSink& Of(engine::World& world);
};
