#pragma once

#include "AppManagement/AnalyticsSink.h"

#include <vector>

// Keeps every event in memory, in order: what tests read.
class AnalyticsRecorder : public AnalyticsSink {
public:
    void LogEvent(const AnalyticsEvent& event) override { events.push_back(event); }

    std::vector<AnalyticsEvent> events;
};
