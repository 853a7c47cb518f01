#include "BlankPng.h"
#include "CatalogueScripts.h"
#include "ContentServerProcess.h"
#include "GlbWriter.h"
#include "PlayerProcess.h"

#include "common/BundleScrambler.h"
#include "common/ZipWriter.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// Hostile content served by the content server to the player process, one row
// per kind of attack. Each row first makes a clean run that stores the last
// good copies, then plants its fault in the served folder (or the stored
// preferences) and runs the player again. That run must end its script (no
// crash, no hang), say what it refused, keep the last good copies, and stay
// within bounds of memory, log growth and time.

namespace {

constexpr const char* CarId = "Vordi_Aster_2025";
constexpr const char* CarPath = "bundlesv8/Android/cars/Vordi_Aster_2025";
constexpr const char* CardsPath = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Aster";
constexpr const char* DownloadPath = "MainCanvas/Catalogue/ChooseVersionUI/MainUI/Card/Card0/Panel/Area/Download";

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow memory and quarantine weigh on every allocation.
constexpr long MemoryScale = 4;
#else
constexpr long MemoryScale = 1;
#endif

// Which way the hostile run goes.
enum class Road {
    Start, // documents and preferences: the run only has to reach the catalogue
    Download, // the car's download fails: the card offers the download again
    Open, // the car downloads but does not open: the card offers the download again
};

struct Row {
    const char* name;
    // Plants the fault in the served folder, the faults file or the data folder.
    std::function<void(const fs::path& root, const fs::path& faults, const fs::path& data)> plant;
    Road road;
    // What the hostile run must log, each fragment.
    std::vector<std::string> logged;
    // Data files that must keep the last good copy's bytes.
    std::vector<std::string> kept;
    struct Options {
        // Memory the hostile run may take over the clean run's peak.
        long extraKilobytes { 128 * 1024 };
        // What the hostile run may add to the log.
        uintmax_t logBytes { 256 * 1024 };
        // The player meets the fault in its first run, with nothing stored yet.
        bool faultOnFirstRun { false };
        // A third run, against the mended server, must download the car again and show it.
        bool mendedRunShowsTheCar { false };
    } options {};
};

void Write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A served file written after the clean run must read as newer than its stored copy,
// whose date is the second it was stored.
void MakeNewer(const fs::path& file) { fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(1)); }

// A small model the importer accepts: one triangle under a root node, with an
// embedded picture. Each bundle row breaks it one way.
engine::testing::GlbWriter SmallCar()
{
    engine::testing::GlbWriter w;
    const int pos = w.AddFloats({ 0, 0, 0, 1, 0, 0, 0, 1, 0 }, "VEC3", 3);
    const auto png = engine::testing::BlankPng(4, 4);
    const int picture = w.AddView(png.data(), png.size());
    w.gltf["images"] = { { { "bufferView", picture }, { "mimeType", "image/png" } } };
    w.gltf["meshes"] = { { { "primitives", { { { "attributes", { { "POSITION", pos } } } } } } } };
    w.gltf["nodes"] = { { { "name", CarId }, { "children", { 1 } } }, { { "name", "Body" }, { "mesh", 0 } } };
    w.gltf["scenes"] = { { { "nodes", { 0 } } } };
    return w;
}

// The car's bundle as the packer writes it: a zip holding the model, scrambled whole.
void PlantBundle(const fs::path& root, const engine::testing::GlbWriter& model)
{
    tools::ZipWriter zip;
    zip.Add(std::string(CarId) + ".glb", model.Finish());
    auto archive = zip.Finish();
    ASSERT_TRUE(archive) << "the hostile bundle is written";
    tools::BundleScrambler::ScrambleInPlace(*archive, VORDI_BUNDLE_PASSPHRASE);
    WriteBytes(root / CarPath, *archive);
    MakeNewer(root / CarPath);
}

void PlantModel(const fs::path& root, const std::function<void(engine::testing::GlbWriter&)>& breakIt)
{
    auto model = SmallCar();
    breakIt(model);
    PlantBundle(root, model);
}

void PlantDocument(const fs::path& root, const char* name, const std::string& text)
{
    Write(root / name, text);
    MakeNewer(root / name);
}

// Translations of `rows` rows in two languages, each text `length` characters or more: valid, and as large as asked.
std::string ManyTranslations(int rows, size_t length)
{
    std::string doc = R"({"rows":{"rowsData":[)";
    for (int i = 0; i < rows; ++i) {
        std::string n = std::to_string(i);
        n.resize(std::max(length, n.size()), 'x');
        doc += (i ? "," : "") + std::string(R"({"key":"[ROW_)") + std::to_string(i) + R"(]","translatedStrings":{"strings":["Texte )" + n + R"(","Text )" + n
            + R"("]}})";
    }
    return doc + "]}}";
}

