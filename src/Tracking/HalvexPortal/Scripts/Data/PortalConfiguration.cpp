#include "Tracking/HalvexPortal/Scripts/Data/PortalConfiguration.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/platform/DeviceInfo.h"

#include <pugixml.hpp> // XML parse and write

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <type_traits>

namespace Orvalis::Data {

namespace fs = std::filesystem;
using Orvalis::Tracking::BodyTrackerConfig;

namespace {

constexpr const char* LogPrefix = "[PortalConfiguration] : ";
constexpr const char* RootName = "PortalConfiguration";
constexpr const char* FileName = "Orvalis.config";
// An installation description is a few kilobytes; anything far larger is
// not one, and is refused before it is parsed.
constexpr std::uintmax_t MaxFileBytes = 1u << 20;

// The one field list of each record, in document order. Reading and writing
// both walk it, so the two can never disagree on a name or on the order.
template<typename F> void VisitFields(BodyTrackerConfig& t, F& f)
{
    f("Type", t.Type);
    f("SystemId", t.SystemId);
    f("SensorId", t.SensorId);
    f("Angle", t.Angle);
    f("Pitch", t.Pitch);
    f("OffsetX", t.OffsetX);
    f("OffsetY", t.OffsetY);
    f("OffsetZ", t.OffsetZ);
    f("TrackingAreaWidth", t.TrackingAreaWidth);
    f("TrackingAreaDepth", t.TrackingAreaDepth);
    f("TrackingAreaHorizontalOffset", t.TrackingAreaHorizontalOffset);
    f("Interpolation", t.Interpolation);
    f("MacAdressForUDP", t.MacAdressForUDP);
    f("ComputerNameForUDP", t.ComputerNameForUDP);
    f("MediaPipeCameraId", t.MediaPipeCameraId);
    f("MediaPipeCameraResolutionWidth", t.MediaPipeCameraResolutionWidth);
    f("MediaPipeCameraResolutionHeight", t.MediaPipeCameraResolutionHeight);
    f("MediaPipeCameraHorizontalFOV", t.MediaPipeCameraHorizontalFOV);
    f("MediaPipeCameraVerticalFOV", t.MediaPipeCameraVerticalFOV);
    f("MediaPipeModelComplexity", t.MediaPipeModelComplexity);
    f("MediaPipeSmoothFactor", t.MediaPipeSmoothFactor);
}

template<typename F> void VisitFields(Swiper& s, F& f)
{
    f("active", s.active);
    f("devMode", s.devMode);
    f("comPort", s.comPort);
    f("ticketsDelayHighLow", s.ticketsDelayHighLow);
    f("ticketsDelayLowHigh", s.ticketsDelayLowHigh);
    f("ticketsDelay", s.ticketsDelay);
}

template<typename F> void VisitFields(DMXDevice& d, F& f)
{
    f("universe", d.universe);
    f("address", d.address);
    f("type", d.type);
}

template<typename F> void VisitFields(Wall& w, F& f)
{
    f("systemID", w.systemID);
    f("name", w.name);
    f("Ax", w.Ax);
    f("Ay", w.Ay);
    f("Az", w.Az);
    f("Bx", w.Bx);
    f("By", w.By);
    f("Bz", w.Bz);
    f("Cx", w.Cx);
    f("Cy", w.Cy);
    f("Cz", w.Cz);
}

template<typename F> void VisitFields(Channel& c, F& f)
{
    f("name", c.name);
    f("screenName", c.screenName);
    f("viewportX", c.viewportX);
    f("viewportW", c.viewportW);
    f("viewportY", c.viewportY);
    f("viewportH", c.viewportH);
    f("screen", c.screen);
}

template<typename F> void VisitFields(PortalConfiguration& c, F& f)
{
    f("BodyTrackers", c.BodyTrackers);
    f("BodyTrackerComPort", c.BodyTrackerComPort);
    f("IpClientAdress", c.IpClientAdress);
    f("GameCommunicationPort", c.GameCommunicationPort);
    f("ManageProjectors", c.ManageProjectors);
    f("BankMode", c.BankMode);
    f("BankCOMPort", c.BankCOMPort);
    f("UseCoins", c.UseCoins);
    f("Swipe", c.Swipe);
    f("DMXDevices", c.DMXDevices);
    f("PortalScreenPosX", c.PortalScreenPosX);
    f("PortalScreenPosY", c.PortalScreenPosY);
    f("PortalScreenWidth", c.PortalScreenWidth);
    f("PortalScreenHeight", c.PortalScreenHeight);
    f("Wall1", c.Wall1);
    f("Wall2", c.Wall2);
    f("Wall3", c.Wall3);
    f("Wall4", c.Wall4);
    f("Channel1", c.Channel1);
    f("Channel2", c.Channel2);
    f("Channel3", c.Channel3);
    f("Channel4", c.Channel4);
    f("InterocularDistance", c.InterocularDistance);
    f("SideBySide", c.SideBySide);
    f("Anaglyph", c.Anaglyph);
    f("AnaglyphRedGain", c.AnaglyphRedGain);
    f("AnaglyphRedGamma", c.AnaglyphRedGamma);
    f("AnaglyphRedCompensation", c.AnaglyphRedCompensation);
    f("AnaglyphCyanGain", c.AnaglyphCyanGain);
    f("AnaglyphCyanGamma", c.AnaglyphCyanGamma);
    f("AnaglyphCyanCompensation", c.AnaglyphCyanCompensation);
    f("AnaglyphBlackDepth", c.AnaglyphBlackDepth);
    f("UseIndividualDisplays", c.UseIndividualDisplays);
    f("StartDisplay", c.StartDisplay);
    f("DisplayRotationOffset", c.DisplayRotationOffset);
    f("ConvergenceFix", c.ConvergenceFix);
    f("AutoHideClient", c.AutoHideClient);
    f("StopTime", c.StopTime);
    f("IsStopKeyActivated", c.IsStopKeyActivated);
    f("WebUpdateDomain", c.WebUpdateDomain);
    f("Apps", c.Apps);
    f("OrvalisGUIHost", c.OrvalisGUIHost);
    f("ClientStandAlone", c.ClientStandAlone);
    f("ExePathForStandAlone", c.ExePathForStandAlone);
    f("CoinsRecordFile", c.CoinsRecordFile);
    f("ControlScreenPosY", c.ControlScreenPosY);
    f("ControlScreenPosX", c.ControlScreenPosX);
    f("ControlScreenWidth", c.ControlScreenWidth);
    f("ControlScreenHeight", c.ControlScreenHeight);
    f("MediaFolder", c.MediaFolder);
    f("AppFolder", c.AppFolder);
    f("I18Ntags", c.I18Ntags);
    f("PayModel", c.PayModel);
    f("SupervisionCommunicationPort", c.SupervisionCommunicationPort);
    f("DisplaySupervision", c.DisplaySupervision);
    f("UpdateServerPort", c.UpdateServerPort);
    f("UpdateServerAddress", c.UpdateServerAddress);
    f("AdministratorPassword", c.AdministratorPassword);
    f("WindowWidth", c.WindowWidth);
    f("WindowHeight", c.WindowHeight);
    f("WindowX", c.WindowX);
    f("WindowY", c.WindowY);
    f("WaitPanelX", c.WaitPanelX);
    f("WaitPanelY", c.WaitPanelY);
    f("WaitPanelWidth", c.WaitPanelWidth);
    f("WaitPanelHeight", c.WaitPanelHeight);
}

template<typename T> struct IsOptionalList : std::false_type { };
template<typename T> struct IsOptionalList<std::optional<std::vector<T>>> : std::true_type {
    using Item = T;
};

// List items are elements named after their record type.
template<typename T> constexpr const char* ItemName();
template<> constexpr const char* ItemName<BodyTrackerConfig>() { return "BodyTrackerConfig"; }
template<> constexpr const char* ItemName<DMXDevice>() { return "DMXDevice"; }
template<> constexpr const char* ItemName<std::string>() { return "string"; }

// Decimals in the shortest form that reads back to the same float: 7
// significant digits, or 9 when 7 lose the value (0.065 stays "0.065").
std::string FormatFloat(float v)
{
    char buf[64];
    for (int precision : { 7, 9 }) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
        std::string text(buf, ec == std::errc() ? end : buf);
        float back = 0.0f;
        auto parsed = std::from_chars(text.data(), text.data() + text.size(), back, std::chars_format::general);
        if (precision == 9 || (parsed.ec == std::errc() && back == v)) {
            return text;
        }
    }
    return {};
}

std::string_view Trim(std::string_view s)
{
    // XML white space only: values may sit on their own indented lines.
    constexpr std::string_view ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

std::string Shown(std::string_view s)
{
    std::string out(s.substr(0, 40));
    for (auto& ch : out) {
        if (static_cast<unsigned char>(ch) < 0x20) {
            ch = '?';
        }
    }
    return out;
}

struct XmlWriter {
    pugi::xml_node node;

    template<typename T> void operator()(const char* name, T& v)
    {
        if constexpr (std::is_same_v<T, int>) {
            node.append_child(name).text().set(std::to_string(v).c_str());
        } else if constexpr (std::is_same_v<T, float>) {
            node.append_child(name).text().set(FormatFloat(v).c_str());
        } else if constexpr (std::is_same_v<T, bool>) {
            node.append_child(name).text().set(v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, std::string>) {
            node.append_child(name).text().set(v.c_str());
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (v) {
                node.append_child(name).text().set(v->c_str());
            }
        } else if constexpr (IsOptionalList<T>::value) {
            if (!v) {
                return;
            }
            pugi::xml_node list = node.append_child(name);
            for (auto& item : *v) {
                XmlWriter inner { list };
                inner(ItemName<typename IsOptionalList<T>::Item>(), item);
            }
        } else {
            XmlWriter inner { node.append_child(name) };
            VisitFields(v, inner);
        }
    }
};

// Reads the fields it is given from the children of one element. The first
// fault is kept, with the path of the element that holds it.
struct XmlReader {
    pugi::xml_node node;
    std::string path;
    std::string* error;

    bool Failed() const { return !error->empty(); }

    void Fail(const std::string& name, const std::string& what)
    {
        if (!Failed()) {
            *error = path + name + ": " + what;
        }
    }

    // A value element holds text only.
    bool Text(pugi::xml_node e, const std::string& name, std::string_view& out)
    {
        if (e.find_child([](pugi::xml_node c) { return c.type() == pugi::node_element; })) {
            Fail(name, "holds elements where a value was expected");
            return false;
        }
        out = e.text().get();
        return true;
    }

    template<typename T> void operator()(const char* name, T& v)
    {
        if (Failed()) {
            return;
        }
        pugi::xml_node e = node.child(name);
        if (!e) {
            return;
        }
        Read(e, name, v);
    }

    template<typename T> void Read(pugi::xml_node e, const std::string& name, T& v)
    {
        std::string_view text;
        if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool>) {
            if (!Text(e, name, text)) {
                return;
            }
            std::string_view t = Trim(text);
            // Schema numbers may carry a leading "+", which from_chars refuses.
            std::string_view digits = t;
            if (!std::is_same_v<T, bool> && t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+') {
                digits = t.substr(1);
            }
            if constexpr (std::is_same_v<T, int>) {
                int n = 0;
                auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
                if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
                    Fail(name, "\"" + Shown(text) + "\" is not a whole number in range");
                    return;
                }
                v = n;
            } else if constexpr (std::is_same_v<T, float>) {
                float f = 0.0f;
                auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), f, std::chars_format::general);
                if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(f)) {
                    Fail(name, "\"" + Shown(text) + "\" is not a finite decimal number");
                    return;
                }
                v = f;
            } else {
                if (t == "true" || t == "1") {
                    v = true;
                } else if (t == "false" || t == "0") {
                    v = false;
                } else {
                    Fail(name, "\"" + Shown(text) + "\" is not true or false");
                }
            }
        } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>) {
            if (Text(e, name, text)) {
                v = std::string(text);
            }
        } else if constexpr (IsOptionalList<T>::value) {
            using Item = typename IsOptionalList<T>::Item;
            std::vector<Item> items;
            int index = 0;
            for (pugi::xml_node child : e.children(ItemName<Item>())) {
                Item item {};
                XmlReader inner { e, path + name + "/", error };
                inner.Read(child, std::string(ItemName<Item>()) + "[" + std::to_string(index++) + "]", item);
                if (Failed()) {
                    return;
                }
                items.push_back(std::move(item));
            }
            v = std::move(items);
        } else {
            XmlReader inner { e, path + name + "/", error };
            VisitFields(v, inner);
        }
    }
};

