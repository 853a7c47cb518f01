// The configurator panel on the configurable sample cars: the real offer
// and model of each car, the panel as the car view builds it.
#include "../Vehicles/ConfiguratorFixture.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "Scenes/ConfiguratorPanel.h"
#include "UI/CarConfiguratorMenuUI.h"
#include "UI/ConfiguratorEltUI.h"
#include "UI/ConfiguratorEltTextUI.h"
#include "UI/SlidingMenuSnap.h"

#include "engine/assets/GltfImporter.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace fs = std::filesystem;
using configurator_test::Grey;
using configurator_test::Paint;
using Mode = CarConfiguratorMenuUI::CarConfiguratorDisplayMode;
using SubMenu = NetworkSyncData::CustomizeSubMenuType;

namespace {

// An element as the panel lists it: its id and its label.
using Listed = std::vector<std::pair<std::string, std::string>>;

// Builds one sample car with its offer, manager and panel, wired together and ready to be tapped.
// `d` is declared first, so its world is created before everything else here and destroyed after
// it. The raw pointers refer to components living in that world and own nothing. `car` stays null
// when the model does not import, so a test must assert on it before using the panel.
struct PanelCar {
    engine::TestDriver d;
    std::shared_ptr<AnalyticsRecorder> recorder { std::make_shared<AnalyticsRecorder>() };
    ColorsDictionnary* paints { nullptr };
    CarConfiguratorManager* manager { nullptr };
    CarConfiguratorMenuUI* panel { nullptr };
    CarAnimated* car { nullptr };
    // decltype names the importer's return type without calling it, so nothing is imported here.
    // As a member, the model stays alive for as long as the car instantiated from it is in use.
    decltype(engine::GltfImporter::ImportGlbFile(std::string())) model;

