#include "PlayerOptions.h"

#include <charconv>
#include <cstring>

const char* PlayerOptions::Usage()
{
    return "usage: vordi-showroom [options]\n"
           "  --headless                 draw off-screen, no window\n"
           "  --frames N                 run N frames, then exit\n"
           "  --data-dir DIR             settings, logs and downloaded content\n"
           "  --size WxH                 window or off-screen size (default 1280x720)\n"
           "  --script FILE              drive the run with a script\n"
           "  --server URL               content server address\n"
           "  --camera-permission granted|denied|ask\n"
           "  --deeplink URL             launch link\n"
           "  --region CODE              device region (two letters)\n"
           "  --language CODE            system language\n"
           "  --model FILE.glb           show one model in a studio view\n"
           "  --screenshot FILE.png      with --model: write the picture and exit\n"
           "  --help                     this text\n";
}

namespace {
bool ParseInt(const char* text, int& out)
{
    auto end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}
}

std::optional<PlayerOptions> PlayerOptions::Parse(int argc, char** argv, std::string& error)
{
    PlayerOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames") {
            if (!(v = value("--frames"))) {
                return std::nullopt;
            }
            if (!ParseInt(v, o.frames) || o.frames < 0) {
                error = "--frames takes a whole number of frames";
                return std::nullopt;
            }
        } else if (arg == "--size") {
            if (!(v = value("--size"))) {
                return std::nullopt;
            }
            std::string s = v;
            auto x = s.find('x');
            if (x == std::string::npos || !ParseInt(s.substr(0, x).c_str(), o.width) || !ParseInt(s.substr(x + 1).c_str(), o.height)
                || o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192) {
                error = "--size takes WIDTHxHEIGHT, for example 1280x720";
                return std::nullopt;
            }
        } else if (arg == "--data-dir" || arg == "--script" || arg == "--model" || arg == "--screenshot" || arg == "--server"
            || arg == "--camera-permission" || arg == "--deeplink" || arg == "--region" || arg == "--language") {
            if (!(v = value(arg.c_str()))) {
                return std::nullopt;
            }
            if (arg == "--data-dir") {
                o.dataDir = v;
            } else if (arg == "--script") {
                o.script = v;
            } else if (arg == "--model") {
                o.model = v;
            } else if (arg == "--screenshot") {
                o.screenshot = v;
            } else if (arg == "--server") {
                o.server = v;
            } else if (arg == "--camera-permission") {
                o.cameraPermission = v;
                if (o.cameraPermission != "granted" && o.cameraPermission != "denied" && o.cameraPermission != "ask") {
                    error = "--camera-permission takes granted, denied or ask";
                    return std::nullopt;
                }
            } else if (arg == "--deeplink") {
                o.deeplink = v;
            } else if (arg == "--region") {
                o.region = v;
            } else {
                o.language = v;
            }
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    return o;
}
