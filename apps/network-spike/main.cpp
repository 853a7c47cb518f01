// vordi-network-spike: the dual network diagnostic as a headless program.
//
//   vordi-network-spike --role HostDual|ClientLan|ClientRelay
//       [--lan-ip ADDR] [--lan-port N] [--lan-bind ADDR] [--relay HOST:PORT]
//       [--join-code CODE] [--join-code-file FILE] [--frames N]
//
// The host writes its relay join code to --join-code-file (never to the log);
// a relay client takes it with --join-code. It runs at 60 frames a second on
// the wall clock, for N frames (0, the default: until killed).
#include "Network/DualNetworkManagerSpike.h"
#include "Network/RemoteRelayService.h"

#include "engine/core/Runtime.h"
#include "engine/core/World.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

// Accepts a decimal number only if it uses up the whole text: "80a" stops at the "a" and is
// refused. Empty text needs its own test, since there the end pointer also sits on the terminator.
// A number too large for long is clamped by strtol and then fails the range check of the callers
// here.
std::optional<long> Number(const std::string& text, long low, long high)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Returns the exit status, so main can report a problem and leave in one statement.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "vordi-network-spike: %s\nusage: vordi-network-spike --role HostDual|ClientLan|ClientRelay "
                         "[--lan-ip ADDR] [--lan-port N] [--lan-bind ADDR] [--relay HOST:PORT] [--join-code CODE] "
                         "[--join-code-file FILE] [--frames N]\n",
        problem.c_str());
    return 2;
}

}

int main(int argc, char** argv)
{
    engine::World world;
    world.MakeCurrent();
    engine::Runtime runtime(world);
    auto& spike = world.CreateObject("DualNetworkManagerSpike").AddComponent<DualNetworkManagerSpike>();
    // The component stays disabled while the options are stored in its fields, and is enabled once
    // after the loop, when role, addresses and relay are settled.
    spike.SetEnabled(false);
    std::string joinCodeFile;
    long frames = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so a last argument standing alone is refused before its name
        // is looked at.
        if (i + 1 >= argc) {
            return Usage(arg + " takes a value");
        }
        const std::string value = argv[++i];
        if (arg == "--role") {
            if (value == "HostDual") {
                spike.role = DualNetworkManagerSpike::Role::HostDual;
            } else if (value == "ClientLan") {
                spike.role = DualNetworkManagerSpike::Role::ClientLan;
            } else if (value == "ClientRelay") {
                spike.role = DualNetworkManagerSpike::Role::ClientRelay;
            } else {
                return Usage("--role takes HostDual, ClientLan or ClientRelay");
            }
        } else if (arg == "--lan-ip") {
            spike.lanIp = value;
        } else if (arg == "--lan-bind") {
            spike.lanBindAddress = value;
        } else if (arg == "--lan-port") {
            auto port = Number(value, 0, 65535);
            if (!port) {
                return Usage("--lan-port takes 0 to 65535");
            }
            spike.lanPort = static_cast<uint16_t>(*port);
        } else if (arg == "--relay") {
            // Splits at the last colon, so a host that itself contains colons stays whole:
            // "relayhost:7777" gives "relayhost" and 7777. Without a colon the parse is skipped,
            // because npos + 1 wraps to 0 and the whole text would be read as a port. Port 0 is
            // refused here, unlike for --lan-port.
            const auto colon = value.rfind(':');
            auto port = colon == std::string::npos ? std::nullopt : Number(value.substr(colon + 1), 1, 65535);
            if (!port) {
                return Usage("--relay takes HOST:PORT");
            }
            spike.relayService = std::make_shared<RemoteRelayService>(value.substr(0, colon), static_cast<uint16_t>(*port));
        } else if (arg == "--join-code") {
            spike.joinCode = value;
        } else if (arg == "--join-code-file") {
            joinCodeFile = value;
        } else if (arg == "--frames") {
            auto n = Number(value, 0, 100'000'000);
            if (!n) {
                return Usage("--frames takes a count");
            }
            frames = *n;
        } else {
            return Usage("unknown option " + arg);
        }
    }
    if (!joinCodeFile.empty()) {
        // The path is captured by copy. Each call truncates the file, so it holds the latest code,
        // and the temporary stream closes it before the sink returns.
        spike.joinCodeSink = [joinCodeFile](const std::string& code) { std::ofstream(joinCodeFile) << code << "\n"; };
    }
    spike.SetEnabled(true);
    constexpr float Delta = 1.0f / 60.0f;
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; frames == 0 || frame < frames; ++frame) {
        runtime.Step(Delta);
        // The deadline advances from the previous deadline, not from the current time, so a slow
        // frame is made up by shorter sleeps after it. The step stays 1/60 s however long a frame
        // took; 600 frames last about ten seconds.
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    return 0;
}
