// vordi-bundle-pack: packs one car's bundles as the content server serves them.
//
//   vordi-bundle-pack --car-id ID --model FILE.glb --textures DIR --out DIR --pass-phrase PHRASE
//
// Writes DIR/ID, a zip holding "ID.glb" scrambled with the pass phrase, and
// DIR/ID_textures, a plain zip of the PNG files of the textures folder. The
// pass phrase comes from the build (VORDI_BUNDLE_PASSPHRASE), never from
// this source.

#include "common/BundleScrambler.h"
#include "common/ZipWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: vordi-bundle-pack --car-id ID --model FILE.glb --textures DIR --out DIR --pass-phrase PHRASE\n");
    return 2;
}

// Car ids become file and asset names: keep them to a safe set.
bool ValidCarId(const std::string& id)
{
    if (id.empty() || id.size() > 64 || id == "." || id == "..")
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    });
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// Written beside the target and renamed, so a failed run never leaves half a bundle.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::fprintf(stderr, "[bundle-pack] cannot write %s\n", tmp.string().c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::fprintf(stderr, "[bundle-pack] cannot rename %s: %s\n", tmp.string().c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    std::string carId, model, textures, out, passPhrase;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        if (arg == "--car-id")
            carId = argv[++i];
        else if (arg == "--model")
            model = argv[++i];
        else if (arg == "--textures")
            textures = argv[++i];
        else if (arg == "--out")
            out = argv[++i];
        else if (arg == "--pass-phrase")
            passPhrase = argv[++i];
        else
            return Usage();
    }
    if (carId.empty() || model.empty() || textures.empty() || out.empty())
        return Usage();
    if (!ValidCarId(carId)) {
        std::fprintf(stderr, "[bundle-pack] invalid car id \"%s\": letters, digits, _ - . only, at most 64\n", carId.c_str());
        return 1;
    }
    if (passPhrase.empty()) {
        std::fprintf(stderr, "[bundle-pack] empty pass phrase\n");
        return 1;
    }

    const auto glb = ReadFile(model);
    if (!glb || glb->size() < 12 || std::string(glb->begin(), glb->begin() + 4) != "glTF") {
        std::fprintf(stderr, "[bundle-pack] %s is not a binary glTF file\n", model.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "[bundle-pack] cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    tools::ZipWriter modelZip;
    modelZip.Add(carId + ".glb", *glb);
    auto modelBytes = modelZip.Finish();
    if (!modelBytes)
        return 1;
    tools::BundleScrambler::ScrambleInPlace(*modelBytes, passPhrase);
    if (!WriteFile(std::filesystem::path(out) / carId, *modelBytes))
        return 1;

    std::vector<std::filesystem::path> pngs;
    for (const auto& entry : std::filesystem::directory_iterator(textures, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            pngs.push_back(entry.path());
    if (ec || pngs.empty()) {
        std::fprintf(stderr, "[bundle-pack] no textures in %s\n", textures.c_str());
        return 1;
    }
    // Sorted, so the archive is the same on every run.
    std::sort(pngs.begin(), pngs.end());
    tools::ZipWriter textureZip;
    for (const auto& png : pngs) {
        auto bytes = ReadFile(png);
        if (!bytes) {
            std::fprintf(stderr, "[bundle-pack] cannot read %s\n", png.string().c_str());
            return 1;
        }
        textureZip.Add(png.filename().string(), std::move(*bytes));
    }
    const auto textureBytes = textureZip.Finish();
    if (!textureBytes || !WriteFile(std::filesystem::path(out) / (carId + "_textures"), *textureBytes))
        return 1;
    return 0;
}
