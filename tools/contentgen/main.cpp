// vordi-contentgen: writes the sample content documents and pictures that
// the content server serves next to the car bundles.
//
//   vordi-contentgen --data DIR --models DIR --out DIR [--preview DIR] [--cars ID,ID,...]
//
// From the sources in --data (translations, paints, catalogue, offers) it writes
// translations.json, colors.json, countriesv4.json and cars_configs/ into --out, and under
// --out/images one swatch per paint and the pictures of each car of --models
// (<carId>.glb), drawn by the engine's headless renderer in its default
// paint, and under --out/videos the short clip of each selling point.
// --preview receives a sheet of every swatch. --cars names the ids the
// build expects; the catalogue must describe exactly those.

#include "contentgen/CarPhotographer.h"
#include "contentgen/ClipWriter.h"
#include "contentgen/ContentDocuments.h"
#include "contentgen/ContentSource.h"
#include "contentgen/SwatchPainter.h"
#include "samplegen/SellingPointArt.h"

#include "engine/image/ImageCodec.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int SwatchSize = 128;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "[contentgen] %s\n", message.c_str());
    return 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: vordi-contentgen --data DIR --models DIR --out DIR [--preview DIR] [--cars ID,ID,...]\n");
    return 2;
}

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, sep)) {
        if (!item.empty()) {
            out.push_back(item);
        }
    }
    return out;
}

// Through a temporary file, so that a reader never sees half a document.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

bool WritePng(const engine::Image& image, const std::filesystem::path& path)
{
    const auto bytes = engine::ImageCodec::EncodePng(image);
    return !bytes.empty() && WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

}

int main(int argc, char** argv)
{
    std::string dataDir, modelsDir, outDir, previewDir, expected;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (arg == "--models" && i + 1 < argc) {
            modelsDir = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (arg == "--preview" && i + 1 < argc) {
            previewDir = argv[++i];
        } else if (arg == "--cars" && i + 1 < argc) {
            expected = argv[++i];
        } else {
            return Usage();
        }
    }
    if (dataDir.empty() || modelsDir.empty() || outDir.empty()) {
        return Usage();
    }
    const auto started = std::chrono::steady_clock::now();

    std::string error;
    const auto source = tools::ContentSource::Load(dataDir, error);
    if (!source) {
        return Fail("the content sources are not usable: " + error);
    }
    if (!expected.empty()) {
        std::vector<std::string> ids;
        for (const auto& car : source->cars) {
            ids.push_back(car.carId);
        }
        if (Split(expected, ',') != ids) {
            return Fail("the build expects cars \"" + expected + "\" but the catalogue describes others");
        }
    }
    const auto pictures = tools::ContentDocuments::Pictures(*source);
    // Picture ids become file names on the server and on the device.
    static const std::regex safeId("[A-Za-z0-9_]+( [A-Za-z0-9_]+)*");
    for (const auto& p : pictures) {
        if (!std::regex_match(p.id, safeId)) {
            return Fail("the picture id \"" + p.id + "\" is not a safe file name (letters, digits, _ and single inner blanks only)");
        }
    }

    const std::filesystem::path out(outDir);
    const std::filesystem::path images = out / "images";
    std::error_code ec;
    std::filesystem::create_directories(images, ec);
    if (ec) {
        return Fail("cannot create " + images.string() + ": " + ec.message());
    }

    // Pass 1: swatches.
    std::vector<engine::Image> swatches;
    for (const auto& paint : source->paints) {
        swatches.push_back(tools::SwatchPainter::Paint(paint, SwatchSize));
        if (!WritePng(swatches.back(), images / (paint.key + ".png"))) {
            return Fail("cannot write the swatch of " + paint.key);
        }
    }
    if (!previewDir.empty()) {
        std::filesystem::create_directories(previewDir, ec);
        if (ec || !WritePng(tools::SwatchPainter::Sheet(swatches, 5), std::filesystem::path(previewDir) / "swatches.png")) {
            return Fail("cannot write the swatch sheet into " + previewDir);
        }
    }

    // Pass 2: one drawing per car, in its default paint, saved under every
    // picture id that shows that car.
    std::map<std::string, std::string> encoded;
    for (const auto& car : source->cars) {
        const auto [primaryKey, secondaryKey] = tools::ContentDocuments::DefaultPaint(car);
        const auto* primary = source->FindPaint(primaryKey);
        const auto* secondary = secondaryKey.empty() ? primary : source->FindPaint(secondaryKey);
        if (!primary || !secondary) {
            return Fail("car " + car.carId + " has no default paint");
        }
        const std::filesystem::path glb = std::filesystem::path(modelsDir) / (car.carId + ".glb");
        const auto picture = tools::CarPhotographer::Photograph(glb, *primary, *secondary, {}, error);
        if (!picture) {
            return Fail("cannot draw the picture of " + car.carId + ": " + error);
        }
        const auto bytes = engine::ImageCodec::EncodePng(*picture);
        if (bytes.empty()) {
            return Fail("cannot encode the picture of " + car.carId);
        }
        encoded[car.carId] = std::string(bytes.begin(), bytes.end());
    }
    for (const auto& p : pictures) {
        if (!p.carId.empty() && !WriteFile(images / (p.id + ".png"), encoded[p.carId])) {
            return Fail("cannot write the picture " + p.id);
        }
    }

    // Pass 3: the short clips of the selling points, shared by every car.
    const std::filesystem::path videos = out / "videos";
    std::filesystem::create_directories(videos, ec);
    if (ec) {
        return Fail("cannot create " + videos.string() + ": " + ec.message());
    }
    using Art = tools::SellingPointArt;
    for (const auto& key : Art::Keys()) {
        const auto draw = [&key](int index) { return Art::Draw(key, Art::ClipWidth, Art::ClipHeight, static_cast<float>(index) / (Art::ClipFrames - 1)); };
        const auto clip = out / Art::VideoPath(key);
        if (auto failure = tools::ClipWriter::Write(clip, Art::ClipWidth, Art::ClipHeight, Art::ClipFps, Art::ClipFrames, draw); !failure.empty()) {
            return Fail("cannot write " + clip.string() + ": " + failure);
        }
    }

    // Pass 4: the documents last, so that they never name a picture that is not there yet.
    const std::pair<const char*, std::string> documents[] = {
        { "translations.json", tools::ContentDocuments::Translations(*source) },
        { "colors.json", tools::ContentDocuments::Colors(*source) },
        { "countriesv4.json", tools::ContentDocuments::Catalogue(*source) },
    };
    for (const auto& [name, text] : documents) {
        if (!WriteFile(out / name, text)) {
            return Fail(std::string("cannot write ") + (out / name).string());
        }
    }
    const auto offers = tools::ContentDocuments::Offers(*source);
    for (const auto& [name, text] : offers) {
        std::filesystem::create_directories((out / name).parent_path(), ec);
        if (ec || !WriteFile(out / name, text)) {
            return Fail("cannot write " + (out / name).string());
        }
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[contentgen] %zu translation keys, %zu paints, %zu countries, %zu pictures, %zu clips, %zu offers in %.1f s\n",
                source->translations.size(), source->paints.size(), source->countries.size(), pictures.size(), Art::Keys().size(), offers.size(),
                seconds);
    return 0;
}
