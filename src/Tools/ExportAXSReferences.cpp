/*
 * Builds the accessory table as one string and writes it in a single pass when the author's flag
 * is seen. Every value goes through the quoting step, so the separators between the three columns
 * stay unambiguous.
 */
#include "Tools/ExportAXSReferences.h"

#include "AppManagement/TranslationManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarAXSManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <fstream>

// A plain name is returned untouched, while 5" rim becomes "5"" rim" with its outer quotes.
std::string ExportAXSReferences::Field(std::string_view text)
{
    if (text.find_first_of(";\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string ExportAXSReferences::Csv() const
{
    std::string csv = "Car;AxsName;Ref\n";
    for (const auto& car : cars) {
        if (!car || !car->carAXSManager || car->carAXSManager->isDisabled || !car->carAXSManager->IsEnabled()) {
            continue;
        }
        for (const auto& axs : car->carAXSManager->axsList) {
            csv += Field(car->Owner().Name()) + ";" + Field(TranslationManager::Translate(axs.name)) + ";" + Field(axs.reference) + "\n";
        }
    }
    return csv;
}

bool ExportAXSReferences::Write(const std::filesystem::path& path) const
{
    engine::Log::Info("[ExportAXSReferences] exporting the accessory references to " + path.string());
    // Binary mode keeps the line ends as "\n" on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string csv = Csv();
    out << csv;
    // Closing flushes the buffer, so the test below also catches an error that appears only when
    // the last bytes reach the disk.
    out.close();
    if (!out) {
        engine::Log::Error("[ExportAXSReferences] cannot write " + path.string());
        return false;
    }
    return true;
}

void ExportAXSReferences::Update()
{
    if (!export_) {
        return;
    }
    Write("AXSRef.csv");
    export_ = false;
}