std::string DeepValue(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

constexpr uint64_t WrapsAround = std::numeric_limits<uint64_t>::max() - 7;

std::vector<Row> MakeRows()
{
    using W = engine::testing::GlbWriter;
    const fs::path sample = fs::path(VORDI_BINARY_DIR) / "content/sample";
    return {
        // A car bundle that took the app down: each is refused, and the bundle is
        // removed so that the card offers the download again.
        { "ModelExtrasNestedDeep",
            [](auto& root, auto&, auto&) {
                PlantModel(root, [](W& w) {
                    w.gltf["nodes"][1]["extras"] = "@deep@";
                    w.splices.emplace_back("@deep@", DeepValue(100000));
                });
            },
            Road::Open, { "nested more than 64 deep", "[CarSpawner] Object not loaded!" }, {}, { .mendedRunShowsTheCar = true } },
        { "PictureViewPastItsBuffer",
            [](auto& root, auto&, auto&) { PlantModel(root, [](W& w) { w.gltf["bufferViews"][1]["byteOffset"] = 1000000; }); }, Road::Open,
            { "lies outside its buffer", "[CarSpawner] Object not loaded!" }, {} },
        { "ViewOffsetThatWraps",
            [](auto& root, auto&, auto&) { PlantModel(root, [](W& w) { w.gltf["bufferViews"][0]["byteOffset"] = WrapsAround; }); }, Road::Open,
            { "buffer view runs past its buffer", "[CarSpawner] Object not loaded!" }, {} },
        { "NodesThatAreEachOthersChild",
            [](auto& root, auto&, auto&) { PlantModel(root, [](W& w) { w.gltf["nodes"][1]["children"] = { 0 }; }); }, Road::Open,
            { "the nodes form a cycle of parents above node", "[CarSpawner] Object not loaded!" }, {} },
        { "ChainOf65000Nodes",
            [](auto& root, auto&, auto&) {
                PlantModel(root, [](W& w) {
                    constexpr int Count = 65000;
                    for (int i = 2; i < Count; ++i) {
                        w.gltf["nodes"][i - 1]["children"] = { i };
                        w.gltf["nodes"][i] = { { "name", "Link" } };
                    }
                });
            },
            Road::Open, { "[CarSpawner] Model has no CarAnimated at its root", "[CarSpawner] Object not loaded!" }, {} },
        // Documents that crashed every start, or replaced the last good copy.
        { "PaintValueNestedDeep",
            [sample](auto& root, auto&, auto&) {
                auto text = Read(sample / "colors.json");
                text.replace(text.find("0.7804"), 6, DeepValue(100000));
                PlantDocument(root, "colors.json", text);
            },
            Road::Start, { "[WebServer] Downloaded colors file does not parse" }, { "colors.json" } },
        { "TranslationsAnEmptyList", [](auto& root, auto&, auto&) { PlantDocument(root, "translations.json", "[]"); }, Road::Start,
            { "[WebServer] Downloaded translations file does not parse" }, { "translations.json" } },
        { "TranslationsAnEmptyObject", [](auto& root, auto&, auto&) { PlantDocument(root, "translations.json", "{}"); }, Road::Start,
            { "[WebServer] Downloaded translations file does not parse" }, { "translations.json" } },
        { "TranslationsNull", [](auto& root, auto&, auto&) { PlantDocument(root, "translations.json", "null"); }, Road::Start,
            { "[WebServer] Downloaded translations file does not parse" }, { "translations.json" } },
        { "TranslationRowsAnObject",
            [](auto& root, auto&, auto&) { PlantDocument(root, "translations.json", R"({"rows":{"rowsData":{"key":"[A]"}}})"); }, Road::Start,
            { "[WebServer] Downloaded translations file does not parse" }, { "translations.json" } },
        { "PaintRecordsOfTheWrongType",
            [](auto& root, auto&, auto&) { PlantDocument(root, "colors.json", R"({"_keys":["A","B"],"_values":[7,"red"]})"); }, Road::Start,
            { "[WebServer] Downloaded colors file does not parse" }, { "colors.json" } },
        // A stored float out of a float's range: that entry alone is dropped, the
        // language and country stay, and the run starts on the catalogue.
        { "StoredFloatOutOfRange",
            [](auto&, auto&, auto& data) {
                auto prefs = nlohmann::json::parse(Read(data / "prefs.json"));
                prefs["Stale"] = 1e39;
                Write(data / "prefs.json", prefs.dump());
            },
            Road::Start, { "[Prefs] Dropped the entry of key Stale" }, {} },
        // Large but valid documents: imported in time, and never copied to the log. Each
        // key a document adds is logged once, on the import that adds it: the log's
        // rotation bounds those lines.
        { "TranslationsOf300000Rows", [](auto& root, auto&, auto&) { PlantDocument(root, "translations.json", ManyTranslations(300000, 5)); },
            Road::Start, { "[WebServer] Use new translation file", "[TranslationManager] JSON Imported : 300000" }, {},
            { .extraKilobytes = 1024 * 1024, .logBytes = 2 * (8u << 20) } },
        { "TranslationsOf8Megabytes", [](auto& root, auto&, auto&) { PlantDocument(root, "translations.json", ManyTranslations(2000, 4000)); },
            Road::Start, { "[WebServer] Use new translation file", "[TranslationManager] JSON Imported : 2000" }, {}, { .extraKilobytes = 512 * 1024 } },
        // The network: a server that never answers, a body that stalls, a body past its cap.
        { "ServerThatNeverAnswers", [](auto&, auto& faults, auto&) { Write(faults, R"({"/translations.json": {"delayMs": 600000}})"); },
            Road::Start, { "[WebServer] Download translations error" }, {}, { .faultOnFirstRun = true } },
        { "BundleThatStalls", [](auto&, auto& faults, auto&) { Write(faults, R"({"/bundlesv8/Android/cars/Vordi_Aster_2025": {"stallAfterBytes": 1000}})"); },
            Road::Download, { "[WebServer] Download car error" }, {} },
        { "BundleOf3Gibibytes",
            [](auto& root, auto&, auto&) {
                // Sparse: the server reads it, the disk never holds it.
                fs::resize_file(root / CarPath, 3ull << 30);
                MakeNewer(root / CarPath);
            },
            Road::Download, { "[WebServer] Download car error" }, {} },
    };
}

const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = MakeRows();
    return rows;
}

