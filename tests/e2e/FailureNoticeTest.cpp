/*
 * Runs the headless player against a local server that is told to fail in chosen ways, and checks
 * what the user then reads on the screen. Each run gets a text script of waits, taps and text
 * checks; the exit code, the player's output, the server's request log and the files left in the
 * data folder decide the result. One test lifts the faults from a second thread while the player
 * is still running. The other plays three runs on one data folder, in an order that matters
 * because the later runs need what the earlier ones stored.
 */
#include "CatalogueScripts.h"
#include "PlayerProcess.h"
#include "SampleServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& output, const std::string& fragment) { return output.find(fragment) != std::string::npos; }

// Matches whole lines, so a longer path that merely starts with the same text is not counted.
size_t Count(const std::vector<std::string>& lines, const std::string& line) { return static_cast<size_t>(std::count(lines.begin(), lines.end(), line)); }

// Brings the "server" back once the player has shown (and photographed) the failure.
struct MendOnceSeen {
    // The thread starts while the members are being initialised, so `stop` must stay declared
    // before `worker`, which reads it at once. The sample is held by reference and has to outlive
    // this object; the signal path is copied.
    MendOnceSeen(const SampleServer& sample, fs::path signal)
        : worker([this, &sample, signal] {
            // The limit ends the thread by itself if the screenshot never appears.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!stop && std::chrono::steady_clock::now() < end) {
                // Only the file's existence counts, so a picture that is still being written is
                // signal enough.
                if (fs::exists(signal)) {
                    sample.SetFaults("{}");
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        })
    {
    }
    ~MendOnceSeen()
    {
        // Set before the join, or a run that failed early would wait here for the rest of the 120
        // seconds.
        stop = true;
        worker.join();
    }
    std::atomic<bool> stop { false };
    std::thread worker;
};

void SetStoredVersion(const fs::path& data, const std::string& key, int version)
{
    nlohmann::json prefs;
    {
        // The inner scope closes the file before it is opened again for writing.
        std::ifstream in(data / "prefs.json");
        // With exceptions off, a missing or malformed file gives a discarded value, which the
        // check below reports.
        prefs = nlohmann::json::parse(in, nullptr, false);
    }
    ASSERT_FALSE(prefs.is_discarded()) << "the first runs stored their settings";
    prefs[key] = version;
    // The temporary stream closes at the end of the statement, so the next player run finds the
    // complete file, with the other settings kept.
    std::ofstream(data / "prefs.json") << prefs.dump(1);
}

constexpr const char* AsterCard = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Aster";
constexpr const char* ChooserCard = "MainCanvas/Catalogue/ChooseVersionUI/MainUI/Card/Card0";

}

