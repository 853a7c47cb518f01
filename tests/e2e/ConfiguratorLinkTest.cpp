#include "CatalogueScripts.h"
#include "PlayerProcess.h"
#include "SampleServer.h"

#include "engine/image/ImageCodec.h"
#include "engine/net/HttpClient.h"
#include "engine/testing/TestDriver.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* Card = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Terran";
constexpr const char* Chooser = "MainCanvas/Catalogue/ChooseVersionUI/MainUI";
constexpr const char* View = "MainCanvas/CarDisplay";
constexpr const char* Popup = "MainCanvas/CarDisplay/ConfiguratorLink/MainUI";

std::string Tap(const std::string& path, const char* wait) { return "expect-hit " + path + "\ntap " + path + "\nwait " + wait + "\n"; }
std::string Shot(const fs::path& shots, const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; }

// From a first run's language screen to the sample Terran in the car view.
std::string OpenTheTerran()
{
    const std::string chooser = Chooser;
    return std::string(AcceptFirstRunScreens) + "wait-for " + Card + " 60\nwait 1\ntap " + Card + "\n" + "wait-for " + chooser
        + "/Validate 60\nwait 1\ntap " + chooser + "/Validate\n" + "wait-for " + View + "/RadialMenu/Open 10\nwait 1\n";
}

// The top menu's configurator entry opens the popup in link mode.
std::string OpenThePopup()
{
    const std::string view = View;
    return Tap(view + "/TopMenu/MenuButton", "1") + Tap(view + "/TopMenu/Menu/Config", "2.5");
}

// Configures the Terran through the configurator panel (its plain version, the hybrid engine,
// the copper paint, the microsuede upholstery and the spoiler), then asks
// for a link and opens it, then a code, then a PDF and opens it.
std::string ConfigureAndAsk(const fs::path& shots)
{
    auto shot = [&](const char* name) { return Shot(shots, name); };
    const std::string view = View;
    const std::string popup = Popup;
    const std::string panel = view + "/ConfiguratorPanel/MainUI";
    auto main = [&](const char* kind) { return Tap(panel + "/MainButtons/" + kind + "/Plate", "1"); };
    auto element = [&](const char* id) { return Tap(panel + "/Carousel/Elements/" + id + "/Plate", "1"); };
    // The plain version, which offers a choice of upholstery.
    return OpenTheTerran() + Tap(view + "/VersionMenu/Toggle", "1") + Tap(view + "/VersionMenu/Panel/List/Hy-Line 145", "1.5") + "tap " + view
        + "/VersionMenu/Toggle\nwait 1\n" + Tap(view + "/ButtonBar/Toggle", "1.5") + Tap(view + "/ButtonBar/Container/Colors", "2") + main("Engine")
        + element("TER_H160") + main("Colors") + element("TERRAN_GLACIER_WHITE") + element("TERRAN_COPPER") + main("Upholstery")
        + element("TER_UPH_ALCANTARA") + main("Packs") + element("TER_OPT_SPOILER") + shot("0-configured")
        + OpenThePopup() + shot("1-link") + Tap(popup + "/Open", "1")
        + Tap(view + "/TopMenu/Menu/Config", "2.5") + Tap(popup + "/AskCode", "2.5") + shot("2-code")
        + Tap(popup + "/AskPDF", "2.5") + shot("3-pdf") + Tap(popup + "/Open", "1");
}

// On a fresh data folder the Terran shows in its first configuration; the
// code typed into the popup takes the configured one back, its version named
// on the version bar, and a code asked again is the same code.
std::string RestoreFromCode(const fs::path& shots, const std::string& code)
{
    auto shot = [&](const char* name) { return Shot(shots, name); };
    const std::string popup = Popup;
    return OpenTheTerran() + shot("4-first-configuration") + OpenThePopup() + "type " + popup + "/CodeInput " + code + "\n" + shot("5-code-typed")
        + Tap(popup + "/Restore", "2.5") + shot("6-restored") + "expect-text " + View + "/VersionMenu/Title Vordi Terran Hy-Line 145\n"
        + Tap(popup + "/AskCode", "2.5") + shot("7-code-again") + "expect-text " + popup
        + "/CodeText Code: " + code + "\n";
}