std::string ScriptFor(Road road)
{
    std::string script = std::string("wait-for ") + CardsPath + " 60\n";
    if (road == Road::Start) {
        return script + "wait 2\n";
    }
    script += std::string("wait 1.5\ntap ") + CardsPath + "\nwait-for " + DownloadPath + " 10\nwait 1\n"
        + "tap MainCanvas/Catalogue/ChooseVersionUI/MainUI/Card/Card0\nwait 8\n";
    if (road == Road::Open) {
        // A car that does not open leads back to the catalogue.
        script += std::string("tap MainCanvas/Catalogue/ChooseVersionUI/MainUI/Validate\nwait-for ") + CardsPath + " 30\nwait 1.5\ntap " + CardsPath + "\n";
    }
    // Whatever went wrong, the card offers the download again.
    return script + "wait-for " + DownloadPath + " 30\n";
}

uintmax_t LogBytes(const fs::path& data)
{
    uintmax_t bytes = 0;
    for (const char* name : { "showroom.log", "showroom.log.1" }) {
        std::error_code ec;
        const auto size = fs::file_size(data / name, ec);
        bytes += ec ? 0 : size;
    }
    return bytes;
}

size_t LongestLine(const fs::path& file)
{
    std::ifstream in(file);
    size_t longest = 0;
    for (std::string line; std::getline(in, line);) {
        longest = std::max(longest, line.size());
    }
    return longest;
}

// Parameters are row numbers, so that test names carry no bytes of the row.
class HostileContent : public testing::TestWithParam<size_t> { };

}