// A first run whose server answers nothing useful: no local copy can stand in,
// so the user is told, in the device's language, and tries again once the
// server is back, which opens the first-run screens in that language too.
TEST(FirstRun, WithTheServerDownTheFailureShowsInTheDeviceLanguageAndTheRetrySucceedsOnceItIsBack)
{
    struct Case {
        const char* language;
        const char* failure;
        const char* confirm;
    };
    // The failure text is expected while /translations.json itself is answered with 503, so it
    // cannot come from that response; the confirm label is read after the retry.
    const Case cases[] = {
        { "en", "The catalogue could not be loaded. Check your connection and try again.", "Confirm" },
        { "de", "Der Katalog konnte nicht geladen werden. Prüfen Sie Ihre Verbindung und versuchen Sie es erneut.", "Bestätigen" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SampleServer sample(std::string("first-run-down-") + c.language);
        ASSERT_TRUE(sample.started.empty()) << sample.started;
        sample.SetFaults(R"({"/translations.json": {"status": 503}, "/colors.json": {"status": 503}, "/countriesv4.json": {"status": 503}})");
        const auto failed = sample.folder / "failed.png";
        const auto script = sample.folder / "down.script";
        // The screenshot is the signal to mend the server. The "wait 1" after it gives the thread,
        // which looks every 50 ms, time to lift the faults before Retry is tapped.
        std::ofstream(script) << "wait-for MainCanvas/CatalogFailed 30\n"
                              << "expect-text MainCanvas/CatalogFailed/Text " << c.failure << "\n"
                              << "screenshot " << failed.string() << "\n"
                              << "wait 1\n"
                                 "tap MainCanvas/CatalogFailed/Retry\n"
                                 "wait-for MainCanvas/LanguageUI/Validate 30\n"
                              << "expect-text MainCanvas/LanguageUI/Validate/Label " << c.confirm << "\n"
                              << "screenshot " << (sample.folder / "retried.png").string() << "\n";
        // RunPlayer returns only when the run is over, so the mending needs its own thread,
        // started beforehand. Declared after the sample, it is joined before the sample goes away.
        MendOnceSeen mend(sample, failed);
        auto run = RunPlayer({ "--headless", "--server", sample.server.GetBaseUrl(), "--data-dir", (sample.folder / "data").string(), "--region",
                                 "GB", "--language", c.language, "--size", "640x360", "--script", script.string() },
            400);
        EXPECT_EQ(run.exitCode, 0) << "the failure shows, the retry brings the language screen: " << run.output;
        EXPECT_TRUE(Has(run.output, "[WebServer] Retry the start-up chain")) << run.output;
        const auto requests = sample.server.ReadLog();
        // One request is refused at the start and one answered after the tap; a further automatic
        // attempt would make it three.
        EXPECT_EQ(Count(requests, "GET /countriesv4.json"), 2u) << "the catalogue is asked for once at start and once by the retry";
        EXPECT_TRUE(fs::exists(sample.folder / "data/countries.json")) << "the retried catalogue is kept for the next offline start";
    }
}

// A failed download, a download left running behind "Back", and an announced
// update that cannot come offline: each tells the user what happened, and the
// stored car still does not open before its update.
TEST(CarDownloads, FailuresAndWaitsSayWhy)
{
    SampleServer sample("download-notices");
    ASSERT_TRUE(sample.started.empty()) << sample.started;
    const auto data = sample.folder / "data";
    const std::string bundle = "/bundlesv8/Android/cars/Vordi_Aster_2025";
    auto play = [&](const std::string& name, const std::string& server, const std::string& lines) {
        const auto script = sample.folder / (name + ".script");
        std::ofstream(script) << lines;
        return RunPlayer({ "--headless", "--server", server, "--data-dir", data.string(), "--region", "GB", "--language", "en", "--size", "640x360",
                             "--script", script.string() },
            400);
    };
    const std::string openChooser = std::string("wait-for ") + AsterCard + " 60\nwait 1.5\ntap " + AsterCard + "\n";
    // Joining an empty name leaves a trailing separator, so a file name such as "refused.png" can
    // be appended directly.
    const std::string shot = "screenshot " + (sample.folder / "").string();

    // The server refuses the car's bundle.
    sample.SetFaults(R"({")" + bundle + R"(": {"status": 503}})");
    // The download entry is awaited twice: before the tap, and after the notice to prove that it
    // is offered again.
    auto refused = play("refused", sample.server.GetBaseUrl(),
        std::string(AcceptFirstRunScreens) + openChooser + "wait-for " + ChooserCard + "/Panel/Area/Download 10\nwait 1\ntap " + ChooserCard
            + "\nwait-for MainCanvas/Notification 10\n"
              "expect-text MainCanvas/Notification/Text The car could not be downloaded. Check your connection and try again.\n"
            + shot + "refused.png\n" + "wait-for " + ChooserCard + "/Panel/Area/Download 5\n");
    ASSERT_EQ(refused.exitCode, 0) << "a refused download says so and offers the download again: " << refused.output;

    // A slow download goes on behind "Back": the catalogue shows its progress, and the car is stored.
    // The delay is long enough for the way back and the strip to come on a loaded machine.
    sample.SetFaults(R"({")" + bundle + R"(": {"delayMs": 10000}})");
    // The first-run screens were accepted in the run before, on the same data folder, so this
    // script starts at the catalogue. Its final "wait 12" outlasts the 10000 ms delay, so the
    // download can end before the player does.
    auto behind = play("behind", sample.server.GetBaseUrl(),
        openChooser + "wait-for " + ChooserCard + "/Panel/Area/Download 10\nwait 1\ntap " + ChooserCard
            + "\nwait 0.3\nkey back\n"
              "wait-for MainCanvas/Catalogue/ChooseCarUI/MainUI/Download 3\n"
            + shot + "behind.png\n" + "wait 12\n");
    ASSERT_EQ(behind.exitCode, 0) << "the progress shows on the catalogue: " << behind.output;
    // Fatal, because the offline run needs a stored car to refuse.
    ASSERT_TRUE(fs::exists(data / "bundles/cars/Vordi_Aster_2025")) << "the download behind the catalogue ended with the car stored";

    // Offline, with an update of the stored car announced.
    SetStoredVersion(data, "Vordi_Aster_2025_version", 1);
    // The address leads to a local port where no server is expected, so the update cannot be
    // fetched. Validate is tapped first and refused because an update is due; the tap on the card
    // then tries that update and fails. Both messages are read from the same widget, so the second
    // must have replaced the first.
    auto offline = play("offline", "http://127.0.0.1:1",
        openChooser + "wait-for " + ChooserCard + "/Panel/Area/Update 10\nwait 1\ntap MainCanvas/Catalogue/ChooseVersionUI/MainUI/Validate\n"
            + "wait-for MainCanvas/Notification 5\n"
              "expect-text MainCanvas/Notification/Text An update of this car is available: update it to open it.\n"
            + shot + "update-first.png\n" + "tap " + ChooserCard + "\nwait 1.5\n"
            + "expect-text MainCanvas/Notification/Text The update could not be downloaded. The car opens once it is updated: check your "
              "connection and try again.\n"
            + shot + "update-failed.png\n");
    ASSERT_EQ(offline.exitCode, 0) << "both refusals say why: " << offline.output;
    // The notices alone would not prove this: the car could have opened behind them.
    EXPECT_FALSE(Has(offline.output, "[CarSpawner] Object instantiated")) << "the car does not open before its update";
}
