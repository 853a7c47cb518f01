// A warm start of the content download chain (translations and paints
// revalidated by HEAD, the catalogue fetched and parsed, each handed to
// AppManager) against the content server on loopback, and the same three
// requests made with plain libcurl calls: what the routines, the frame loop
// and the local-copy handling cost on top of the transfers.
#include "AppManagement/AppManager.h"
#include "Vehicles/Content/ContentServerSettings.h"
#include "Vehicles/Content/WebServer.h"

#include "engine/net/HttpClient.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/testing/TestDriver.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h> // the plain reference

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path ExeDir()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

}

// The content server helper of the tests, which finds the server binary beside this program.
#define VORDI_BINARY_DIR ExeDir()
#include "../tests/engine/net/ContentServerProcess.cpp"
#undef VORDI_BINARY_DIR

namespace {

struct Content {
    fs::path base;
    fs::path data;
    engine::testing::ContentServerProcess server;
    std::string error;

    Content()
    {
        std::random_device random;
        base = fs::temp_directory_path() / ("vordi-bench-download-" + std::to_string(random()));
        data = base / "data";
        fs::create_directories(base / "server");
        fs::create_directories(data);
        const fs::path fixtures = ExeDir() / ".." / "tests" / "fixtures" / "content";
        for (const char* name : { "translations.json", "colors.json", "countriesv4.json" }) {
            std::error_code ec;
            fs::copy_file(fixtures / name, base / "server" / name, ec);
            if (ec) {
                error = "fixture missing: " + (fixtures / name).string();
                return;
            }
            fs::last_write_time(base / "server" / name, fs::file_time_type::clock::now() - std::chrono::hours(24));
        }
        error = server.Start(base / "server", base / "requests.log", base / "faults.json");
    }
    ~Content()
    {
        if (server.IsRunning()) {
            server.Stop(SIGTERM);
        }
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

Content& Shared()
{
    static Content content;
    return content;
}

// One start of the chain on the shared data folder; true when the catalogue arrived.
bool RunChain(Content& content, std::chrono::nanoseconds& elapsed)
{
    engine::TestDriver d;
    d.world.SetDataFolder(content.data);
    d.world.GetLog().SetEchoToStderr(false);
    d.world.SetService<engine::DeviceLocale>(std::make_shared<engine::ScriptedDeviceLocale>());
    auto* world = &d.world;
    d.world.SetService<engine::HttpClient>(std::make_shared<engine::HttpClient>([world](auto f) { world->Queue().Post(std::move(f)); }));
    d.world.SetService<ContentServerSettings>(std::make_shared<ContentServerSettings>(ContentServerSettings { content.server.GetBaseUrl() }));
    d.world.CreateObject("AppManager").AddComponent<AppManager>();
    auto& object = d.world.CreateObject("WebServer");
    object.SetActive(false);
    auto& web = object.AddComponent<WebServer>();
    web.startupTimeoutSeconds = 1e6f;
    bool done = false;
    bool ok = false;
    web.countriesDescriptionReceived.Add([&](bool error) {
        done = true;
        ok = !error;
    });
    auto start = std::chrono::steady_clock::now();
    object.SetActive(true);
    auto limit = start + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < limit) {
        d.Step();
    }
    elapsed = std::chrono::steady_clock::now() - start;
    return ok;
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }
size_t ToFile(char* data, size_t size, size_t count, void* file) { return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size; }

// The same three requests, one easy handle reused so connections are kept as the client keeps them.
bool PlainCurl(Content& content)
{
    CURL* curl = curl_easy_init();
    if (!curl) {
        return false;
    }
    const std::string base = content.server.GetBaseUrl();
    bool ok = true;
    for (const char* name : { "/translations.json", "/colors.json" }) {
        curl_easy_setopt(curl, CURLOPT_URL, (base + name).c_str());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Discard);
        ok = ok && curl_easy_perform(curl) == CURLE_OK;
    }
    const fs::path temp = content.base / "plain_countries.json";
    FILE* file = std::fopen(temp.c_str(), "wb");
    curl_easy_setopt(curl, CURLOPT_URL, (base + "/countriesv4.json").c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    ok = ok && file && curl_easy_perform(curl) == CURLE_OK;
    if (file) {
        std::fclose(file);
    }
    curl_easy_cleanup(curl);
    return ok;
}

double chainSeconds = 0.0;
double curlSeconds = 0.0;

void BM_DownloadChainWarmStart(benchmark::State& state)
{
    auto& content = Shared();
    if (!content.error.empty()) {
        state.SkipWithError(content.error.c_str());
        return;
    }
    std::chrono::nanoseconds elapsed {};
    if (!RunChain(content, elapsed)) { // the cold start that makes the next ones warm
        state.SkipWithError("the first start did not fetch the catalogue");
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        if (!RunChain(content, elapsed)) {
            state.SkipWithError("a warm start did not fetch the catalogue");
            return;
        }
        double s = std::chrono::duration<double>(elapsed).count();
        state.SetIterationTime(s);
        total += s;
    }
    chainSeconds = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DownloadChainWarmStart)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainCurl(benchmark::State& state)
{
    auto& content = Shared();
    if (!content.error.empty()) {
        state.SkipWithError(content.error.c_str());
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!PlainCurl(content)) {
            state.SkipWithError("a plain request failed");
            return;
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        total += s;
    }
    curlSeconds = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainCurl)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (chainSeconds > 0.0 && curlSeconds > 0.0) {
        std::printf("ratio download_chain/plain_curl: %.2f\n", chainSeconds / curlSeconds);
    }
    curl_global_cleanup();
    return 0;
}
