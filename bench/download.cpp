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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// The content server helper of the tests, which finds the server binary in the build folder.
#include "../tests/engine/net/ContentServerProcess.cpp"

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
        const fs::path fixtures = fs::path(VORDI_SOURCE_DIR) / "tests" / "fixtures" / "content";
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
    // In the player the HTTP client's worker is up long before the service starts.
    d.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Warm starts and plain runs taken in turn, so that both see the same state of a
// shared machine; medians, since its stalls hit a few runs of either at random.
bool Interleaved(int pairs, double& chainMedian, double& curlMedian)
{
    auto& content = Shared();
    std::chrono::nanoseconds elapsed {};
    if (!content.error.empty() || !RunChain(content, elapsed)) { // the cold start that makes the next ones warm
        return false;
    }
    std::vector<double> chain, curl;
    for (int i = 0; i < pairs; ++i) {
        if (!RunChain(content, elapsed)) {
            return false;
        }
        chain.push_back(std::chrono::duration<double>(elapsed).count());
        const auto start = std::chrono::steady_clock::now();
        if (!PlainCurl(content)) {
            return false;
        }
        curl.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    chainMedian = Median(chain);
    curlMedian = Median(curl);
    return true;
}

}

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (chainSeconds > 0.0 && curlSeconds > 0.0) {
        std::printf("ratio download_chain/plain_curl (means of the runs above): %.2f\n", chainSeconds / curlSeconds);
    }
    double chain = 0.0;
    double curl = 0.0;
    constexpr int Pairs = 300;
    if (!Interleaved(Pairs, chain, curl)) {
        std::fprintf(stderr, "download: %s\n", Shared().error.empty() ? "a start or a plain request failed" : Shared().error.c_str());
        curl_global_cleanup();
        return 1;
    }
    std::printf("warm start %.3f ms, plain libcurl %.3f ms (medians of %d runs each, taken in turn)\n", chain * 1e3, curl * 1e3, Pairs);
    std::printf("ratio download_chain/plain_curl: %.2f\n", chain / curl);
    curl_global_cleanup();
    return 0;
}