    // Loads the sample car `carId`, with every paint of its offer in the
    // dictionary under the sample's upper-case keys ("TERRAN_SAND").
    explicit PanelCar(const std::string& carId)
    {
        // Only the echo to stderr is switched off. The log itself still collects messages, which
        // the missing-paint test searches with Contains.
        d.world.GetLog().SetEchoToStderr(false);
        // The recorder becomes the sink before the Analytics component is added. The fixture keeps
        // its own shared pointer to it, so LastEvent can read the events afterwards.
        d.world.SetService<AnalyticsSink>(recorder);
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        const fs::path sample = fs::path(VORDI_BINARY_DIR) / "content/sample";
        std::ifstream offerFile(sample / "cars_configs" / carId / (carId + "_FR_fr.json"), std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function named offerText instead of reading the file. A file that cannot be
        // opened gives an empty string.
        const std::string offerText((std::istreambuf_iterator<char>(offerFile)), std::istreambuf_iterator<char>());
        paints = &d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        // "Vordi_Terran_2025" gives "TERRAN_", and any id without "Terran" in it gives "VELA_".
        const std::string prefix = carId.find("Terran") != std::string::npos ? "TERRAN_" : "VELA_";
        // With exceptions turned off, malformed or empty text gives a discarded value instead of
        // throwing. That value is not an object, so the loop below is skipped and the dictionary
        // stays empty.
        const auto offer = nlohmann::json::parse(offerText, nullptr, false);
        if (offer.is_object()) {
            // The offer is const, so these lookups cannot add a missing key: "versions", "colors"
            // and "code" must all be present, and "code" must be a string. A colour offered by
            // several versions is simply set again under the same key.
            for (const auto& version : offer["versions"]) {
                for (const auto& color : version["colors"]) {
                    auto paint = Paint(Grey);
                    // For the code "SAND" of the Terran, the key is "TERRAN_SAND" and the name
                    // "[COLOR_TERRAN_SAND]". The bracketed name is what the expected labels of
                    // two-tone paints show for their second colour.
                    paint.name = "[COLOR_" + prefix + color["code"].get<std::string>() + "]";
                    paints->colors.Set(prefix + color["code"].get<std::string>(), paint);
                }
            }
        }
        // Registered before the model is instantiated, because the CarAnimated is looked up on the
        // instance further down and not added by hand.
        CarAnimated::Register(d.world);
        manager = &d.world.CreateObject("Configurator").AddComponent<CarConfiguratorManager>();
        const auto folder = d.DataFolder() / "cars_configs" / carId;
        fs::create_directories(folder);
        // Init is given only the car and the language, so the offer is first copied into the
        // driver's own data folder under the matching name. The stream is a temporary: it is
        // flushed and closed at the end of this statement, before Init runs.
        std::ofstream(folder / (carId + "_FR_fr.json"), std::ios::binary) << offerText;
        manager->Init(carId, "FR_fr");

        auto& canvas = d.world.CreateObject("Canvas");
        canvas.AddComponent<engine::ui::RectTransform>();
        // The panel is built before the manager receives the car. The list test relies on SetCar
        // alone to bind the two, as nothing in this constructor hands the car to the panel.
        panel = &Scenes::BuildConfiguratorPanel(canvas);

        model = engine::GltfImporter::ImportGlbFile((sample / "models" / (carId + ".glb")).string());
        // A failed import is not reported here. It leaves `car` null and skips SetCar, and the
        // test's own assertion then names the problem.
        if (model) {
            car = model->Instantiate(nullptr).GetComponent<CarAnimated>();
        }
        d.Step();
        if (car) {
            manager->SetCar(car);
        }
        // Shown, as the user sees it: its carousel moves to each choice.
        panel->Show();
        d.Step();
    }

    // Reads the current list in display order. A dead reference or an element without text gives
    // "?" in place of the value, so the comparison fails with a readable difference instead of
    // crashing.
    Listed Elements() const
    {
        Listed out;
        for (const auto& ref : panel->currentButtons) {
            auto* elt = ref.Get();
            out.emplace_back(elt ? elt->id : "?", elt && elt->text ? elt->text->text : "?");
        }
        return out;
    }

    // Collects ids in list order, not in the order they were tapped. Expected values with several
    // highlights must follow the list.
    std::vector<std::string> Highlighted() const
    {
        std::vector<std::string> out;
        for (const auto& ref : panel->currentButtons) {
            if (auto* elt = ref.Get(); elt && elt->highlight && elt->highlight->ActiveSelf()) {
                out.push_back(elt->id);
            }
        }
        return out;
    }

    // Presses the element's real button, so the whole route from button to handler is exercised.
    // It sees only the list on display, so the matching Display method must be called first. It
    // returns right after the press, which keeps the loop from touching currentButtons again
    // should the press rebuild that list.
    void Tap(const std::string& id)
    {
        for (const auto& ref : panel->currentButtons) {
            if (auto* elt = ref.Get(); elt && elt->id == id) {
                elt->button->Press();
                return;
            }
        }
        // This failure is not fatal: the test goes on, and later expectations may fail as a
        // consequence.
        ADD_FAILURE() << "no element " << id << " is listed";
    }

    std::string Indicator() const { return panel->slidingMenu->indicatorText->text; }

    // The parameters of the last event named `name`.
    std::vector<std::string> LastEvent(const std::string& name) const
    {
        // Searches from the newest event backwards, so an event logged twice gives its latest
        // parameters. After tapping Copper and then a Copper pair, "CarChangeColorEvent" returns
        // the pair.
        for (auto it = recorder->events.rbegin(); it != recorder->events.rend(); ++it) {
            if (it->name == name) {
                std::vector<std::string> values;
                for (const auto& p : it->params) {
                    // std::get throws if the parameter holds another type, so this helper suits
                    // only events whose parameters are all strings.
                    values.push_back(std::get<std::string>(p.value));
                }
                return values;
            }
        }
        // An event that was never logged gives an empty list, which differs from any expected
        // parameters.
        return {};
    }
};

// One version and engine of a sample car, and what each list then holds.
struct ListCase {
    const char* carId;
    const char* version;
    const char* engine;
    // The lists are compared as whole vectors, so order, labels and duplicates all count, not just
    // which ids are present.
    Listed engines;
    Listed paints;
    Listed wheels;
    Listed upholsteries;
    Listed packs;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe a failing
// case. It has to stay in the namespace of ListCase to be found.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.carId << " " << c.version << " " << c.engine; }

// These lists are copied into ListCases when the program starts. Objects of one source file are
// initialised in the order they are defined, so they must stay above that table.
const Listed TerranEngines { { "TER_E145", "1.5 e-Turbo 145" }, { "TER_H160", "1.6 Hybrid 160" } };
const Listed VelaEngines { { "VEL_D130", "1.5 Diesel 130" }, { "VEL_H180", "1.6 Hybrid 180" } };
// The plain versions add the second colour of the model to every paint but itself.
const Listed TerranHyLinePaints {
    { "TERRAN_FOREST_GREEN", "Forest green" },
    { "TERRAN_GLACIER_WHITE", "Glacier white" },
    { "TERRAN_COPPER", "Copper" },
    { "TERRAN_SAND", "Sand" },
    { "TERRAN_FOREST_GREENTERRAN_SAND", "Forest green / [COLOR_TERRAN_SAND]" },
    { "TERRAN_GLACIER_WHITETERRAN_SAND", "Glacier white / [COLOR_TERRAN_SAND]" },
    { "TERRAN_COPPERTERRAN_SAND", "Copper / [COLOR_TERRAN_SAND]" },
};
const Listed TerranNoirePaints { { "TERRAN_VOLCANIC_GREY", "Volcanic grey" }, { "TERRAN_GLACIER_WHITE", "Glacier white" }, { "TERRAN_COPPER", "Copper" } };
// Four single paints and three pairs: Midnight black is the second colour and does not pair with
// itself, so 4 - 1 = 3. A pair's id is both keys joined without a separator, "VELA_IVORY" +
// "VELA_MIDNIGHT_BLACK". Its label joins the offer's label of the first paint and the dictionary's
// name of the second.
const Listed VelaSportPaints {
    { "VELA_MOON_SILVER", "Moon silver" },
    { "VELA_NORDIC_BLUE", "Nordic blue" },
    { "VELA_IVORY", "Ivory" },
    { "VELA_MIDNIGHT_BLACK", "Midnight black" },
    { "VELA_MOON_SILVERVELA_MIDNIGHT_BLACK", "Moon silver / [COLOR_VELA_MIDNIGHT_BLACK]" },
    { "VELA_NORDIC_BLUEVELA_MIDNIGHT_BLACK", "Nordic blue / [COLOR_VELA_MIDNIGHT_BLACK]" },
    { "VELA_IVORYVELA_MIDNIGHT_BLACK", "Ivory / [COLOR_VELA_MIDNIGHT_BLACK]" },
};
const Listed VelaElanPaints { { "VELA_BORDEAUX", "Bordeaux" }, { "VELA_NORDIC_BLUE", "Nordic blue" }, { "VELA_MOON_SILVER", "Moon silver" } };
const Listed TerranHyLineUpholsteries { { "TER_UPH_CLOTH", "Cloth" }, { "TER_UPH_ALCANTARA", "Microsuede" } };
// The sport versions have the spoiler already, so only the other pack is offered.
const Listed TerranPlainPacks { { "TER_OPT_SPOILER", "Roof spoiler" }, { "TER_PACK_WINTER", "Winter pack" } };
const Listed VelaPlainPacks { { "VEL_OPT_SPOILER", "Roof spoiler" }, { "VEL_PACK_FAMILY", "Family pack" } };

// Two cars, two versions and two engines give eight cases. Within one version only the wheels can
// change with the engine: hyline 145 goes from one alloy to two, and sportline 130 swaps 17-inch
// for 18-inch.
const ListCase ListCases[] = {
    { "Vordi_Terran_2025", "hyline 145", "TER_E145", TerranEngines, TerranHyLinePaints, { { "TER_WHL_17", "17-inch Trail" } }, TerranHyLineUpholsteries,
        TerranPlainPacks },
    // The hybrid has both alloys, in the model's order.
    { "Vordi_Terran_2025", "hyline 145", "TER_H160", TerranEngines, TerranHyLinePaints, { { "TER_WHL_17", "17-inch Trail" }, { "TER_WHL_19", "19-inch Ridge" } },
        TerranHyLineUpholsteries, TerranPlainPacks },
    { "Vordi_Terran_2025", "edition noire", "TER_E145", TerranEngines, TerranNoirePaints, { { "TER_WHL_19", "19-inch Ridge" } },
        { { "TER_UPH_ALCANTARA", "Microsuede" } }, { { "TER_PACK_WINTER", "Winter pack" } } },
    { "Vordi_Terran_2025", "edition noire", "TER_H160", TerranEngines, TerranNoirePaints, { { "TER_WHL_19", "19-inch Ridge" } },
        { { "TER_UPH_ALCANTARA", "Microsuede" } }, { { "TER_PACK_WINTER", "Winter pack" } } },
    { "Vordi_Vela_Estate_2025", "sportline 130", "VEL_D130", VelaEngines, VelaSportPaints, { { "VEL_WHL_17", "17-inch Aero" } }, { { "VEL_UPH_CLOTH", "Cloth" } },
        VelaPlainPacks },
    { "Vordi_Vela_Estate_2025", "sportline 130", "VEL_H180", VelaEngines, VelaSportPaints, { { "VEL_WHL_18", "18-inch Vortex" } }, { { "VEL_UPH_CLOTH", "Cloth" } },
        VelaPlainPacks },
    { "Vordi_Vela_Estate_2025", "elan gt", "VEL_D130", VelaEngines, VelaElanPaints, { { "VEL_WHL_18", "18-inch Vortex" } }, { { "VEL_UPH_LEATHER", "Leather" } },
        { { "VEL_PACK_FAMILY", "Family pack" } } },
    { "Vordi_Vela_Estate_2025", "elan gt", "VEL_H180", VelaEngines, VelaElanPaints, { { "VEL_WHL_18", "18-inch Vortex" } }, { { "VEL_UPH_LEATHER", "Leather" } },
        { { "VEL_PACK_FAMILY", "Family pack" } } },
};

class PanelLists : public ::testing::TestWithParam<ListCase> { };

// Sets the version first and the engine second, then walks through the five lists for that one
// configuration. The assertion on the engine stops the test early, since every list after it would
// be judged against the wrong case.
TEST_P(PanelLists, HoldWhatTheOfferAndTheModelAllow)
{
    const auto& c = GetParam();
    PanelCar p(c.carId);
    ASSERT_NE(p.car, nullptr) << c.carId << "'s sample model imports";
    ASSERT_EQ(p.panel->car.Get(), p.car) << "the manager binds the panel to the car it shows";
    p.manager->UpdateVersion(c.version);
    p.d.Step();
    p.panel->SetEngine(c.engine);
    ASSERT_EQ(p.manager->currentEngineID, c.engine) << "the engine handler reaches the manager";

    // Pairs each Display method with its expected list, so one loop covers all kinds. Each call
    // rebuilds currentButtons, so Elements is read before the next call.
    const std::pair<void (CarConfiguratorMenuUI::*)(), const Listed*> lists[] = {
        { &CarConfiguratorMenuUI::DisplayEngines, &c.engines },
        { &CarConfiguratorMenuUI::DisplayColors, &c.paints },
        { &CarConfiguratorMenuUI::DisplayWheels, &c.wheels },
        { &CarConfiguratorMenuUI::DisplayUpholstery, &c.upholsteries },
        { &CarConfiguratorMenuUI::DisplayPacks, &c.packs },
    };
    // Runs parallel to `lists` and is indexed by the same counter, so both must keep the same
    // order.
    const char* kinds[] = { "engines", "paints", "wheels", "upholsteries", "packs" };
    for (size_t i = 0; i < std::size(lists); ++i) {
        (p.panel->*lists[i].first)();
        EXPECT_EQ(p.Elements(), *lists[i].second) << "the " << kinds[i] << " listed, in order, with their labels";
    }
}

// Makes a separate test of each table entry, numbered from 0 to 7, so one failing configuration
// does not hide the others.
INSTANTIATE_TEST_SUITE_P(SampleCars, PanelLists, ::testing::ValuesIn(ListCases));

// The enumerations of the panel and of the sync layer order the kinds
// differently; each member meets its namesake.
TEST(PanelDisplayMode, MeetsTheSyncSubMenuMemberByMember)
{
    struct Pair {
        Mode mode;
        SubMenu subMenu;
    };
    const Pair pairs[] = {
        { Mode::ENGINE, SubMenu::ENGINE },
        { Mode::COLORS, SubMenu::COLOR },
        { Mode::WHEELS, SubMenu::WHEEL },
        { Mode::UPHOLSTERY, SubMenu::UPHOLSTERY },
        { Mode::PACKS, SubMenu::PACKS },
    };
    // Both directions are checked for each pair, because a correct mapping one way says nothing
    // about its inverse.
    for (const auto& pair : pairs) {
        EXPECT_EQ(CarConfiguratorMenuUI::SubMenuOf(pair.mode), pair.subMenu) << "display mode " << static_cast<int>(pair.mode);
        EXPECT_EQ(CarConfiguratorMenuUI::DisplayModeOf(pair.subMenu), pair.mode) << "sync sub-menu " << static_cast<int>(pair.subMenu);
    }
}

TEST(PanelDisplayMode, ASubMenuFromThePeerBuildsItsOwnList)
{
    PanelCar p("Vordi_Terran_2025");
    ASSERT_NE(p.car, nullptr);
    // UPHOLSTERY and WHEEL trade places between the two enumerations.
    p.panel->DisplaySubMenu(SubMenu::UPHOLSTERY);
    EXPECT_EQ(p.panel->displayMode, Mode::UPHOLSTERY) << "the sync's upholstery member lists the upholsteries";
    // Checking the mode alone would not be enough: the mode could be right while the buttons still
    // belonged to the wheels.
    EXPECT_EQ(p.Elements(), TerranHyLineUpholsteries) << "the upholstery list";
    p.panel->DisplaySubMenu(SubMenu::WHEEL);
    EXPECT_EQ(p.panel->displayMode, Mode::WHEELS) << "the sync's wheel member lists the wheels";
}

// Choosing an engine re-filters the wheels by its equipment, and a wheel
// the new engine does not allow gives way to one it does.
TEST(PanelChoices, AnEngineReFiltersTheWheels)
{
    PanelCar p("Vordi_Terran_2025");
    ASSERT_NE(p.car, nullptr);
    p.panel->DisplayEngines();
    // The hybrid comes first because it allows both alloys. Only then can the 19-inch wheel be
    // chosen, which the 145 will later refuse.
    p.Tap("TER_H160");
    EXPECT_EQ(p.Highlighted(), std::vector<std::string> { "TER_H160" }) << "the chosen engine alone is highlighted";
    EXPECT_EQ(p.LastEvent("CarChangeEngineEvent"), (std::vector<std::string> { "Vordi_Terran_2025", "TER_H160" })) << "the engine change is logged";
    p.panel->DisplayWheels();
    ASSERT_EQ(p.Elements().size(), 2u) << "the hybrid has both alloys";
    p.Tap("TER_WHL_19");
    EXPECT_EQ(p.manager->currentWheelsID, "TER_WHL_19") << "the wheel handler reaches the manager";
    EXPECT_EQ(p.Highlighted(), std::vector<std::string> { "TER_WHL_19" }) << "the chosen wheel alone is highlighted";
    EXPECT_EQ(p.Indicator(), "19-inch Ridge") << "the indicator names the chosen wheel";
    EXPECT_EQ(p.LastEvent("CarChangeWheels"), (std::vector<std::string> { "Vordi_Terran_2025", "TER_WHL_19" })) << "the wheel change is logged";

    // The engines must be listed again before the next tap, as Tap finds only elements on display.
    // Going back to the 145 makes the chosen TER_WHL_19 invalid, so the manager has to replace it
    // without any wheel being tapped.
    p.panel->DisplayEngines();
    p.Tap("TER_E145");
    p.panel->DisplayWheels();
    EXPECT_EQ(p.Elements(), (Listed { { "TER_WHL_17", "17-inch Trail" } })) << "the 145 has the 17-inch alloys only";
    EXPECT_EQ(p.manager->currentWheelsID, "TER_WHL_17") << "the manager moved to the wheel the new engine allows";
    EXPECT_EQ(p.Highlighted(), std::vector<std::string> { "TER_WHL_17" }) << "the new wheel is highlighted";
}

TEST(PanelChoices, ATwoTonePaintTakesTheHighlightFromItsSinglePaint)
{
    PanelCar p("Vordi_Terran_2025");
    ASSERT_NE(p.car, nullptr);
    p.panel->DisplayColors();
    p.Tap("TERRAN_COPPER");
    EXPECT_EQ(p.Highlighted(), std::vector<std::string> { "TERRAN_COPPER" }) << "the single paint is highlighted";
    EXPECT_EQ(p.LastEvent("CarChangeColorEvent"), (std::vector<std::string> { "Vordi_Terran_2025", "TERRAN_COPPER" }))
        << "a single paint is logged by its key alone";

    p.Tap("TERRAN_COPPERTERRAN_SAND");
    // The single id tapped reaches the manager as two separate keys, principal and secondary.
    EXPECT_EQ(p.manager->currentDicoColor, "TERRAN_COPPER") << "the principal paint";
    EXPECT_EQ(p.manager->currentSecondaryDicoColor, "TERRAN_SAND") << "the second colour";
    EXPECT_EQ(p.Highlighted(), std::vector<std::string> { "TERRAN_COPPERTERRAN_SAND" }) << "the pair alone is highlighted, not its single paint";
    EXPECT_EQ(p.LastEvent("CarChangeColorEvent"), (std::vector<std::string> { "Vordi_Terran_2025", "TERRAN_COPPER/TERRAN_SAND" }))
        << "a pair is logged as principal/secondary";
    EXPECT_EQ(p.Indicator(), "Copper / [COLOR_TERRAN_SAND]") << "the carousel names the pair tapped";
    // A pair that a peer sends is named by both paints' names.
    p.panel->SetColor("TERRAN_GLACIER_WHITE", "TERRAN_SAND");
    EXPECT_EQ(p.Highlighted(), std::vector<std::string> { "TERRAN_GLACIER_WHITETERRAN_SAND" }) << "the pair received is highlighted";
    // The first half differs from a tapped pair. A tap shows the offer's label, as in "Copper /
    // ...", while SetColor receives only keys and shows the dictionary's bracketed name for both
    // halves.
    EXPECT_EQ(p.Indicator(), "[COLOR_TERRAN_GLACIER_WHITE] / [COLOR_TERRAN_SAND]") << "the indicator names both paints";
}

TEST(PanelChoices, APaintMissingFromTheDictionaryChangesNothing)
{
    PanelCar p("Vordi_Terran_2025");
    ASSERT_NE(p.car, nullptr);
    // The starting paint and event count are recorded instead of written out, so the test does not
    // depend on the default configuration.
    const auto before = p.manager->currentDicoColor;
    const auto events = p.recorder->events.size();
    // Keys are compared exactly: the dictionary holds the upper-case key only.
    p.panel->SetColor("terran_copper", "");
    EXPECT_EQ(p.manager->currentDicoColor, before) << "the configuration is unchanged";
    EXPECT_EQ(p.recorder->events.size(), events) << "nothing is logged to analytics";
    EXPECT_TRUE(p.d.world.GetLog().Contains("Color code terran_copper not found in dictionnary")) << "the missing key is named";
    // The first key is valid this time. If it were applied before the second was looked up,
    // currentDicoColor would become TERRAN_COPPER, so both keys must be found before anything is
    // written.
    p.panel->SetColor("TERRAN_COPPER", "TERRAN_NOPE");
    EXPECT_TRUE(p.d.world.GetLog().Contains("Color code TERRAN_NOPE not found in dictionnary")) << "a missing second colour is named";
    EXPECT_EQ(p.manager->currentDicoColor, before) << "the configuration is still unchanged";
}

TEST(PanelChoices, APackSwitchesOnAndOffAsAMultipleChoice)
{
    PanelCar p("Vordi_Terran_2025");
    ASSERT_NE(p.car, nullptr);
    p.panel->DisplayPacks();
    p.Tap("TER_OPT_SPOILER");
    p.Tap("TER_PACK_WINTER");
    // Unlike engines, wheels and paints, the second tap does not clear the first highlight.
    EXPECT_EQ(p.Highlighted(), (std::vector<std::string> { "TER_OPT_SPOILER", "TER_PACK_WINTER" })) << "both packs are on";
    EXPECT_EQ(p.LastEvent("CarChangeOptionEvent"), (std::vector<std::string> { "Vordi_Terran_2025", "TER_PACK_WINTER" })) << "the pack switched is logged";
    p.Tap("TER_PACK_WINTER");
    EXPECT_EQ(p.Highlighted(), std::vector<std::string> { "TER_OPT_SPOILER" }) << "tapping a pack that is on switches it off";
    EXPECT_EQ(p.manager->currentPacksIDs, std::vector<std::string> { "TER_OPT_SPOILER" }) << "the manager dropped it";
    EXPECT_EQ(p.Indicator(), "Winter pack") << "the carousel still names the pack tapped";
    // The handler itself leaves the indicator alone.
    p.panel->SwitchPack("TER_OPT_SPOILER");
    // The spoiler was the last pack still on, so switching it directly through the handler empties
    // the selection. No element was tapped, so the indicator keeps the text of the previous tap.
    EXPECT_TRUE(p.Highlighted().empty()) << "no pack is on";
    EXPECT_EQ(p.Indicator(), "Winter pack") << "a pack change leaves the indicator alone";
}

// Showing the panel rebuilds the kind last listed, unless its button is hidden.
TEST(PanelShow, FallsBackToThePaintsWhenTheKindsButtonIsHidden)
{
    PanelCar p("Vordi_Terran_2025");
    ASSERT_NE(p.car, nullptr);
    p.panel->DisplayWheels();
    // Listing the wheels makes them the kind to restore, and this call then updates which main
    // buttons are shown. Both are needed to reach the state where the remembered kind has no
    // visible button.
    p.panel->UpdateMainButtons();
    ASSERT_FALSE(p.panel->wheelsButton->Owner().ActiveSelf()) << "the 145 has one wheel: the wheels button is hidden";
    p.panel->RefreshDisplayedElements();
    EXPECT_EQ(p.panel->displayMode, Mode::COLORS) << "the paints are listed instead";
    EXPECT_TRUE(p.panel->colorButton->highlight->ActiveSelf()) << "the paint button is highlighted";

    // The counter-case: the packs button is not hidden, so the refresh must keep this kind and not
    // fall back to the paints every time.
    p.panel->DisplayPacks();
    p.panel->RefreshDisplayedElements();
    EXPECT_EQ(p.panel->displayMode, Mode::PACKS) << "a shown kind is listed again";
    EXPECT_EQ(p.Elements(), TerranPlainPacks) << "the packs";
}

}
