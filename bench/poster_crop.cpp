// The poster's work on the CPU, once per poster: the search for the car's
// visible pixels in its 1920 x 1080 render, the copy of that block, and the
// JPG encoding of the 1350 x 1920 page. A render with the car in the middle
// third, as the car camera frames it, and one that is wholly transparent
// (every pixel looked at, the slowest case).
#include "engine/image/ImageCodec.h"

#include <benchmark/benchmark.h>

namespace {

engine::Image Render(bool withCar)
{
    engine::Image img;
    img.width = 1920;
    img.height = 1080;
    img.pixels.assign(img.Stride() * img.height, 0);
    if (withCar) {
        for (int y = 300; y < 800; ++y) {
            for (int x = 500; x < 1450; ++x) {
                img.pixels[(static_cast<size_t>(y) * img.width + x) * 4 + 3] = 255;
            }
        }
    }
    return img;
}

void CropCar(benchmark::State& state)
{
    const engine::Image render = Render(state.range(0) != 0);
    for (auto _ : state) {
        engine::Image cut = engine::ImageCodec::Crop(render, engine::ImageCodec::VisibleBounds(render));
        benchmark::DoNotOptimize(cut.pixels.data());
    }
}
BENCHMARK(CropCar)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void EncodePage(benchmark::State& state)
{
    engine::Image page;
    page.width = 1350;
    page.height = 1920;
    page.pixels.assign(page.Stride() * page.height, 255);
    for (auto _ : state) {
        auto bytes = engine::ImageCodec::EncodeJpg(page);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(EncodePage)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