std::string HostName()
{
    // The desktop device name is the machine's host name.
    if (auto* world = engine::World::Current()) {
        if (auto* info = world->GetService<engine::DeviceInfo>()) {
            return info->DeviceName();
        }
    }
    return engine::DesktopDeviceInfo {}.DeviceName();
}

void ReportUnreadable(const fs::path& file, const std::string& reason)
{
    engine::Log::Error(std::string(LogPrefix) + "Cannot read " + file.string() + " : " + reason);
}

}

std::optional<std::string> PortalConfiguration::ReadConfig(const fs::path& file)
{
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) {
        ReportUnreadable(file, ec.message());
        return std::nullopt;
    }
    if (size > MaxFileBytes) {
        ReportUnreadable(file, "file too large (" + std::to_string(size) + " bytes)");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ReportUnreadable(file, std::strerror(errno));
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        ReportUnreadable(file, "read error");
        return std::nullopt;
    }
    return std::move(text).str();
}

namespace {

// Parses a whole document; on failure `error` says why.
std::optional<PortalConfiguration> Parse(std::istream& buffer, std::string& error)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load(buffer, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) {
        error = std::string("not well-formed XML (") + parsed.description() + " at offset " + std::to_string(parsed.offset) + ")";
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), RootName) != 0) {
        error = std::string("the root element is not ") + RootName;
        return std::nullopt;
    }
    PortalConfiguration c;
    XmlReader reader { root, "", &error };
    VisitFields(c, reader);
    if (!error.empty()) {
        return std::nullopt;
    }
    return c;
}

}

