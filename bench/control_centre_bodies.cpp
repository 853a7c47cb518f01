// Tracked bodies from the control centre: a stream of Body frames cut by the
// frame reader and decoded by the client, which publishes a new map of
// systems for each body (copy-on-write). Four bodies of one sensor take
// turns, as an installation tracking four players sends them.
#include "Tracking/HalvexPortal/Scripts/Network/ControlCentreClient.h"
#include "Tracking/HalvexPortal/Scripts/Network/FrameReader.h"
#include "Tracking/HalvexPortal/Scripts/Tools/LogManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace ND = Orvalis::Network::NetworkData;
using Orvalis::Network::FrameReader;
using namespace std::chrono_literals;

std::vector<uint8_t> BodyStream(int bodies, int frames)
{
    std::vector<uint8_t> stream;
    for (int i = 0; i < frames; ++i) {
        ND::BodyTrackerData body;
        body.systemId = 1;
        body.sensorId = 0;
        body.bodyData.bodyId = i % bodies;
        body.bodyData.Head = { 0.1f * static_cast<float>(i % 7), 1.7f, -1.5f, 1.0f };
        auto frame = FrameReader::BuildFrame(ND::DataType::Message, ND::BuildMessage(ND::MessageType::Body, body));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

void BM_BodyFramesDecoded(benchmark::State& state)
{
    auto root = std::filesystem::temp_directory_path() / "vordi-bench-control-centre";
    Orvalis::Log::LogManager::SetRoot(root);
    Orvalis::ControlCentreClient::Options options;
    options.checkInterval = 3600s;
    options.connectTimeout = 10ms;
    Orvalis::ControlCentreClient client(1, "127.0.0.1", "bench", options);
    const int frames = 256;
    auto stream = BodyStream(static_cast<int>(state.range(0)), frames);
    for (auto _ : state) {
        FrameReader reader;
        FrameReader::Frame frame;
        auto now = FrameReader::TimePoint {};
        // Reads of 4 KiB, as the reading thread takes them from the socket.
        for (size_t at = 0; at < stream.size(); at += 4096) {
            reader.Append(std::span<const uint8_t>(stream).subspan(at, std::min<size_t>(4096, stream.size() - at)), now);
            while (reader.Next(frame, now) == FrameReader::Result::Frame) {
                client.Decode("bench", std::move(frame.body));
            }
        }
        benchmark::DoNotOptimize(client.SystemsTrackersInfo());
    }
    state.SetItemsProcessed(state.iterations() * frames);
    client.Stop();
    Orvalis::Log::LogManager::SetRoot({});
    std::filesystem::remove_all(root);
}

}

BENCHMARK(BM_BodyFramesDecoded)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK_MAIN();
