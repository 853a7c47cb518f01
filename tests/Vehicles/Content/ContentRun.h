/*
 * Runs the content managers against a local content server and gives tests the tools to drive them
 * and inspect what they did. A test based on ContentServerFixture prepares served files or faults,
 * calls Start, then steps the returned ContentApp until a condition holds. The fixture owns the
 * server and the folders, while a ContentApp owns only its world, so several starts can follow
 * each other on the same local files. Replies come in real time, which is why the stepping loops
 * sleep between frames and are bounded by wall time.
 */
#pragma once

#include "../../engine/net/ContentServerProcess.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/TranslationManager.h"
#include "Vehicles/ColorsDictionnary.h"
#include "Vehicles/Content/ContentServerSettings.h"
#include "Vehicles/Content/SpriteManager.h"
#include "Vehicles/Content/WebServer.h"

#include "engine/net/HttpClient.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/image/ImageCodec.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// One start of the showroom's content managers against a content server:
// a world on a given data folder with AppManager, TranslationManager,
// WebServer, SpriteManager and ColorsDictionnary, and what their events reported.
struct ContentApp {
    // Owns the world in which the components below are created. The raw pointers only refer to
    // those components and must not be used once this object is gone.
    engine::TestDriver d;
    AppManager* app { nullptr };
    TranslationManager* translations { nullptr };
    WebServer* web { nullptr };
    SpriteManager* sprites { nullptr };
    ColorsDictionnary* paints { nullptr };
    // One entry is added per event, so the size tells how often it fired and the value what it
    // reported. An empty vector means it has not fired yet.
    std::vector<bool> translationsEvents, colorsEvents, countriesEvents;

    // Services are registered before the first component is added, so that they are already in
    // place when the managers come up.
    ContentApp(const fs::path& dataFolder, const std::string& serverUrl, float startupTimeout)
    {
        d.world.SetDataFolder(dataFolder);
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        d.world.SetService<engine::DeviceLocale>(std::make_shared<engine::ScriptedDeviceLocale>());
        auto* world = &d.world;
        // The client gets a callable that puts its functions on the world's queue, so they run as
        // part of the world's own work instead of directly where the client hands them over.
        d.world.SetService<engine::HttpClient>(std::make_shared<engine::HttpClient>([world](auto f) { world->Queue().Post(std::move(f)); }));
        d.world.SetService<ContentServerSettings>(std::make_shared<ContentServerSettings>(ContentServerSettings { serverUrl }));
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        translations = &d.world.CreateObject("TranslationManager").AddComponent<TranslationManager>();
        sprites = &d.world.CreateObject("SpriteManager").AddComponent<SpriteManager>();
        paints = &d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        // Built inactive so the tunables are set before the chain starts.
        auto& object = d.world.CreateObject("WebServer");
        object.SetActive(false);
        web = &object.AddComponent<WebServer>();
        web->startupTimeoutSeconds = startupTimeout;
        // The handlers are attached while the object is still inactive, so no event of the chain
        // can be missed. They capture this, so a ContentApp must keep its address; Start ensures
        // that by creating it on the heap.
        web->translationsReceived.Add([this](bool e) { translationsEvents.push_back(e); });
        web->colorsReceived.Add([this](bool e) { colorsEvents.push_back(e); });
        web->countriesDescriptionReceived.Add([this](bool e) { countriesEvents.push_back(e); });
        object.SetActive(true);
    }

    // Steps frames, a little apart so that loopback replies arrive, until the predicate holds.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        // The driver's fixed delta is kept, so world time advances by that amount per frame
        // whatever the 2 ms sleep really takes.
        return RunPaced(done, limit, std::chrono::milliseconds(2));
    }
    // Frames at wall time, for tests that race time-outs against delayed replies.
    bool RunAtWallTime(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        // With measured deltas, a time-out counted in world seconds lasts about as long as a real
        // delay on the server.
        return RunPaced(done, limit, std::chrono::milliseconds(20), true);
    }
    // The limit is wall time in both modes. The predicate is checked before each step, so a
    // condition that already holds costs no frame, and a predicate may also be used to sample
    // state once per frame.
    bool RunPaced(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds pause,
        bool wallTime = false)
    {
        const float fixedDelta = d.delta;
        auto last = std::chrono::steady_clock::now();
        auto end = last + limit;
        bool ok = false;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) {
                ok = true;
                break;
            }
            if (wallTime) {
                auto now = std::chrono::steady_clock::now();
                // The first delta is close to zero because last was taken just before the loop.
                // Later ones include the pause, so they are at least about 0.02 s with a 20 ms
                // pause.
                d.delta = std::chrono::duration<float>(now - last).count();
                last = now;
            }
            d.Step();
            std::this_thread::sleep_for(pause);
        }
        // Restored so that a later fixed-step run on the same world does not inherit the last
        // measured delta.
        d.delta = fixedDelta;
        // A condition that became true in the very last step still counts. After a success the
        // predicate is not called again.
        return ok || done();
    }
    void RunFor(std::chrono::milliseconds span)
    {
        // The predicate never holds, so frames run until the span is used up, and the false result
        // is dropped.
        RunUntil([] { return false; }, span);
    }
    // The start-up chain is over, and every swatch has called back.
    bool RunStartup()
    {
        // Either event value ends the wait: true means that the chain finished, not that it
        // succeeded. Tests that care must look at the event vectors.
        return RunUntil([this] { return !countriesEvents.empty() && paints->colorsImported; });
    }
    bool Logged(const std::string& fragment) { return d.world.GetLog().Contains(fragment); }
};

