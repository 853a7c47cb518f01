// A car load as the player lives it, from the tap to the car on screen:
// CarsSpawner reads, unscrambles and opens the bundle, instantiates the car
// and a listener shows it, in a world drawn headless and paced at 60 frames
// a second. It runs on the largest sample car's bundle and on a 64 MiB
// bundle made from it, each in a fresh world and GL context, and prints the
// longest frame against the median frame of the same load.
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarsSpawner.h"
#include "Vehicles/Crypto.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/testing/TestDriver.h"

#include "common/BundleScrambler.h" // the packer's scrambler, so the big bundle is packed as the content server's are
#include "../tests/engine/assets/TestArchives.h" // the zip archive, made as the bundle tests make theirs

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr auto FramePeriod = std::chrono::microseconds(16'667);
constexpr std::size_t BigBundleSize = 64u << 20;
constexpr int LaterFrames = 30;

fs::path ExeDir()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The largest scrambled car bundle the build generated (texture bundles aside).
fs::path LargestSampleBundle(const fs::path& cars)
{
    fs::path best;
    std::uintmax_t bestSize = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cars, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && !name.ends_with("_textures") && e.file_size() > bestSize) {
            best = e.path();
            bestSize = e.file_size();
        }
    }
    return best;
}

// The car's model stored as the packer stores it, beside incompressible
// padding up to BigBundleSize, scrambled with the build's phrase.
Bytes BigBundle(const std::string& carId, const Bytes& glb)
{
    Bytes padding(BigBundleSize > glb.size() + 4096 ? BigBundleSize - glb.size() - 4096 : 0);
    std::mt19937_64 random(13);
    for (std::size_t i = 0; i + 8 <= padding.size(); i += 8) {
        const std::uint64_t word = random();
        std::memcpy(padding.data() + i, &word, 8);
    }
    Bytes zip = engine::testing::MakeZip({ { carId + ".glb", glb, true }, { "padding.bin", padding, true } });
    tools::BundleScrambler::ScrambleInPlace(zip, HalvexPortal::Crypto::passPhrase);
    return zip;
}

struct Frame {
    double seconds;
    double workSeconds;
};

struct LoadRun {
    std::vector<Frame> frames;
    // The frames after the one that first drew the car, for comparison.
    std::vector<Frame> later;
    bool shown { false };
};

// One paced frame: stepped, then held to the 60 fps period.
Frame PacedStep(engine::TestDriver& d, Clock::time_point& next)
{
    const auto start = Clock::now();
    d.Step();
    const auto worked = Clock::now();
    next += FramePeriod;
    if (next > worked) {
        std::this_thread::sleep_until(next);
    } else {
        next = worked;
    }
    return { std::chrono::duration<double>(Clock::now() - start).count(), std::chrono::duration<double>(worked - start).count() };
}

