/*
 * Checks how a car configurator reads an offer and a model record, decides which elements are
 * available, and keeps version, engine, wheels, paint, upholstery and packs consistent. Tests
 * drive the manager through its update calls or by setting its current ids directly, then compare
 * those ids with what the car really shows: visible nodes, paint colour and label. One version
 * change can replace the engine, the paint, the upholstery and the wheels, so the order of calls
 * inside a test matters. The availability rule is covered by a table of conditions, separately
 * from any spawned car. Price and restoring a linked configuration build on the same state.
 */
#include "ConfiguratorFixture.h"

#include "engine/render/Color.h"

#include <gtest/gtest.h>

using namespace configurator_test;

namespace {

// Compares the three colour channels exactly and ignores alpha, so a paint that changes only
// transparency still counts as the same.
bool Same(engine::Color a, engine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}

// ---------------------------------------------------------------------------
// Reading the offer and the model
// ---------------------------------------------------------------------------

TEST_F(ConfiguratorFixture, OfferAndModelRecordsAreRead)
{
    // Stops the test here on a wrong count, because the following lines index into the versions.
    ASSERT_EQ(manager->importerData.versions.size(), 2u) << "both versions of the offer are read";
    const auto& v1 = manager->importerData.versions[0];
    EXPECT_EQ(v1.engines[0].equipments[0].type, "PACK") << "equipment types are read";
    EXPECT_EQ(v1.wheels[1].price, 600) << "prices are read";
    EXPECT_EQ(manager->importerData.adminCode, "ADM1");
    EXPECT_EQ(manager->forcedCountry, "FR") << "without the application state the country comes from the forced country code";

    SpawnCar();
    auto* configurator = car->configurator.Get();
    ASSERT_TRUE(configurator) << "the model's record makes the car configurable";
    EXPECT_EQ(configurator->carAnimated.Get(), car);
    ASSERT_EQ(configurator->upholsteries.size(), 2u);
    ASSERT_EQ(configurator->upholsteries[1].objs.size(), 1u);
    // Compares node identity, not names: the path must lead to the very node found from the car's
    // owner.
    EXPECT_EQ(configurator->upholsteries[1].objs[0].Get(), car->Owner().Find("Seats/Leather")) << "nested node paths resolve from the model root";
    EXPECT_EQ(configurator->wheels[1].conditions[0].equipment, std::vector<std::string> { "ALU18" });
    EXPECT_TRUE(configurator->wheels[1].conditions[0].versions.empty()) << "a list the record leaves out is empty";
    // The key is the version id, not the label "Édition+" that the offer displays.
    ASSERT_TRUE(configurator->defaultColors.Find("edition+"));
    EXPECT_EQ(configurator->defaultColors.Find("edition+")->primaryColor, "red_r1");
}

TEST_F(ConfiguratorFixture, UnreadableOfferKeepsThePreviousOne)
{
    // Each text fails for a different reason: broken syntax, a wrong type, a number out of range,
    // and too much depth. 4294967296 is 2^32, one more than an unsigned 32-bit integer can hold.
    // The 100 brackets are balanced, so only their depth can cause the refusal.
    struct Case {
        const char* label;
        std::string text;
    };
    for (const Case& c : { Case { "not JSON", "{ \"versions\": [" }, Case { "price that is text", R"({"versions":[{"label":"X","price":"12"}]})" },
             Case { "price past 32 bits", R"({"versions":[{"label":"X","price":4294967296}]})" },
             Case { "nested past the outside-JSON limit", std::string(100, '[') + std::string(100, ']') } }) {
        // Without clearing, the message logged for an earlier case would satisfy the check for a
        // later one.
        d.world.GetLog().ClearCaptured();
        WriteOffer(c.text);
        manager->Init("vordi_test", "FR_fr");
        // None of the bad texts describes two versions, so a count of two can only come from the
        // offer loaded before.
        EXPECT_EQ(manager->importerData.versions.size(), 2u) << c.label << ": the previous offer stays";
        EXPECT_TRUE(Logged("[CarConfigurationManager] Error while reading car configuration file : ")) << c.label << ": the failure is logged";
    }
    // Comes last because it deletes the folder itself. Only the kept offer is checked here, not a
    // log message.
    std::filesystem::remove_all(d.DataFolder() / "cars_configs");
    manager->Init("vordi_test", "FR_fr");
    EXPECT_EQ(manager->importerData.versions.size(), 2u) << "a missing file keeps the previous offer";
}

// ---------------------------------------------------------------------------
// The availability rule
// ---------------------------------------------------------------------------

struct ConditionCase {
    const char* label;
    // Alternatives: the element is available as soon as one condition holds, and also when the
    // list is empty.
    std::vector<ConfigurationCondition> conditions;
    bool expected;
    // Passed as the second argument of CheckCarElement. When true, an option of the engine such as
    // OPT1 satisfies an equipment condition; when false, only standard equipment does.
    bool equipmentCanBePack { false };
    std::vector<std::string> packs {};
    // An empty id and an unknown id differ: with "" the equipment test passes, with "E9" it fails
    // because no equipment is found.
    std::string engine { "E1" };
    // Compared without regard to case, so "FR" matches a condition that lists "fr".
    std::string country { "FR" };
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the same
// namespace as ConditionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.label; }

// The fixture already brings the GoogleTest base class, so only the parameter interface is added;
// deriving from TestWithParam as well would bring in that base twice.
class ConditionTable : public ConfiguratorFixture, public ::testing::WithParamInterface<ConditionCase> { };

TEST_P(ConditionTable, ElementAvailability)
{
    const auto& c = GetParam();
    // The ids are written straight into the manager instead of going through the update calls,
    // which would replace an invalid choice. That is how a row can ask about an engine the offer
    // lacks, such as "E9". The version is the same for each row.
    manager->currentVersionID = "hyline 145";
    manager->currentEngineID = c.engine;
    manager->currentPacksIDs = c.packs;
    manager->forcedCountry = c.country;
    CarWheel element;
    element.conditions = c.conditions;
    EXPECT_EQ(manager->CheckCarElement(&element, c.equipmentCanBePack), c.expected) << c.label;
}

namespace {
// Builds a condition in which only the fields set by the callback differ from the defaults. The
// parameter is a plain function pointer, so the lambdas in the table can be generic but must not
// capture anything.
ConfigurationCondition When(void (*fill)(ConfigurationCondition&))
{
    ConfigurationCondition c;
    fill(c);
    return c;
}
}

// Within one condition all tests must pass; between conditions one is enough. With E1 current,
// engines {E1, E2} and unavailable engines {E1} give false, as being unavailable outweighs being
// listed. Versions and packs differ: an unavailable list naming only edition+ fails hyline 145
// too, while an unavailable pack that is not selected passes. Values follow the field order of
// ConditionCase, so a row that sets the country must also spell out the packs and the engine
// before it.
INSTANTIATE_TEST_SUITE_P(Rule, ConditionTable,
    ::testing::Values(
        ConditionCase { "no condition", {}, true },
        ConditionCase { "one condition with every list empty", { ConfigurationCondition {} }, true },
        ConditionCase { "version listed", { When([](auto& c) { c.versions = { "hyline 145" }; }) }, true },
        ConditionCase { "other version listed", { When([](auto& c) { c.versions = { "edition+" }; }) }, false },
        ConditionCase { "version listed and unavailable", { When([](auto& c) { c.versions = c.unavailableVersions = { "hyline 145" }; }) }, false },
        ConditionCase { "only another version unavailable fails every version", { When([](auto& c) { c.unavailableVersions = { "edition+" }; }) }, false },
        ConditionCase { "engine listed", { When([](auto& c) { c.engines = { "E1" }; }) }, true },
        ConditionCase { "engine unavailable", { When([](auto& c) { c.engines = { "E1", "E2" }, c.unavailableEngines = { "E1" }; }) }, false },
        ConditionCase { "pack selected", { When([](auto& c) { c.packs = { "PK1" }; }) }, true, false, { "PK1" } },
        ConditionCase { "pack not selected", { When([](auto& c) { c.packs = { "PK1" }; }) }, false },
        ConditionCase { "unavailable pack selected", { When([](auto& c) { c.unavailablePacks = { "PK1" }; }) }, false, false, { "PK1" } },
        ConditionCase { "unavailable pack not selected", { When([](auto& c) { c.unavailablePacks = { "PK1" }; }) }, true },
        ConditionCase { "country in another case", { When([](auto& c) { c.countrySpecific = { "fr", "BE" }; }) }, true },
        ConditionCase { "second country matches", { When([](auto& c) { c.countrySpecific = { "fr", "BE" }; }) }, true, false, {}, "E1", "be" },
        ConditionCase { "country not listed", { When([](auto& c) { c.countrySpecific = { "fr", "BE" }; }) }, false, false, {}, "E1", "DE" },
        ConditionCase { "country unavailable", { When([](auto& c) { c.unavailableCountries = { "Fr" }; }) }, false },
        ConditionCase { "standard equipment present", { When([](auto& c) { c.equipment = { "ALU18" }; }) }, true },
        ConditionCase { "standard equipment unavailable", { When([](auto& c) { c.unavailableEquipment = { "ALU18" }; }) }, false },
        ConditionCase { "option does not count as equipment", { When([](auto& c) { c.equipment = { "OPT1" }; }) }, false },
        ConditionCase { "option counts when packs may be equipment", { When([](auto& c) { c.equipment = { "OPT1" }; }) }, true, true },
        ConditionCase { "no engine: equipment passes", { When([](auto& c) { c.equipment = { "NOPE" }; }) }, true, false, {}, "" },
        ConditionCase { "unknown engine has no equipment", { When([](auto& c) { c.equipment = { "ALU18" }; }) }, false, false, {}, "E9" },
        ConditionCase { "every test must pass", { When([](auto& c) { c.versions = { "hyline 145" }, c.packs = { "PK1" }; }) }, false },
        ConditionCase { "second of two conditions holds",
            { When([](auto& c) { c.versions = { "edition+" }; }), When([](auto& c) { c.engines = { "E1" }; }) }, true }));

TEST_F(ConfiguratorFixture, NoElementIsNotAvailable)
{
    // Passes the more permissive setting, so the refusal comes from the null pointer alone.
    EXPECT_FALSE(manager->CheckCarElement(nullptr, true)) << "a missing element is never available";
}

// ---------------------------------------------------------------------------
// Default choices and choices
// ---------------------------------------------------------------------------

TEST_F(ConfiguratorFixture, SetCarChoosesTheFirstValidConfiguration)
{
    SetUpCar();
    EXPECT_EQ(manager->currentVersionID, "hyline 145") << "the first offer version the model shows, by its id";
    EXPECT_EQ(car->carDefinition, "Hy-Line 145") << "the car shows the raw label";
    EXPECT_EQ(manager->currentEngineID, "E1") << "the version's first engine";
    // W17 is available under E1 too, as the wheel count in the next test shows, yet W18 wins
    // because its condition names ALU18, which E1 brings.
    EXPECT_EQ(manager->currentWheelsID, "W18") << "the wheel whose condition names an equipment of the engine";
    EXPECT_EQ(manager->currentUpholsteryID, "UP1") << "the version's first upholstery";
    // Holds the key of a paint in the model, not the colour code written in the offer.
    EXPECT_EQ(manager->currentDicoColor, "qnc_grey") << "the paint key holding the version's first colour code";
    EXPECT_TRUE(Same(Mat("Paint")->GetColor("_BaseColor"), Grey)) << "the body is painted";
    EXPECT_TRUE(Shown("Wheel18") && !Shown("Wheel17")) << "only the chosen wheel is shown";
    EXPECT_TRUE(Shown("Seats/Cloth") && !Shown("Seats/Leather")) << "only the chosen upholstery is shown";
    EXPECT_TRUE(Shown("Badge") && !Shown("Spoiler")) << "elements follow their version conditions";
    // This list carries display labels, whereas currentVersionID holds the cleaned id of the same
    // version.
    EXPECT_EQ(manager->GetAvailableVersions(car), (std::vector<std::string> { "Hy-Line 145", "Édition+" })) << "labels as the offer writes them";
}

TEST_F(ConfiguratorFixture, EngineChangeRefiltersTheWheels)
{
    SetUpCar();
    EXPECT_EQ(manager->GetWheelsCount(), 2) << "E1 brings the 18-inch wheel";
    int changes = 0;
    // Subscribed after the car is set up, so events from the initial choices are not counted.
    auto connection = manager->onConfigurationChanged.Add([&] { ++changes; });

    manager->UpdateEngine("E2");

    EXPECT_EQ(manager->GetWheelsCount(), 1) << "without ALU18 only the 17-inch wheel is available";
    EXPECT_EQ(manager->currentWheelsID, "W17") << "the wheel no longer available is replaced by the first available one";
    EXPECT_TRUE(Shown("Wheel17") && !Shown("Wheel18")) << "the objects follow the new wheel";
    // The engine and the wheel both changed, yet listeners hear of it once, after a single
    // application.
    EXPECT_EQ(changes, 1) << "one application, one event";
}

TEST_F(ConfiguratorFixture, VersionChangeReappliesPaintsAndHidesObjects)
{
    SetUpCar();
    // Selected before the version changes so that the last check can tell whether packs survive
    // the change.
    manager->UpdatePack("PK1");

    manager->UpdateVersion("Édition+");

    EXPECT_EQ(manager->currentVersionID, "edition+") << "the version id is the cleaned lower-case label";
    EXPECT_EQ(car->carDefinition, "Édition+");
    EXPECT_EQ(manager->currentEngineID, "E3") << "an engine the version lacks is replaced";
    EXPECT_EQ(manager->currentDicoColor, "red_r1") << "a paint the version lacks gives way to the version's default paint";
    EXPECT_TRUE(Same(Mat("Paint")->GetColor("_BaseColor"), Red)) << "the body is repainted";
    EXPECT_TRUE(!Shown("Badge") && Shown("Spoiler")) << "the other version's element is hidden";
    EXPECT_TRUE(Shown("Seats/Leather") && !Shown("Seats/Cloth")) << "the upholstery follows the version";
    EXPECT_TRUE(Shown("Wheel17") && !Shown("Wheel18")) << "the wheel follows the new engine";
    EXPECT_EQ(manager->currentPacksIDs, std::vector<std::string> { "PK1" }) << "packs chosen earlier stay selected";
}

// The ruling: one key, the version id, wherever a version is looked up.
TEST_F(ConfiguratorFixture, AccentedAndPunctuatedLabelsFindTheirVersion)
{
    SetUpCar();
    struct Case {
        std::string label;
        std::string id;
        std::string paint;
        const char* element;
    };
    for (const Case& c : { Case { "Hy-Line 145", "hyline 145", "qnc_grey", "Badge" }, Case { "Édition+", "edition+", "red_r1", "Spoiler" } }) {
        // With no current paint, the update has to choose the version's own one. Otherwise the
        // first case would pass merely because qnc_grey was left over from the setup.
        manager->currentDicoColor.clear();
        manager->UpdateVersion(c.label);
        ASSERT_TRUE(manager->GetCurrentVersion()) << c.label << ": the current version is found";
        EXPECT_EQ(manager->GetCurrentVersion()->label, c.label) << c.label;
        // Compares the lookup results themselves, so the label and the id must both lead to the
        // current version and not to one that merely resembles it.
        EXPECT_EQ(manager->GetVersion(c.label), manager->GetCurrentVersion()) << c.label << ": the raw label finds its version";
        EXPECT_EQ(manager->GetVersion(c.id), manager->GetCurrentVersion()) << c.label << ": the id finds its version";
        EXPECT_TRUE(manager->CheckConfiguratorElement(c.label)) << c.label << ": the offer knows the label";
        EXPECT_EQ(manager->currentDicoColor, c.paint) << c.label << ": the version's paint";
        EXPECT_TRUE(Shown(c.element)) << c.label << ": the version's element is shown";
        // The log is not cleared between cases, so a failed lookup during the setup or an earlier
        // case is caught as well.
        EXPECT_FALSE(Logged("No version found for id")) << c.label;
    }
}

TEST_F(ConfiguratorFixture, PacksFollowIncompatibilitiesAndSecondaryColours)
{
    SetUpCar();
    // The order matters: OPT1 must already be selected for PK1 to push it out.
    manager->UpdatePack("OPT1");
    manager->UpdatePack("PK1");
    EXPECT_EQ(manager->currentPacksIDs, std::vector<std::string> { "PK1" }) << "a pack removes the packs it is incompatible with";
    manager->UpdatePack("PK1");
    // Empty also means that OPT1, pushed out earlier, does not come back when PK1 leaves.
    EXPECT_TRUE(manager->currentPacksIDs.empty()) << "toggling again removes it";

    manager->UpdateColors("qnc_grey", "white_w2");
    // The repeated call is deliberate. Packs brought by a colour are not toggled as in UpdatePack,
    // so PK1 must neither appear twice nor disappear.
    manager->UpdateColors("qnc_grey", "white_w2");
    EXPECT_EQ(manager->currentPacksIDs, std::vector<std::string> { "PK1" }) << "the colour's pack known to the offer comes once; the unknown one never";
    manager->UpdateColors("qnc_grey", "");
    EXPECT_TRUE(manager->currentPacksIDs.empty()) << "choosing another secondary colour takes the colour's pack away";
}

TEST_F(ConfiguratorFixture, ModelVersionsMatchingNoOfferVersionFallBackToTheDefinition)
{
    SpawnCar();
    // Changed between spawning and SetCar, because SetCar is the step that matches the model's
    // versions against the offer.
    car->configurator->versionIDs = { "another model" };
    car->carDefinition = "";
    manager->SetCar(car);
    ASSERT_TRUE(manager->GetCurrentVersion()) << "an empty definition leaves the first offer version current";
    EXPECT_EQ(manager->GetCurrentVersion()->label, "Hy-Line 145");
    EXPECT_TRUE(manager->GetAvailableVersions(car).empty()) << "the model shows none of the offer's versions";
}

// ---------------------------------------------------------------------------
// Price
// ---------------------------------------------------------------------------

TEST_F(ConfiguratorFixture, LocalPriceCountsTheEngineNotTheVersion)
{
    SetUpCar();
    struct Case {
        const char* label;
        std::string version;
        std::vector<std::string> packs;
        std::string wheels;
        std::string primary;
        std::string secondary;
        // The thousands are grouped with a narrow no-break space (U+202F), and a no-break space
        // (U+00A0) stands before the euro sign. Ordinary spaces would not compare equal.
        std::string expected;
    };
    // 20500 (engine) + 800 (pack) + 400 (wheels) + 650 (paint) = 22350.
    for (const Case& c : {
             Case { "the item's case", "Hy-Line 145", { "PK1" }, "W17", "qnc_grey", "", "22\u202F350\u00A0\u20AC" },
             Case { "two-tone: the secondary paint is not priced", "Hy-Line 145", { "PK1" }, "W17", "qnc_grey", "white_w2", "22\u202F350\u00A0\u20AC" },
             // 24000 (engine) + 100 (paint) + 50 (upholstery); no currency in the offer.
             Case { "an offer without currency is in euros", "Édition+", {}, "W17", "red_r1", "", "24\u202F150\u00A0\u20AC" },
         }) {
        // The version goes first because changing it can replace the engine, the wheels and the
        // paint, which would undo choices made before it.
        manager->UpdateVersion(c.version);
        manager->UpdateWheels(c.wheels);
        // Set after the paint: a secondary colour takes the packs of the others away.
        manager->UpdateColors(c.primary, c.secondary);
        // Assigned directly because UpdatePack toggles: in the two-tone case white_w2 has already
        // brought PK1, and a toggle would remove it and its 800 from the total.
        manager->currentPacksIDs = c.packs;
        EXPECT_EQ(manager->GetPrice(), c.expected) << c.label;
    }
}

// ---------------------------------------------------------------------------
// Taking back a linked configuration
// ---------------------------------------------------------------------------

TEST_F(ConfiguratorFixture, ALinkedConfigurationIsTakenBackWhole)
{
    SetUpCar();
    // Starts from a state the link must overwrite: a second paint that has to be cleared, and PK1
    // brought by that paint, which has to end up selected exactly once.
    manager->UpdateColors("qnc_grey", "white_w2");
    CarConfiguratorManager::LinkedConfiguration linked;
    linked.adminCode = "ADM1";
    linked.versionID = "hyline 145";
    linked.engineID = "E2";
    linked.colorCode = "red_r1";
    linked.upholsteryID = "UP1";
    // No wheel equipment code is given, so the current W18 is what gets tested against E2. That
    // engine lacks ALU18, hence the change to W17.
    linked.packsIDs = { "PK1" };

    ASSERT_TRUE(manager->RestoreConfiguration(linked)) << "a configuration of this offer is taken back";
    EXPECT_EQ(manager->currentEngineID, "E2") << "the engine";
    EXPECT_EQ(manager->currentDicoColor, "red_r1") << "the paint";
    EXPECT_EQ(manager->currentSecondaryDicoColor, "") << "a link names no second paint";
    EXPECT_EQ(manager->currentPacksIDs, std::vector<std::string> { "PK1" }) << "the packs";
    EXPECT_EQ(manager->currentWheelsID, "W17") << "a wheel the new engine does not allow is replaced";
    EXPECT_TRUE(Same(Mat("Paint")->GetColor("_BaseColor"), Red)) << "the car is repainted";

    // Each row spoils one thing only: the first has a known version under a foreign admin code,
    // the second the right code with an unknown version.
    const struct {
        const char* name;
        const char* adminCode;
        const char* versionID;
    } refused[] = {
        { "another offer", "ADM2", "hyline 145" },
        { "a version the offer does not have", "ADM1", "sport 200" },
    };
    for (const auto& c : refused) {
        auto other = linked;
        other.adminCode = c.adminCode;
        other.versionID = c.versionID;
        // Differs from the E2 now current, so a refusal that came after part of the configuration
        // was applied would show up in the next check.
        other.engineID = "E1";
        EXPECT_FALSE(manager->RestoreConfiguration(other)) << c.name << " is refused";
        EXPECT_EQ(manager->currentEngineID, "E2") << c.name << " changes nothing";
    }
}

// A link names a wheel by the option that brings it: that option gives the
// wheel back under the linked engine.
TEST_F(ConfiguratorFixture, ALinkedWheelComesBackByItsOption)
{
    std::string offer = OfferJson;
    // The 30 is the exact length of the searched text and must change with it. If the offer no
    // longer contains that text, find returns npos and replace throws std::out_of_range.
    offer.replace(offer.find(R"("code": "ALU18", "type": "STD")"), 30, R"("code": "ALU18", "type": "OPTION")");
    WriteOffer(offer);
    // The changed offer has to be loaded before the car is set up, since the first choices are
    // made from it.
    manager->Init("vordi_test", "FR_fr");
    SetUpCar();
    // Moves the car off W18, so that finding W18 again later proves the restore and not the
    // initial choice.
    manager->UpdateEngine("E2");
    ASSERT_EQ(manager->currentWheelsID, "W17") << "E2 has no 18-inch wheel";

    CarConfiguratorManager::LinkedConfiguration linked;
    linked.adminCode = "ADM1";
    linked.versionID = "hyline 145";
    linked.engineID = "E1";
    linked.colorCode = "qnc_grey";
    // The answer depends on the current engine, E2 here, and not on the engine named in the link.
    linked.wheelsEquipmentCode = manager->WheelEquipmentCode("W18");
    EXPECT_EQ(linked.wheelsEquipmentCode, "") << "under E2 the 18-inch wheel's option is not sold";
    // Written by hand for that reason: ALU18 is an option of E1, the engine the link asks for.
    linked.wheelsEquipmentCode = "ALU18";
    ASSERT_TRUE(manager->RestoreConfiguration(linked));
    EXPECT_EQ(manager->currentWheelsID, "W18") << "the wheel whose option the link names";
    EXPECT_TRUE(Shown("Wheel18") && !Shown("Wheel17")) << "and the car shows it";
}
