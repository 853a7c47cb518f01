#pragma once

#include <chrono>
#include <optional>

namespace engine {

// The wall clock as the showroom sees it (release dates, file freshness).
// Tests replace it with a fixed time they move by hand.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    TimePoint Now() const { return fake_ ? *fake_ : std::chrono::system_clock::now(); }
    void SetFake(TimePoint t) { fake_ = t; }
    void Advance(std::chrono::system_clock::duration d)
    {
        if (fake_) {
            *fake_ += d;
        }
    }
    void UseSystem() { fake_.reset(); }
    bool IsFake() const { return fake_.has_value(); }

    // Minutes east of UTC of the local time zone, for local-time displays.
    int utcOffsetMinutes { 0 };

private:
    std::optional<TimePoint> fake_;
};

}
