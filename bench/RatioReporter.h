#pragma once

// The console report of a benchmark program that compares a path against a
// reference in the same run: it keeps each benchmark's time so that main can
// print the ratio last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs `measured` and `reference` in turn at each iteration, each on its own
// clock, so a busy spell of the shared machine weighs on both alike; their
// mean times in microseconds become the counters `measuredKey` and `referenceKey`.
template<typename Measured, typename Reference>
void TimeInTurn(benchmark::State& state, Measured measured, Reference reference, const char* measuredKey, const char* referenceKey)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration ours {}, theirs {};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        measured();
        const auto t1 = Clock::now();
        reference();
        const auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[measuredKey] = std::chrono::duration<double, std::micro>(ours).count() / n;
    state.counters[referenceKey] = std::chrono::duration<double, std::micro>(theirs).count() / n;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (auto& r : runs) {
            times_[r.benchmark_name()] = r.GetAdjustedRealTime();
            for (auto& [key, counter] : r.counters) {
                counters_[r.benchmark_name() + ":" + key] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time of `measured` over time of `reference`, by benchmark name; nothing when either did not run.
    std::optional<double> Ratio(const std::string& measured, const std::string& reference) const
    {
        auto m = times_.find(measured);
        auto r = times_.find(reference);
        if (m == times_.end() || r == times_.end() || r->second <= 0) {
            return std::nullopt;
        }
        return m->second / r->second;
    }

    // A counter a benchmark set, by the benchmark's name and the counter's; nothing when it did not run.
    std::optional<double> Counter(const std::string& name, const std::string& key) const
    {
        auto c = counters_.find(name + ":" + key);
        return c == counters_.end() ? std::nullopt : std::optional<double>(c->second);
    }

    // The smallest value of a counter over the rounds "name/1" to "name/rounds"; nothing when none ran.
    std::optional<double> BestOfRounds(const std::string& name, const std::string& key, int rounds) const
    {
        std::optional<double> best;
        for (int round = 1; round <= rounds; ++round) {
            if (auto t = Counter(name + "/" + std::to_string(round), key)) {
                best = best ? std::min(*best, *t) : *t;
            }
        }
        return best;
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
};