TEST_P(HostileContent, IsRefusedWithALineKeepingTheLastGoodCopyWithinBounds)
{
    const Row& row = Rows()[GetParam()];
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-hostile-" + std::string(row.name) + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const fs::path root = folder / "root", data = folder / "data", faults = folder / "faults.json";
    fs::create_directories(folder);
    fs::copy(fs::path(VORDI_BINARY_DIR) / "content/sample", root, fs::copy_options::recursive);
    engine::testing::ContentServerProcess server;
    const auto started = server.Start(root, folder / "requests.log", faults);
    ASSERT_TRUE(started.empty()) << started;

    // Stalls are given up after 3 s instead of 30, and frames are small, to keep the rows short.
    // The memory bounds hold for the player's default picture: drawing one
    // sample per pixel, the software rasteriser keeps about 45 MB more.
    const std::vector<std::string> options = { "--headless", "--server", server.GetBaseUrl(), "--data-dir", data.string(), "--region", "GB",
        "--language", "en", "--stall-timeout", "3", "--size", "640x360", "--msaa", "4" };
    auto run = [&](const std::string& name, const std::string& script) {
        Write(folder / name, script);
        auto arguments = options;
        arguments.insert(arguments.end(), { "--script", (folder / name).string() });
        return RunPlayer(arguments, 400);
    };
    const std::string firstRun = AcceptFirstRunScreens + std::string("wait-for ") + CardsPath + " 60\nwait 2\n";

    long cleanPeak = 0;
    double cleanSeconds = 0;
    std::vector<std::string> goodCopies;
    if (!row.options.faultOnFirstRun) {
        const auto clean = run("clean.script", firstRun);
        ASSERT_EQ(clean.exitCode, 0) << "the clean run reaches the catalogue: " << clean.output;
        cleanPeak = clean.peakKilobytes;
        cleanSeconds = clean.seconds;
        for (const auto& name : row.kept) {
            goodCopies.push_back(Read(data / name));
            ASSERT_FALSE(goodCopies.back().empty()) << "the clean run stored " << name;
        }
    }
    const auto choices = [&] {
        const auto prefs = nlohmann::json::parse(Read(data / "prefs.json"), nullptr, false);
        nlohmann::json kept;
        for (const char* key : { "Language", "Country", "LanguageChoosen" }) {
            kept[key] = prefs.is_object() && prefs.contains(key) ? prefs[key] : nlohmann::json();
        }
        return kept;
    };
    const auto choicesBefore = row.options.faultOnFirstRun ? nlohmann::json() : choices();
    const auto logBefore = LogBytes(data);
    row.plant(root, faults, data);
    if (HasFatalFailure()) {
        return;
    }

    const auto hostile = run("hostile.script", row.options.faultOnFirstRun ? firstRun : ScriptFor(row.road));
    EXPECT_EQ(hostile.exitCode, 0) << "the run goes on past the fault and ends its script: " << hostile.output;
    for (const auto& fragment : row.logged) {
        EXPECT_NE(hostile.output.find(fragment), std::string::npos) << "the run says \"" << fragment << "\": " << hostile.output;
    }
    for (size_t i = 0; i < row.kept.size(); ++i) {
        EXPECT_TRUE(Read(data / row.kept[i]) == goodCopies[i]) << "the last good copy of " << row.kept[i] << " stays as it was";
    }
    if (!row.options.faultOnFirstRun) {
        EXPECT_EQ(choices(), choicesBefore) << "the user's language and country stay stored";
    }
    const auto logGrowth = std::max(LogBytes(data), logBefore) - logBefore;
    std::cout << "[test] " << row.name << ": peak " << hostile.peakKilobytes / 1024 << " MB (clean run " << cleanPeak / 1024 << " MB), log +"
              << logGrowth / 1024 << " KB, " << hostile.seconds << " s\n";
    // Without a clean run, a fixed peak stands for it, which the sanitizer weighs on as on any run.
    const long peakBound = (cleanPeak ? cleanPeak : 256 * 1024 * MemoryScale) + row.options.extraKilobytes * MemoryScale;
    EXPECT_LE(hostile.peakKilobytes, peakBound) << "the run's peak memory stays bounded";
    EXPECT_LE(logGrowth, row.options.logBytes) << "the run adds little to the log";
    EXPECT_LE(LongestLine(data / "showroom.log"), 1100u) << "no document goes whole to the log";
    // The bound is the clean run's time with room for the row's extra steps, on a
    // machine whose load varies: a hang or an import that grows worse than linearly
    // passes it by minutes.
    const double timeBound = 4 * (cleanSeconds ? cleanSeconds : 30.0) + 30.0;
    EXPECT_LT(hostile.seconds, timeBound) << "the run ends in bounded time";
    EXPECT_FALSE(fs::exists(data / "bundles/cars" / (std::string(CarId) + ".loading"))) << "no load is left marked as unfinished";
    if (row.road != Road::Start) {
        EXPECT_FALSE(fs::exists(data / "bundles/cars" / CarId)) << "no bundle that failed is kept";
    }

    if (row.options.mendedRunShowsTheCar) {
        fs::copy_file(fs::path(VORDI_BINARY_DIR) / "content/sample" / CarPath, root / CarPath, fs::copy_options::overwrite_existing);
        MakeNewer(root / CarPath);
        const auto mended = run("mended.script", DownloadAndShowAster);
        EXPECT_EQ(mended.exitCode, 0) << "the mended server's car downloads and shows: " << mended.output;
        EXPECT_NE(mended.output.find(std::string("[CarSpawner] Object instantiated : ") + CarId), std::string::npos) << mended.output;
        const auto requests = server.ReadLog();
        EXPECT_EQ(std::count(requests.begin(), requests.end(), std::string("GET /") + CarPath), 2) << "the bundle was fetched again";
    }
    server.Stop(SIGTERM);
    if (!HasFailure()) {
        fs::remove_all(folder);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileContent, testing::Range(size_t { 0 }, Rows().size()),
    [](const testing::TestParamInfo<size_t>& info) { return std::string(Rows()[info.param].name); });
