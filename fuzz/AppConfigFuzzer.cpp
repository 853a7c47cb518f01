// "App.config" as both of its readers take it: the XML record, read and
// written back, and the INI lookups of section "General" in the same bytes.
#include "FuzzWorld.h"

#include "Tracking/HalvexPortal/Scripts/Data/AppConfiguration.h"

#include <fstream>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::World();
    std::string text = fuzz::Text(data, size);
    std::istringstream buffer(text);
    if (auto config = Orvalis::Data::AppConfiguration::GetConfig(buffer)) {
        (void)Orvalis::Data::AppConfiguration::ToXml(*config);
    }
    fuzz::ClearTempFolder();
    auto file = fuzz::TempFolder() / "App.config";
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    (void)Orvalis::Data::AppConfiguration::UseMediaPipe(file);
    (void)Orvalis::Data::AppConfiguration::UseLocalExtrapolation(file);
    (void)Orvalis::Data::AppConfiguration::MovementExtrapolation(file);
    return 0;
}
