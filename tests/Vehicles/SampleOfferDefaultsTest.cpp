// The default configuration of each configurable sample car, chosen by the
// configurator from the car's real offer and model: what a user sees first
// when the car opens.
#include "ConfiguratorFixture.h"

#include "AppManagement/Utils/StringHelper.h"
#include "engine/assets/GltfImporter.h"
#include "engine/core/StringUtil.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using namespace configurator_test;

namespace {

// The id selects the offer file and the model, and it also becomes the test's name suffix, so it
// may hold only letters, digits and underscores.
struct SampleCar {
    const char* carId;
};

class SampleOfferDefaults : public ::testing::TestWithParam<SampleCar> { };

// Lets the manager choose from the offer, then works out the expected choices separately from the
// same JSON and compares the two.
TEST_P(SampleOfferDefaults, AreTheFirstValidChoicesOfTheOffer)
{
    const std::string carId = GetParam().carId;
    const fs::path sample = fs::path(VORDI_BINARY_DIR) / "content/sample";
    std::ifstream offerFile(sample / "cars_configs" / carId / (carId + "_FR_fr.json"), std::ios::binary);
    ASSERT_TRUE(offerFile) << "the sample offer of " << carId << " is generated";
    const std::string offerText((std::istreambuf_iterator<char>(offerFile)), std::istreambuf_iterator<char>());
    const auto offer = nlohmann::json::parse(offerText);

    engine::TestDriver d;
    auto& paints = d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
    // The sample paint dictionary's keys hold the offer's colour codes
    // ("TERRAN_FOREST_GREEN" for "FOREST_GREEN").
    const std::string prefix = carId.find("Terran") != std::string::npos ? "TERRAN_" : "VELA_";
    for (const auto& version : offer["versions"]) {
        for (const auto& color : version["colors"]) {
            // Colours of every version are entered, since the version to be chosen is not known
            // yet. Grey will do for all of them because only the keys are compared.
            paints.colors.Set(prefix + color["code"].get<std::string>(), Paint(Grey));
        }
    }
    // Has to come before the model is instantiated: the test never adds a CarAnimated itself but
    // expects to find one on the model's root.
    CarAnimated::Register(d.world);
    auto& manager = d.world.CreateObject("Configurator").AddComponent<CarConfiguratorManager>();
    const auto folder = d.DataFolder() / "cars_configs" / carId;
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the offer is complete on disk
    // before Init is called.
    std::ofstream(folder / (carId + "_FR_fr.json"), std::ios::binary) << offerText;
    manager.Init(carId, "FR_fr");

    auto model = engine::GltfImporter::ImportGlbFile((sample / "models" / (carId + ".glb")).string());
    ASSERT_TRUE(model) << carId << "'s model imports";
    auto& root = model->Instantiate(nullptr);
    auto* car = root.GetComponent<CarAnimated>();
    ASSERT_NE(car, nullptr) << carId;
    // A frame passes before the car's configurator is read and the car is handed to the manager.
    d.Step();
    ASSERT_NE(car->configurator.Get(), nullptr) << carId << " carries its configurator record";
    manager.SetCar(car);

    // The first offer version the model can show.
    const auto& ids = car->configurator->versionIDs;
    // Points into offer, which is const and outlives it.
    const nlohmann::json* first = nullptr;
    for (const auto& version : offer["versions"]) {
        // Offer labels are cleaned and lowercased before they are looked up among the model's
        // version ids. The order of the offer decides, not the order of the ids.
        const auto id = engine::StringUtil::ToLowerAscii(Utils::StringHelper::CleanString(version["label"].get<std::string>()));
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
            first = &version;
            break;
        }
    }
    ASSERT_NE(first, nullptr) << carId << ": the model shows one of the offer's versions";
    EXPECT_EQ(car->carDefinition, (*first)["label"].get<std::string>()) << carId << ": the car shows its first version's label";
    EXPECT_EQ(manager.currentEngineID, (*first)["engines"][0]["code"].get<std::string>()) << carId << ": the version's first engine";
    EXPECT_EQ(manager.currentUpholsteryID, (*first)["upholsteries"][0]["code"].get<std::string>()) << carId << ": its first upholstery";
    // The model's default paint for the version, which the version sells.
    const auto key = engine::StringUtil::ToLowerAscii(manager.currentDicoColor);
    EXPECT_NE(key.find(engine::StringUtil::ToLowerAscii((*first)["colors"][0]["code"].get<std::string>())), std::string::npos)
        << carId << ": paint " << manager.currentDicoColor << " holds the version's first colour code";

    // The chosen wheel is one the version sells and one the model allows
    // with the chosen engine's equipment.
    bool sold = false;
    for (const auto& wheel : (*first)["wheels"]) {
        // Letter case is ignored between the offer's wheel codes and the chosen id, while the
        // model's own wheel ids below must match exactly.
        sold = sold || engine::StringUtil::ToLowerAscii(wheel["code"].get<std::string>()) == engine::StringUtil::ToLowerAscii(manager.currentWheelsID);
    }
    EXPECT_TRUE(sold) << carId << ": wheel " << manager.currentWheelsID << " is sold with the version";
    const CarWheel* chosen = nullptr;
    for (const auto& wheel : car->configurator->wheels) {
        chosen = wheel.id == manager.currentWheelsID ? &wheel : chosen;
    }
    ASSERT_NE(chosen, nullptr) << carId << ": the model has the chosen wheel";
    EXPECT_TRUE(manager.CheckCarElement(chosen, true)) << carId << ": the chosen wheel's condition holds";

    // Each upholstery the version sells shows its own seat covers and no
    // other's; the cloth, the first, is the seats themselves.
    const auto& upholsteries = car->configurator->upholsteries;
    ASSERT_GE(upholsteries.size(), 2u) << carId << " has a second upholstery";
    EXPECT_TRUE(upholsteries[0].objs.empty()) << carId << ": the cloth has no cover";
    // Two front covers plus two parts for each of two rear seats: 2 + 2 * 2 = 6.
    EXPECT_EQ(upholsteries[1].objs.size(), 6u) << carId << ": the second upholstery covers the front seats and both parts of each rear seat";
    int shownAlone = 0;
    // Here sold is an entry of the offer and hides the bool above. The upholsteries are switched
    // one after another on the same car, so covers shown for one code must be hidden again for the
    // next. The cloth's code matches no cover, so every cover must be hidden.
    for (const auto& sold : (*first)["upholsteries"]) {
        const std::string code = sold["code"].get<std::string>();
        manager.UpdateUpholstery(code);
        for (const auto& u : upholsteries) {
            for (const auto& cover : u.objs) {
                ASSERT_NE(cover.Get(), nullptr) << carId << ": " << u.id << "'s covers are nodes of the model";
                EXPECT_EQ(cover->ActiveSelf(), u.id == code) << carId << ": with " << code << ", " << cover->Name() << " of " << u.id;
            }
        }
        // Adds 1 when the second upholstery was the one switched to. Without this count the loop
        // could pass with no cover ever shown.
        shownAlone += code == upholsteries[1].id;
    }
    // Only the Terran is held to this; for the other car the count is left unchecked.
    if (carId.find("Terran") != std::string::npos) {
        EXPECT_EQ(shownAlone, 1) << "the Terran's first version sells its microsuede, so the covers were seen switched";
    }
}

INSTANTIATE_TEST_SUITE_P(Cars, SampleOfferDefaults, ::testing::Values(SampleCar { "Vordi_Terran_2025" }, SampleCar { "Vordi_Vela_Estate_2025" }),
    [](const ::testing::TestParamInfo<SampleCar>& info) { return std::string(info.param.carId); });

}
