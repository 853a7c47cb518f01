#pragma once

// The console report of a benchmark program that compares a path against a
// reference in the same run: it keeps each benchmark's time so that main can
// print the ratio last.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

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

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
};