// A content server over a copy of the hand-written fixtures, with its request
// log and fault switches, and a data folder that outlives each start.
struct ContentServerFixture : ::testing::Test {
    fs::path base;
    fs::path serverRoot, dataFolder, requestLog, faults;
    engine::testing::ContentServerProcess server;
    // Number of log lines already handed out by NewRequests.
    size_t logMark { 0 };

    void SetUp() override
    {
        std::random_device random;
        // The random number keeps test processes running at the same time out of each other's
        // folders.
        base = fs::temp_directory_path() / ("vordi-content-" + std::to_string(random()));
        serverRoot = base / "server";
        dataFolder = base / "data";
        requestLog = base / "requests.log";
        faults = base / "faults.json";
        fs::create_directories(serverRoot / "images");
        // The data folder starts empty, so the first start of a test finds no local copies.
        fs::create_directories(dataFolder);
        for (const char* name : { "translations.json", "colors.json", "countriesv4.json" }) {
            fs::copy_file(fs::path(VORDI_SOURCE_DIR) / "tests/fixtures/content" / name, serverRoot / name);
        }
        for (const char* swatch : { "WHITE", "RED" }) {
            engine::Image image;
            image.width = 2;
            image.height = 2;
            // 2 x 2 pixels at four bytes each make 16 bytes, all set to 200.
            image.pixels.assign(16, 200);
            ASSERT_TRUE(engine::ImageCodec::WritePng(image, serverRoot / "images" / (std::string(swatch) + ".png"))) << "swatch fixture written";
        }
        // Served documents are older than anything a start writes.
        for (auto& entry : fs::recursive_directory_iterator(serverRoot)) {
            if (entry.is_regular_file()) {
                fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(24));
            }
        }
        // An empty string means success. If the assertion fails, the test body is skipped but
        // TearDown still runs.
        std::string error = server.Start(serverRoot, requestLog, faults);
        ASSERT_TRUE(error.empty()) << "content server starts: " << error;
    }

    void TearDown() override
    {
        // The server may not be running, after a failed start or when a test stopped it. It is
        // stopped before the folder it serves from is deleted.
        if (server.IsRunning()) {
            server.Stop(SIGTERM);
        }
        // The error_code overload reports failure without throwing, so a folder that can't be
        // deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    std::unique_ptr<ContentApp> Start(float startupTimeout = 30.0f)
    {
        return std::make_unique<ContentApp>(dataFolder, server.GetBaseUrl(), startupTimeout);
    }

    // Requests logged since the last call.
    std::vector<std::string> NewRequests()
    {
        auto lines = server.ReadLog();
        // With a mark of 5 and 8 lines, the last 3 are returned and the mark becomes 8. The min
        // keeps the range valid if the log has become shorter than the mark; the result is then
        // empty.
        std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(std::min(logMark, lines.size())), lines.end());
        logMark = lines.size();
        return fresh;
    }
    static std::vector<std::string> Only(const std::vector<std::string>& requests, const std::string& method)
    {
        std::vector<std::string> out;
        for (const auto& r : requests) {
            // rfind limited to position 0 is a prefix test. The added space makes the method match
            // as a whole word.
            if (r.rfind(method + " ", 0) == 0) {
                out.push_back(r);
            }
        }
        return out;
    }
    static bool Has(const std::vector<std::string>& requests, const std::string& line)
    {
        // Compares whole lines, so callers pass method and path exactly as logged.
        return std::find(requests.begin(), requests.end(), line) != requests.end();
    }

    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk when the call returns.
    void SetFaults(const std::string& json) { std::ofstream(faults) << json; }
    // Makes a served file newer than every local copy.
    void Touch(const std::string& name) { fs::last_write_time(serverRoot / name, fs::file_time_type::clock::now() + std::chrono::hours(1)); }
    static std::string Read(const fs::path& path)
    {
        // Binary mode keeps the bytes unchanged. A file that can't be opened gives an empty
        // string.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> out;
        for (auto& entry : fs::recursive_directory_iterator(dataFolder)) {
            // Matches the mark anywhere in the last path component, and directories count as well
            // as files.
            if (entry.path().filename().string().find("_temp") != std::string::npos) {
                out.push_back(entry.path().string());
            }
        }
        return out;
    }
};
