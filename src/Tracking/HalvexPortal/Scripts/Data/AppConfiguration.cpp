/*
 * Maps the application's settings to and from an XML document and looks up three more settings by
 * INI key. The VisitFields overloads pair element names with fields, and the shared xml helpers
 * get the root name and log prefix from the static methods. The INI lookups go straight to the
 * given file and neither fill nor use the record.
 */
#include "Tracking/HalvexPortal/Scripts/Data/AppConfiguration.h"

#include "Tracking/HalvexPortal/Scripts/Data/XmlRecord.h"

#include "engine/core/IniFile.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <array>
#include <system_error>

namespace Orvalis::Data {

namespace fs = std::filesystem;

namespace {

constexpr const char* LogPrefix = "[AppConfiguration] : ";
constexpr const char* RootName = "AppConfiguration";
constexpr const char* FileName = "App.config";
constexpr const char* IniSection = "General";

constexpr std::array<std::pair<ButtonType, const char*>, 2> ButtonTypeNames { {
    { ButtonType::Text, "Text" },
    { ButtonType::Spin, "Spin" },
} };

}

const char* EnumName(ButtonType t)
{
    for (const auto& [value, name] : ButtonTypeNames) {
        if (value == t) {
            return name;
        }
    }
    // Reached for a value outside the table, such as an integer 2 cast to the enum; it is then
    // named like Text.
    return "Text";
}

bool EnumFromName(std::string_view name, ButtonType& out)
{
    // The match is exact and case-sensitive, so "spin" fails, and out then keeps its former value.
    for (const auto& [value, text] : ButtonTypeNames) {
        if (name == text) {
            out = value;
            return true;
        }
    }
    return false;
}

namespace xml {

template<typename F> void VisitFields(ButtonDescription& b, F& f)
{
    f("label1", b.label1);
    f("label2", b.label2);
    f("sound", b.sound);
    f("minimumValue", b.minimumValue);
    f("maximumValue", b.maximumValue);
    f("change", b.change);
    f("decimalPlaces", b.decimalPlaces);
    f("type", b.type);
}

// The calls run in the order of the written elements. A field left out here would be neither saved
// nor loaded.
template<typename F> void VisitFields(AppConfiguration& c, F& f)
{
    f("ButtonsDescriptions", c.ButtonsDescriptions);
    f("ImageFolder", c.ImageFolder);
    f("Name", c.Name);
    f("Folder", c.Folder);
    f("Executable", c.Executable);
    f("Arguments", c.Arguments);
    f("Version", c.Version);
    f("IsControlPanelUsed", c.IsControlPanelUsed);
    f("MaxPlayers", c.MaxPlayers);
    f("NearPlane", c.NearPlane);
    f("DistanceWarning", c.DistanceWarning);
    f("FarPlane", c.FarPlane);
    f("ControlScreenResX", c.ControlScreenResX);
    f("ControlScreenResY", c.ControlScreenResY);
    f("GameScreenResX", c.GameScreenResX);
    f("GameScreenResY", c.GameScreenResY);
}

// Has to be declared before the first use that would instantiate the primary template, so it stays
// above the methods below.
template<> constexpr const char* ItemName<ButtonDescription>() { return "ButtonDescription"; }

}

std::optional<AppConfiguration> AppConfiguration::GetConfig(const fs::path& file)
{
    return xml::ParseFile<AppConfiguration>(file, RootName, LogPrefix);
}

std::optional<AppConfiguration> AppConfiguration::GetConfig(std::istream& buffer)
{
    return xml::ParseText<AppConfiguration>(buffer, RootName, LogPrefix);
}

std::optional<std::string> AppConfiguration::ReadConfig(const fs::path& file) { return xml::ReadDocumentFile(file, LogPrefix); }

// The xml:: qualifier is needed: inside the class, a plain ToXml would find this one-argument
// member instead.
std::string AppConfiguration::ToXml(const AppConfiguration& c) { return xml::ToXml(c, RootName); }

bool AppConfiguration::SetConfig(const fs::path& file, const AppConfiguration& c)
{
    return xml::WriteDocumentFile(file, ToXml(c), LogPrefix);
}

bool AppConfiguration::SetConfig(const AppConfiguration& c) { return xml::WriteInWorkingFolder(FileName, ToXml(c), LogPrefix); }

// Nothing here keeps the result, so each call asks IniFile again.
int AppConfiguration::UseMediaPipe(const fs::path& file) { return engine::IniFile::GetInt(file, IniSection, "UseMediaPipe", 1); }

int AppConfiguration::UseLocalExtrapolation(const fs::path& file)
{
    return engine::IniFile::GetInt(file, IniSection, "UseLocalExtrapolation", 1);
}

float AppConfiguration::MovementExtrapolation(const fs::path& file)
{
    return engine::IniFile::GetFloat(file, IniSection, "MovementExtrapolation", 1.0f);
}

}