// One load in a fresh world: a camera on the content root, a sun, the
// spawner; the car's bundles are put in the world's bundle folder. The GL
// here is a software rasteriser: a small screen without multisampling keeps
// a frame that shows the car within the 60 fps period, so the longest frame
// is what the load adds rather than the rasteriser's fill rate.
LoadRun MeasureLoad(const std::string& carId, const Bytes& bundle, const fs::path& textures)
{
    LoadRun run;
    engine::TestDriver d(1.0f / 60.0f);
    d.world.GetLog().SetEchoToStderr(false);
    if (!engine::InstallPlatformRenderer(d.world, { .headless = true, .width = 270, .height = 480, .msaaSamples = 1 })) {
        std::fprintf(stderr, "car_load: no headless GL renderer\n");
        return run;
    }
    CarAnimated::Register(d.world);
    const fs::path cars = d.world.DataFolder() / "bundles" / "cars";
    WriteAll(cars / carId, bundle);
    fs::copy_file(textures, cars / (carId + "_textures"), fs::copy_options::overwrite_existing);

    auto& camera = d.world.CreateObject("Camera");
    camera.GetTransform().SetPosition({ 4.2f, 2.0f, 5.6f });
    camera.GetTransform().LookAt({ 0.0f, 0.6f, 0.0f });
    auto& cam = camera.AddComponent<engine::Camera>();
    cam.clearFlags = engine::CameraClearFlags::SolidColor;
    cam.fieldOfView = 40.0f;
    auto& sun = d.world.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({ 45.0f, -40.0f, 0.0f });
    sun.AddComponent<engine::Light>();
    auto& content = d.world.CreateObject("Content");
    auto& spawner = d.world.CreateObject("CarsSpawner").AddComponent<CarsSpawner>();
    spawner.parent = &content;
    // As the showroom controller does once the car is set up.
    engine::Ref<CarAnimated> car;
    spawner.carSpawned.Add([&](CarAnimated* c) {
        car = c;
        if (c) {
            c->Owner().SetActive(true);
        }
    });

    // The idle scene settles first, so its own first frames are not counted.
    d.Step(30);

    auto next = Clock::now();
    spawner.LoadCar(carId);
    for (int frame = 0; frame < 60 * 60; ++frame) {
        const bool drawsCar = car && car->Owner().ActiveInHierarchy();
        run.frames.push_back(PacedStep(d, next));
        if (drawsCar) {
            run.shown = true;
            break;
        }
        if (!spawner.isLoading && !spawner.loadingRoutine.IsRunning() && !car) {
            break;
        }
    }
    for (int frame = 0; run.shown && frame < LaterFrames; ++frame) {
        run.later.push_back(PacedStep(d, next));
    }
    return run;
}

struct Summary {
    double median { 0 };
    double longest { 0 };
    double Ratio() const { return median > 0 ? longest / median : 0; }
};

double Median(std::vector<Frame> frames)
{
    if (frames.empty()) {
        return 0;
    }
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.seconds < b.seconds; });
    return frames[frames.size() / 2].seconds;
}

Summary Report(const char* label, std::size_t bytes, const LoadRun& run)
{
    Summary s;
    if (run.frames.empty()) {
        return s;
    }
    const auto longest = std::max_element(run.frames.begin(), run.frames.end(), [](const Frame& a, const Frame& b) { return a.seconds < b.seconds; });
    s.median = Median(run.frames);
    s.longest = longest->seconds;
    std::printf("car_load %s (%zu bytes): %zu frames to the car drawn, median %.2f ms, longest %.2f ms (frame %td, %.2f ms of work); "
                "the %zu frames after it: median %.2f ms\n",
                label, bytes, run.frames.size(), s.median * 1e3, s.longest * 1e3, longest - run.frames.begin(), longest->workSeconds * 1e3,
                run.later.size(), Median(run.later) * 1e3);
    return s;
}

}

int main()
{
    const fs::path cars = ExeDir() / "content/sample/bundlesv8/Android/cars";
    const fs::path sample = LargestSampleBundle(cars);
    if (sample.empty()) {
        std::fprintf(stderr, "car_load: no sample car bundles in %s (build vordi-sample-cars first)\n", cars.c_str());
        return 1;
    }
    const std::string carId = sample.filename().string();
    const Bytes glb = ReadAll(ExeDir() / "content/sample/models" / (carId + ".glb"));
    if (glb.empty()) {
        std::fprintf(stderr, "car_load: no model for %s\n", carId.c_str());
        return 1;
    }
    const fs::path textures = cars / (carId + "_textures");
    const Bytes sampleBundle = ReadAll(sample);
    const Bytes big = BigBundle(carId, glb);

    const LoadRun sampleRun = MeasureLoad(carId, sampleBundle, textures);
    const LoadRun bigRun = MeasureLoad(carId, big, textures);
    const Summary s = Report(("sample " + carId).c_str(), sampleBundle.size(), sampleRun);
    const Summary b = Report("64 MiB", big.size(), bigRun);
    if (!sampleRun.shown || !bigRun.shown) {
        std::fprintf(stderr, "car_load: a car was not shown (sample %d, 64 MiB %d)\n", sampleRun.shown, bigRun.shown);
        return 1;
    }
    std::printf("ratio longest/median frame: sample %.2f, 64 MiB %.2f\n", s.Ratio(), b.Ratio());
    return 0;
}
