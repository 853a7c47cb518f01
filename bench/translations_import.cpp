// A translations document of 300,000 new keys merged through the real import
// (outside-JSON gate, parse, shape check, one row added per key), against a
// plain parse of the same text into a JSON tree. Prints the ratio of the two:
// an import that searched the table for every row would grow with the square
// of the rows and leave the ratio far behind.
#include "AppManagement/TranslationManager.h"

#include "engine/core/World.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp> // the plain parse compared against

#include <cstdio>

namespace {

constexpr int RowCount = 300'000;

// Five cells a row, some with blanks to trim, as the sample document has.
std::string MakeDocument()
{
    std::string doc = R"({"rows":{"rowsData":[)";
    doc.reserve(static_cast<size_t>(RowCount) * 140);
    for (int i = 0; i < RowCount; ++i) {
        const std::string n = std::to_string(i);
        if (i > 0) {
            doc += ',';
        }
        doc += R"({"key":"[ROW_)" + n + R"(]","translatedStrings":{"strings":["Texte )" + n + R"(","Text )" + n + R"(","  Texto )" + n
            + R"( ","Testo )" + n + R"(","Text )" + n + R"(  "]}})";
    }
    doc += "]}}";
    return doc;
}

struct Bench {
    engine::World world;
    TranslationManager* manager { nullptr };
    std::string document = MakeDocument();
    Bench()
    {
        world.MakeCurrent();
        world.GetLog().SetEchoToStderr(false);
        world.Scenes().Register(0, "Bench", [](engine::Scene&) {});
        world.Scenes().LoadScene(0);
        manager = &world.CreateObject("Translations").AddComponent<TranslationManager>();
    }
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

void BM_TranslationsImport(benchmark::State& state)
{
    auto& b = Shared();
    for (auto _ : state) {
        // Every key is new to a fresh table, the path that added one row per key.
        state.PauseTiming();
        auto tables = std::make_unique<TranslationStorage>();
        b.manager->storage = tables.get();
        state.ResumeTiming();
        b.manager->ImportDataFromJSON(b.document, true);
        benchmark::DoNotOptimize(tables->stringsTranslations.Count());
        state.PauseTiming();
        if (tables->stringsTranslations.Count() != RowCount) {
            state.SkipWithError("the import did not add one row per key");
        }
        b.manager->storage = nullptr;
        tables.reset();
        state.ResumeTiming();
    }
}

void BM_PlainParse(benchmark::State& state)
{
    auto& b = Shared();
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(b.document);
        benchmark::DoNotOptimize(doc.size());
    }
}

BENCHMARK(BM_TranslationsImport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainParse)->Unit(benchmark::kMillisecond)->Iterations(5);

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (auto ratio = reporter.Ratio("BM_TranslationsImport/iterations:5", "BM_PlainParse/iterations:5")) {
        std::printf("ratio translations_import/plain_parse: %.2f (%d rows, %zu bytes)\n", *ratio, RowCount, Shared().document.size());
    }
    benchmark::Shutdown();
    return 0;
}
