/*
 * Checks the export of car accessories to semicolon-separated text. The fixture builds a world
 * with a translation table and an exporter, and each test adds cars to it. Csv then walks those
 * cars, looks up each accessory's key in the current language and writes one line with car, name
 * and reference. The last test goes through the flag and a frame instead, and reads the file back
 * from the working folder.
 */
#include "Tools/ExportAXSReferences.h"

#include "AppManagement/TranslationManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarAXSManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace engine;

namespace {

// Car models with a given number of accessories, named by key and reference.
struct AxsFixture : ::testing::Test {
    TestDriver driver;
    // Points at a component created in the driver's world, so it is usable only while the driver
    // lives; SetUp fills it before each test.
    ExportAXSReferences* exporter { nullptr };

    void SetUp() override
    {
        auto& translations = driver.world.CreateObject("Translations").AddComponent<TranslationManager>();
        // The second string of each row is the English one, which SetLanguage selects below, so
        // [AXS_RACK] reads Roof rack. The mat's name holds a semicolon and quotes on purpose, for
        // the quoting test.
        translations.ImportDataFromJSON(R"({"rows":{"rowsData":[{"key":"[AXS_RACK]","translatedStrings":{"strings":["Barres","Roof rack"]}},)"
                                        R"({"key":"[AXS_MAT]","translatedStrings":{"strings":["Tapis","Mats; rubber \"premium\""]}}]}})",
                                        true);
        translations.SetLanguage(TranslationManager::English);
        exporter = &driver.world.CreateObject("Export").AddComponent<ExportAXSReferences>();
    }

    // The accessory manager sits on a child object, so it is linked to the car by hand before the
    // exporter can reach it. The returned reference lets a test change the manager afterwards, for
    // example to disable it.
    CarAXSManager& AddCar(const std::string& name, std::vector<std::pair<std::string, std::string>> accessories)
    {
        SceneObject& root = driver.world.CreateObject(name);
        CarAnimated& car = root.AddComponent<CarAnimated>();
        CarAXSManager& manager = root.CreateChild("Accessories").AddComponent<CarAXSManager>();
        for (auto& [key, reference] : accessories) {
            CarAXS& axs = manager.axsList.emplace_back();
            // The accessory's name holds the translation key, not the text that is shown.
            axs.name = key;
            axs.reference = reference;
        }
        car.carAXSManager = &manager;
        exporter->cars.emplace_back(car);
        return manager;
    }
};

}

TEST_F(AxsFixture, OneLinePerAccessoryOfEveryEnabledCar)
{
    AddCar("Vordi_Pico_2025", {});
    // Two accessories with the same key keep a line each, and a key without a translation is
    // written as it stands.
    AddCar("Vordi_Aster_2025", { { "[AXS_RACK]", "AX-100" }, { "[AXS_RACK]", "AX-101" }, { "[AXS_UNKNOWN]", "AX-102" } });
    AddCar("Vordi_Vela_2025", { { "[AXS_RACK]", "AX-900" } }).isDisabled = true;
    EXPECT_EQ(exporter->Csv(), "Car;AxsName;Ref\n"
                               "Vordi_Aster_2025;Roof rack;AX-100\n"
                               "Vordi_Aster_2025;Roof rack;AX-101\n"
                               "Vordi_Aster_2025;[AXS_UNKNOWN];AX-102\n")
        << "no line for a car without accessories, three for three, none for a disabled manager";
}

TEST_F(AxsFixture, FieldsThatWouldShiftColumnsAreQuoted)
{
    AddCar("Vordi;Pico", { { "[AXS_MAT]", "AX\n7" } });
    // The mat's name needs both rules: its semicolon forces the outer quotes and each inner quote
    // is written twice. The line break in AX\n7 stays inside the quoted field, so the record spans
    // two lines of text.
    EXPECT_EQ(exporter->Csv(), "Car;AxsName;Ref\n\"Vordi;Pico\";\"Mats; rubber \"\"premium\"\"\";\"AX\n7\"\n")
        << "a field with ';', a quote or a line break is quoted, inner quotes doubled";
}

TEST_F(AxsFixture, TheFlagReplacesTheFileOnce)
{
    AddCar("Vordi_Aster_2025", { { "[AXS_RACK]", "AX-100" } });
    const auto saved = std::filesystem::current_path();
    // The export goes to the working folder, so the test moves into its own data folder and
    // returns to the saved one before the checks.
    std::filesystem::current_path(driver.DataFolder());
    // The old content is longer than the new, so writing over it without emptying the file would
    // leave a tail that the comparison catches.
    std::ofstream("AXSRef.csv") << "stale content that is longer than the new file\n";
    exporter->export_ = true;
    // Setting the flag writes nothing by itself; the export happens while this frame runs.
    driver.Step();
    std::ifstream in("AXSRef.csv");
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::current_path(saved);
    EXPECT_FALSE(exporter->export_) << "the flag is cleared once the file is written";
    EXPECT_EQ(text.str(), "Car;AxsName;Ref\nVordi_Aster_2025;Roof rack;AX-100\n") << "the file in the working folder is replaced";
}