std::optional<PortalConfiguration> PortalConfiguration::GetConfig(std::istream& buffer)
{
    std::string error;
    auto c = Parse(buffer, error);
    if (!c) {
        engine::Log::Error(std::string(LogPrefix) + "Cannot read the configuration text : " + error);
    }
    return c;
}

std::optional<PortalConfiguration> PortalConfiguration::GetConfig(const fs::path& file)
{
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        return std::nullopt;
    }
    auto text = ReadConfig(file);
    if (!text) {
        return std::nullopt;
    }
    std::istringstream buffer(std::move(*text));
    std::string error;
    auto c = Parse(buffer, error);
    if (!c) {
        ReportUnreadable(file, error);
    }
    return c;
}

PortalConfiguration PortalConfiguration::GetConfigOrStd(const fs::path& file)
{
    std::error_code ec;
    bool missing = !fs::exists(file, ec);
    if (auto c = GetConfig(file)) {
        return *c;
    }
    engine::Log::Warning(std::string(LogPrefix) + (missing ? "No configuration at " : "Damaged configuration at ") + file.string()
        + ", using the standard configuration");
    return StdConfig();
}

std::string PortalConfiguration::ToXml(const PortalConfiguration& c)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(RootName);
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    // The visitor walks mutable fields; writing works on a copy.
    PortalConfiguration copy = c;
    XmlWriter writer { root };
    VisitFields(copy, writer);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return std::move(out).str();
}