// The text after each `marker` in `log`, up to the end of its line.
std::vector<std::string> AllAfter(const std::string& log, const std::string& marker)
{
    std::vector<std::string> found;
    for (auto at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
        const auto start = at + marker.size();
        found.push_back(log.substr(start, log.find('\n', start) - start));
    }
    return found;
}

}

// A configured car gets a link, a code and a PDF from the configurator proxy
// played by the content server; the PDF is one, and its code, typed into a
// later run, gives the configuration back.
TEST(ConfiguratorLink, LinkCodeAndPdfOfAConfigurationAndItsCodeTakenBack)
{
    SampleServer sample("configlink");
    ASSERT_TRUE(sample.started.empty()) << sample.started;
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "configurator-link";
    fs::remove_all(shots);
    fs::create_directories(shots);
    const auto& server = sample.server;
    auto run = [&](const std::string& name, const std::string& script) {
        std::ofstream(sample.folder / (name + ".script")) << script;
        return RunPlayer({ "--headless", "--server", server.GetBaseUrl(), "--data-dir", (sample.folder / name).string(), "--region", "FR",
                             "--language", "en", "--size", "640x360", "--script", (sample.folder / (name + ".script")).string() },
            900);
    };

    const auto asked = run("ask", ConfigureAndAsk(shots));
    ASSERT_EQ(asked.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << asked.output;
    const auto opened = AllAfter(asked.output, "[ConfigUI] Open URL : ");
    ASSERT_EQ(opened.size(), 2u) << "the link and the PDF are opened: " << asked.output;
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u) << "the link is put after the car's product address: " << opened[0];
    EXPECT_NE(opened[0].find("?configuration="), std::string::npos) << "and reopens the configuration: " << opened[0];
    EXPECT_EQ(opened[1].rfind(server.GetBaseUrl() + "/configurator-pdf/", 0), 0u) << "the PDF is served by the proxy: " << opened[1];
    EXPECT_NE(asked.output.find("[UrlOpener] Recorded " + opened[1]), std::string::npos) << "through the platform's link opener";
    const auto codes = AllAfter(asked.output, "[CarConfigApi] Configuration code : ");
    ASSERT_FALSE(codes.empty()) << "a code was given: " << asked.output;
    const std::string code = codes.back();
    EXPECT_FALSE(AllAfter(asked.output, "[CarConfigApi] Total price : ").empty()) << "the online price came with the results";

    // The PDF, fetched as the browser would.
    {
        engine::TestDriver d;
        auto* world = &d.world;
        engine::HttpClient client([world](auto f) { world->Queue().Post(std::move(f)); });
        auto pdf = client.Get(opened[1]);
        ASSERT_TRUE(d.StepUntilWithin([&] { return pdf->IsDone(); }, std::chrono::seconds(15))) << "the PDF is answered";
        ASSERT_TRUE(pdf->Succeeded()) << pdf->GetError();
        EXPECT_EQ(pdf->GetText().substr(0, 4), "%PDF") << "its first bytes are a PDF's";
    }

    const auto restored = run("restore", RestoreFromCode(shots, code));
    ASSERT_EQ(restored.exitCode, 0) << "the code entered back gives the same code again: " << restored.output;
    EXPECT_NE(restored.output.find("[ConfigUI] Configuration restored from its code"), std::string::npos) << restored.output;
    const auto again = AllAfter(restored.output, "[CarConfigApi] Configuration code : ");
    ASSERT_FALSE(again.empty()) << restored.output;
    EXPECT_EQ(again.back(), code) << "the restored configuration is the configured one, as the proxy sees it";

    for (const char* name : { "0-configured", "1-link", "2-code", "3-pdf", "4-first-configuration", "5-code-typed", "6-restored", "7-code-again" }) {
        auto image = engine::ImageCodec::Load(shots / (std::string(name) + ".png"));
        ASSERT_TRUE(image) << name << " was written";
        EXPECT_EQ(image->width, 640) << name << " is at the screen's size";
    }
}
