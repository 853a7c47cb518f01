/*
 * Turns the command line into a PlayerOptions value, or into an error text and no value. Parse
 * walks the arguments once from left to right and ends at the first bad one; a repeated option
 * overwrites the earlier one. Numbers go through ReadWhole, which checks form and range in one
 * call, and RangeText builds its messages from the same limits.
 */
#include "PlayerOptions.h"

#include "NumberText.h"

// The result is a string literal, so the caller must not free it. The text is written by hand: a
// new option or a changed default, such as 1280x720, has to be entered here as well.
const char* PlayerOptions::Usage()
{
    return "usage: vordi-showroom [options]\n"
           "  --headless                 draw off-screen, no window\n"
           "  --frames N                 run N frames, then exit\n"
           "  --data-dir DIR             settings, logs and downloaded content\n"
           "  --size WxH                 window or off-screen size (default 1280x720)\n"
           "  --script FILE              drive the run with a script\n"
           "  --server URL               content server address\n"
           "  --product-name NAME        the sync role's product name (VordiMR: the headset, which hosts)\n"
           "  --relay HOST:PORT          the relay server (vordi-relay) a headset and its tablets meet through\n"
           "  --camera-permission granted|denied|ask\n"
           "  --share-result shared|cancelled|failed\n"
           "                             what the share sheet reports (shared: the picture goes to DIR/outbox)\n"
           "  --deeplink URL             launch link\n"
           "  --region CODE              device region (two letters)\n"
           "  --language CODE            system language\n"
           "  --stall-timeout SECONDS    give up a download that stalls this long (default 30)\n"
           "  --displays N               headless: N display outputs of the --size, drawn offscreen (default 1)\n"
           "  --pose-replay FILE.jsonl   the head tracker replays this recording instead of watching a camera\n"
           "  --msaa N                   samples per pixel of the picture: 1, 2, 4 or 8 (default 4)\n"
           "  --model FILE.glb           show one model in a studio view\n"
           "  --screenshot FILE.png      with --model: write the picture and exit\n"
           "  --author TOOL              run one authoring tool headless over --content (Screenshots,\n"
           "                             ScreenshotsIso, ScreenshotsStore, ScreenshotsStoreInApp, FamilyPhoto,\n"
           "                             ColorThumbs, ExportAXSReferences, MeshStats, CarAXSTesterRuntime;\n"
           "                             UIScreenshotAutomation walks the running showroom)\n"
           "  --author-job FILE.json     run a list of authoring tools with their fields\n"
           "  --content DIR              the sample content the tools read (default: content/sample beside the player)\n"
           "  --help                     this text\n";
}

namespace {
// The smallest and largest window or off-screen side, in pixels.
constexpr int MinSide = 16;
constexpr int MaxSide = 8192;
// The longest a stalled download may be waited for: a day.
constexpr int MaxStallSeconds = 86400;
// Display outputs a headless run may draw.
constexpr int MaxDisplays = 8;

// Stores the number only if the whole text is one within [min, max]; otherwise `out` keeps its
// value and the result is false. "30" is read, while "30s", "+30" and an empty text are refused.
bool ReadWhole(std::string_view text, int& out, int min, int max)
{
    auto value = ReadNumber(text, min, max);
    out = value.value_or(out);
    return value.has_value();
}
}

