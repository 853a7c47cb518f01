// vordi-samplegen: writes the procedural sample cars as binary glTF, their
// heavy textures, and cars.json listing them.
//
//   vordi-samplegen --models DIR --textures DIR [--cars ID,ID,...] [--check]
//
// --cars names the ids the build expects; a mismatch with the built-in
// line-up fails, so the build's list of outputs cannot drift from what is
// generated. --check prints each car's bounds, triangle count and normal
// checks, and fails when a car breaks the budget or has bad normals.

#include "common/ModelInspector.h"
#include "samplegen/CarDesign.h"
#include "samplegen/CarModelBuilder.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Applied only under --check; a car with exactly this many triangles passes.
constexpr std::size_t MaxTriangles = 60000;

// Empty items are dropped, so "a,,b," gives just a and b.
std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, sep))
        if (!item.empty())
            out.push_back(item);
    return out;
}

// Exit code 2 marks a bad command line; failures later in the run return 1.
int Usage()
{
    std::fprintf(stderr, "usage: vordi-samplegen --models DIR --textures DIR [--cars ID,ID,...] [--check]\n");
    return 2;
}

}

// Checks the line-up before touching the disk, then builds, reads back and measures one car at a
// time. cars.json is written last, so a run that stops early leaves any existing list as it was,
// though models already built stay on disk.
int main(int argc, char** argv)
{
    std::string modelsDir, texturesDir, expected;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that comes last without its value fails this test and falls through to the
        // usage message.
        if (arg == "--models" && i + 1 < argc)
            modelsDir = argv[++i];
        else if (arg == "--textures" && i + 1 < argc)
            texturesDir = argv[++i];
        else if (arg == "--cars" && i + 1 < argc)
            expected = argv[++i];
        else if (arg == "--check")
            check = true;
        else
            return Usage();
    }
    if (modelsDir.empty() || texturesDir.empty())
        return Usage();

    const auto designs = tools::SampleCarDesigns();
    if (!expected.empty()) {
        std::vector<std::string> ids;
        for (const auto& d : designs)
            ids.push_back(d.id);
        // Compares length and order as well as the ids: "b,a" does not match a line-up of a, b.
        if (Split(expected, ',') != ids) {
            std::fprintf(stderr, "[samplegen] the build expects cars \"%s\" but the line-up differs\n", expected.c_str());
            return 1;
        }
    }

    std::error_code ec;
    // The error code is tested rather than the return value, which is also false when the
    // directory already exists.
    std::filesystem::create_directories(modelsDir, ec);
    if (ec) {
        std::fprintf(stderr, "[samplegen] cannot create %s: %s\n", modelsDir.c_str(), ec.message().c_str());
        return 1;
    }
    // The ordered variant keeps keys in the order they are inserted, and the explicit array keeps
    // "cars" a list even with no entries.
    nlohmann::ordered_json catalogue = { { "cars", nlohmann::ordered_json::array() } };
    bool ok = true;
    for (const auto& design : designs) {
        const std::string carTextures = texturesDir + "/" + design.id;
        std::filesystem::create_directories(carTextures, ec);
        if (ec) {
            std::fprintf(stderr, "[samplegen] cannot create %s: %s\n", carTextures.c_str(), ec.message().c_str());
            return 1;
        }
        const std::string glb = modelsDir + "/" + design.id + ".glb";
        tools::CarModelBuilder builder(design);
        if (!builder.Build(glb, carTextures))
            return 1;
        nlohmann::ordered_json entry = builder.Summary();

        std::string error;
        // Loads the file just written, so the figures below describe what is on disk, not what the
        // builder held in memory.
        const auto model = tools::ModelInspector::LoadGlb(glb, &error);
        if (!model) {
            std::fprintf(stderr, "[samplegen] %s does not read back: %s\n", glb.c_str(), error.c_str());
            return 1;
        }
        const auto stats = tools::ModelInspector::Inspect(*model, { "Shadow", "Accessories" });
        entry["triangles"] = stats.triangles;
        // push_back stores a copy, so the triangle count has to be set on the entry before this.
        catalogue["cars"].push_back(entry);
        if (check) {
            const glm::vec3 size = stats.max - stats.min;
            std::printf("%-24s size %.3f x %.3f x %.3f m (x %.3f..%.3f y %.3f..%.3f z %.3f..%.3f), %zu triangles, "
                        "winding agrees %.2f%%, body encloses %.2f m3 (box %.2f m3), normal length error %.1e\n",
                        design.id.c_str(), size.x, size.y, size.z, stats.min.x, stats.max.x, stats.min.y, stats.max.y,
                        stats.min.z, stats.max.z, stats.triangles, stats.windingAgreement * 100.0, stats.bodyVolume, static_cast<double>(size.x * size.y * size.z),
                        static_cast<double>(stats.normalLengthError));
            // The volume is judged against the car's bounding box: a box of 4 x 2 x 1.5 m holds 12
            // m3, so the body must enclose at least 3.6 m3. At least 99% of the winding must agree
            // with the normals.
            if (stats.triangles > MaxTriangles || stats.windingAgreement < 0.99
                || stats.bodyVolume < 0.3 * static_cast<double>(size.x * size.y * size.z)
                || stats.normalLengthError > 1e-3f) {
                std::fprintf(stderr, "[samplegen] %s fails the model checks\n", design.id.c_str());
                // Only noted here, so the remaining cars are still built and reported in the same
                // run.
                ok = false;
            }
        }
    }
    const std::string listPath = modelsDir + "/cars.json";
    std::ofstream list(listPath, std::ios::trunc);
    list << catalogue.dump(2) << "\n";
    // A failed open ends up here too, because the stream stays in its failed state through the
    // write above.
    if (!list) {
        std::fprintf(stderr, "[samplegen] cannot write %s\n", listPath.c_str());
        return 1;
    }
    // A car that failed the checks makes the exit code 1 even though its model and the list have
    // been written.
    return ok ? 0 : 1;
}