bool PortalConfiguration::SetConfig(const fs::path& file, const PortalConfiguration& c)
{
    std::string text = ToXml(c);
    fs::path tmp = file;
    tmp += ".tmp";
    auto fail = [&](const std::string& reason) {
        engine::Log::Error(std::string(LogPrefix) + "Cannot write " + file.string() + " : " + reason);
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    };
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return fail(std::strerror(errno));
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            return fail(std::strerror(errno));
        }
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        return fail(ec.message());
    }
    return true;
}

bool PortalConfiguration::SetConfig(const PortalConfiguration& c)
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) {
        engine::Log::Error(std::string(LogPrefix) + "Cannot write " + FileName + " : no working folder (" + ec.message() + ")");
        return false;
    }
    auto file = engine::Paths::Join(cwd, { FileName });
    return file && SetConfig(*file, c);
}

PortalConfiguration PortalConfiguration::StdConfig()
{
    PortalConfiguration c;
    BodyTrackerConfig t;
    t.Type = "NUITRACK";
    t.SystemId = 0;
    t.SensorId = 0;
    t.Angle = 180.0f;
    t.Pitch = 10.0f;
    t.OffsetX = 0.0f;
    t.OffsetY = 1.8f;
    t.OffsetZ = 0.0f;
    t.TrackingAreaWidth = 3.0f;
    t.TrackingAreaDepth = 2.0f;
    t.TrackingAreaHorizontalOffset = 0.0f;
    t.Interpolation = true;
    t.MacAdressForUDP = "";
    t.ComputerNameForUDP = HostName();
    t.MediaPipeCameraId = 2;
    t.MediaPipeCameraResolutionWidth = 640;
    t.MediaPipeCameraResolutionHeight = 360;
    t.MediaPipeCameraHorizontalFOV = 87.0f;
    t.MediaPipeCameraVerticalFOV = 58.0f;
    t.MediaPipeModelComplexity = 0;
    t.MediaPipeSmoothFactor = 0.4f;
    c.BodyTrackers = std::vector<BodyTrackerConfig> { t };

    c.ManageProjectors = false;
    c.BodyTrackerComPort = -1;
    c.PortalScreenWidth = 1920;
    c.PortalScreenHeight = 1080;
    c.GameCommunicationPort = 8001;

    c.Wall1 = Wall { 0, "FrontWall", -0.605f, 0.94f, 0.0f, 0.605f, 0.94f, 0.0f, -0.605f, 1.625f, 0.0f };
    c.Channel1 = Channel { "Front", "FrontWall", 0.0f, 1.0f, 0.0f, 1.0f, 0 };

    c.SideBySide = false;
    c.Anaglyph = false;
    // NOTE: negative, unlike the record's default: the standard rig swaps the eyes.
    c.InterocularDistance = -0.065f;
    c.UseIndividualDisplays = true;
    c.StartDisplay = 1;

    c.StopTime = "-1";
    c.AppFolder = "Apps";
    c.SupervisionCommunicationPort = 8000;
    c.UpdateServerPort = 65000;
    c.UpdateServerAddress = "127.0.0.1";
    return c;
}

