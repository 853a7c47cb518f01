// Unscrambling a large car bundle in place against copying the same number
// of bytes with memcpy in the same run: the XOR should go at memory speed.
#include "Vehicles/Crypto.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t Size = 64u << 20;

std::vector<std::uint8_t>& Source()
{
    static std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(Size);
        for (std::size_t i = 0; i < b.size(); ++i) {
            b[i] = static_cast<std::uint8_t>(i * 131u + (i >> 9));
        }
        return b;
    }();
    return bytes;
}

void BM_Unscramble(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = Source();
    for (auto _ : state) {
        HalvexPortal::Crypto::EncryptBasicInPlace(bytes);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Size));
}
BENCHMARK(BM_Unscramble)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<std::uint8_t>& source = Source();
    // Touched first, so neither side pays for first-touch page faults.
    std::vector<std::uint8_t> target(Size, 1);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), Size);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Size));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Speed against memcpy: memcpy's time over the unscrambling's.
    if (auto ratio = reporter.Ratio("BM_Memcpy/min_time:1.000", "BM_Unscramble/min_time:1.000")) {
        std::printf("ratio unscramble/memcpy speed: %.2f (%zu MiB)\n", *ratio, Size >> 20);
    }
    benchmark::Shutdown();
    return 0;
}
