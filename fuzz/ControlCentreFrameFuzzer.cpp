// The control centre's byte stream: cut into frames as it arrives in chunks,
// each Message frame decoded by the client into its values, events and bodies.
#include "FuzzWorld.h"

#include "Tracking/HalvexPortal/Scripts/Network/ControlCentreClient.h"
#include "Tracking/HalvexPortal/Scripts/Network/FrameReader.h"
#include "Tracking/HalvexPortal/Scripts/Tools/LogManager.h"

namespace {

using namespace std::chrono_literals;
using Orvalis::Network::FrameReader;

struct Receiver {
    Receiver()
    {
        fuzz::World();
        Orvalis::Log::LogManager::SetRoot(fuzz::TempFolder());
        // Nothing listens on port 1 of loopback, and the client tries again only after an hour.
        Orvalis::ControlCentreClient::Options options;
        options.checkInterval = 3600s;
        options.connectTimeout = 10ms;
        client = std::make_unique<Orvalis::ControlCentreClient>(1, "127.0.0.1", "fuzz", options, [this] { return now; });
        client->newExteriorConnectionState.Add([](bool, bool, bool, bool, bool, bool, bool, bool, bool, int,
                                                   Orvalis::ControlCentreClient::ProjectorFlags, Orvalis::ControlCentreClient::ProjectorFlags,
                                                   Orvalis::ControlCentreClient::ProjectorLamps) {});
        client->newCoins.Add([](int, int) {});
    }
    std::chrono::system_clock::time_point now {};
    std::unique_ptr<Orvalis::ControlCentreClient> client;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Receiver receiver;
    if (size == 0) {
        return 0;
    }
    // The first byte sets the chunk size, as reads would cut the stream.
    size_t chunk = 1 + data[0] % 64;
    FrameReader reader(1000ms);
    FrameReader::TimePoint t {};
    FrameReader::Frame frame;
    for (size_t at = 1; at < size; at += chunk) {
        reader.Append(fuzz::Bytes(data + at, std::min(chunk, size - at)), t);
        t += 1ms;
        FrameReader::Result result;
        while ((result = reader.Next(frame, t)) == FrameReader::Result::Frame) {
            if (frame.type == Orvalis::Network::NetworkData::DataType::Message) {
                receiver.client->Decode("fuzz", std::move(frame.body));
            }
        }
        if (result == FrameReader::Result::Broken) {
            break;
        }
    }
    // Each input's bodies are pruned by the next one.
    receiver.now += 1s;
    return 0;
}