bool PortalConfiguration::GenerateStdConfig(const fs::path& file) { return SetConfig(file, StdConfig()); }

PortalConfiguration PortalConfiguration::SampleConfig()
{
    PortalConfiguration c;
    BodyTrackerConfig t;
    t.Type = "NUITRACK,KINECTV2,ASTRA,MEDIAPIPE";
    t.Angle = 180.0f;
    t.Pitch = 0.0f;
    t.OffsetY = 1.6f;
    t.TrackingAreaWidth = 3.0f;
    t.TrackingAreaDepth = 2.2f;
    t.Interpolation = true;
    t.MacAdressForUDP = "00:1a:2b:3c:4d:5e";
    t.ComputerNameForUDP = HostName();
    c.BodyTrackers = std::vector<BodyTrackerConfig> { t };

    c.BodyTrackerComPort = -1;
    c.GameCommunicationPort = 8001;
    c.ManageProjectors = false;
    c.PortalScreenWidth = 1920;
    c.PortalScreenHeight = 1080;
    c.DMXDevices = std::vector<DMXDevice> { DMXDevice { 0, 13, "NOTUSED" } };
    c.Wall1 = Wall { 0, "FrontWall", -2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, -2.0f, 2.2f, 0.0f };
    c.Channel1 = Channel { "Front", "FrontWall", 0.0f, 1.0f, 0.0f, 1.0f, 0 };
    c.InterocularDistance = 0.065f;
    c.StopTime = "-1";
    c.AppFolder = "Apps";
    c.SupervisionCommunicationPort = 8000;
    c.UpdateServerPort = 65000;
    c.UpdateServerAddress = "127.0.0.1";
    return c;
}

bool PortalConfiguration::GenerateSampleConfig(const fs::path& file) { return SetConfig(file, SampleConfig()); }

}