std::optional<PlayerOptions> PlayerOptions::Parse(int argc, char** argv, std::string& error)
{
    PlayerOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the current one and moves `i` past it, so the loop does not
        // read it again as an option. Whatever stands there is the value, even another option: in
        // `--frames --headless` the second word is read as the number and refused. Null means the
        // command line ended, with `error` already set.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h") {
            // This only sets a flag and the parse goes on, so a bad argument after --help still
            // gives an error.
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames") {
            // The single = stores the value and tests it at once; null means value() has already
            // written `error`.
            if (!(v = value("--frames"))) {
                return std::nullopt;
            }
            // 0 is accepted, but the default of -1 cannot be typed, since it lies below the
            // minimum.
            if (!ReadWhole(v, o.frames, 0, MaxFrames)) {
                error = "--frames takes a count of frames, " + RangeText(0, MaxFrames);
                return std::nullopt;
            }
        } else if (arg == "--stall-timeout") {
            if (!(v = value("--stall-timeout"))) {
                return std::nullopt;
            }
            if (!ReadWhole(v, o.stallTimeoutSeconds, 1, MaxStallSeconds)) {
                error = "--stall-timeout takes seconds, " + RangeText(1, MaxStallSeconds);
                return std::nullopt;
            }
        } else if (arg == "--displays") {
            if (!(v = value("--displays"))) {
                return std::nullopt;
            }
            if (!ReadWhole(v, o.displays, 1, MaxDisplays)) {
                error = "--displays takes a count of displays, " + RangeText(1, MaxDisplays);
                return std::nullopt;
            }
        } else if (arg == "--msaa") {
            if (!(v = value("--msaa"))) {
                return std::nullopt;
            }
            // A power of two has one bit set, so 4 & 3 is 0 and passes, while 6 & 5 is 4 and
            // fails. The lower bound keeps out 0, which the bit test alone would accept.
            if (!ReadWhole(v, o.msaaSamples, 1, 8) || (o.msaaSamples & (o.msaaSamples - 1)) != 0) {
                error = "--msaa takes 1, 2, 4 or 8 samples";
                return std::nullopt;
            }
        } else if (arg == "--relay") {
            if (!(v = value("--relay"))) {
                return std::nullopt;
            }
            std::string_view s = v;
            // The last colon splits host from port, so a host that holds colons itself stays
            // whole: ::1:7780 gives ::1 and 7780. An empty host is refused by the test for colon
            // 0, an empty port by ReadWhole.
            auto colon = s.rfind(':');
            if (colon == std::string::npos || colon == 0 || !ReadWhole(s.substr(colon + 1), o.relayPort, 1, 65535)) {
                error = "--relay takes HOST:PORT, the port " + RangeText(1, 65535) + ", for example 127.0.0.1:7780";
                return std::nullopt;
            }
            o.relayAddress = std::string(s.substr(0, colon));
        } else if (arg == "--size") {
            if (!(v = value("--size"))) {
                return std::nullopt;
            }
            std::string_view s = v;
            auto x = s.find('x');
            // The split is at the first x, so in 1280x720x2 the height would be "720x2", which is
            // not a number as a whole and is refused.
            if (x == std::string::npos || !ReadWhole(s.substr(0, x), o.width, MinSide, MaxSide)
                || !ReadWhole(s.substr(x + 1), o.height, MinSide, MaxSide)) {
                error = "--size takes WIDTHxHEIGHT, each " + RangeText(MinSide, MaxSide) + ", for example 1280x720";
                return std::nullopt;
            }
        } else if (arg == "--data-dir" || arg == "--script" || arg == "--model" || arg == "--screenshot" || arg == "--server"
            || arg == "--camera-permission" || arg == "--share-result" || arg == "--deeplink" || arg == "--region" || arg == "--language"
            || arg == "--product-name" || arg == "--author" || arg == "--author-job" || arg == "--content"
            || arg == "--pose-replay") {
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
            } else if (arg == "--author") {
                o.author = v;
            } else if (arg == "--author-job") {
                o.authorJob = v;
            } else if (arg == "--content") {
                o.content = v;
            } else if (arg == "--product-name") {
                o.productName = v;
            } else if (arg == "--camera-permission") {
                o.cameraPermission = v;
                // The match is exact, case included, so a successful parse leaves one of these
                // three words here.
                if (o.cameraPermission != "granted" && o.cameraPermission != "denied" && o.cameraPermission != "ask") {
                    error = "--camera-permission takes granted, denied or ask";
                    return std::nullopt;
                }
            } else if (arg == "--share-result") {
                o.shareResult = v;
                if (o.shareResult != "shared" && o.shareResult != "cancelled" && o.shareResult != "failed") {
                    error = "--share-result takes shared, cancelled or failed";
                    return std::nullopt;
                }
            } else if (arg == "--deeplink") {
                o.deeplink = v;
            } else if (arg == "--region") {
                o.region = v;
            } else {
                // Of the names in the condition above, --language is the one left. A name added
                // there without a branch of its own would land here and overwrite the language.
                o.language = v;
            }
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    return o;
}
