// vordi-packer TRUNK.json ITEMS.json [--debug]
//
// Packs a list of items into a trunk at once, as the test harness does, and
// prints where each item went. The trunk file holds a trunk volume's record
// ({"vertices": [[x, y, z], ...], "quads": [{"a", "b", "c", "d"}, ...]},
// local metres); the items file a list of items:
//   {"id": 0, "name": "case", "size": [w, h, d], "soft": false,
//    "priority": false, "fragile": false, "canRotate": true, "rigide": false,
//    "bridgingGap": 0.1, "bridgingMaxUnsupported": 0.6,
//    "stamp": {"nx": 2, "ny": 1, "nz": 2, "bits": [9]}}
// where only "size" is required. Output, one line each: every placement in
// order (id, name, cell origin, size in metres, rotation as w x y z, the
// orientation's label), every item that did not fit, then the count; with
// --debug the packer's own log lines come first.
#include "BootOrganizer/Luggage.h"
#include "BootOrganizer/TrunkLayout.h"
#include "BootOrganizer/TrunkVolume.h"
#include "BootOrganizer/Voxel/VoxelPacker.h"
#include "BootOrganizer/Voxel/VoxelStamp.h"
#include "engine/assets/ComponentData.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <nlohmann/json.hpp> // the items file

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using Packing::Luggage;
using Packing::Voxel::VoxelPacker;
using Packing::Voxel::VoxelStamp;

bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Three decimals, and never a minus sign on zero.
std::string Num(float v)
{
    char buffer[32];
    const float r = std::nearbyint(v * 1000.0f) / 1000.0f;
    std::snprintf(buffer, sizeof buffer, "%.3f", r == 0.0f ? 0.0f : r);
    return buffer;
}

std::string ItemName(const Luggage& l) { return std::to_string(l.Id.value_or(-1)) + " \"" + l.Name + "\""; }

// One item of the items file, or the reason it cannot be read.
std::shared_ptr<Luggage> ReadItem(const nlohmann::json& j, size_t index, std::string& error)
{
    const nlohmann::json* size = j.is_object() && j.contains("size") ? &j["size"] : nullptr;
    if (!size || !size->is_array() || size->size() != 3 || !(*size)[0].is_number() || !(*size)[1].is_number()
        || !(*size)[2].is_number()) {
        error = "item " + std::to_string(index) + " has no size of three numbers";
        return nullptr;
    }
    const int id = j.value("id", static_cast<int>(index));
    const std::string name = j.value("name", "item" + std::to_string(index));
    auto l = std::make_shared<Luggage>(Packing::BoundingBox((*size)[0].get<float>(), (*size)[1].get<float>(),
                                           (*size)[2].get<float>()),
        id, name, j.value("soft", false) ? Luggage::SOFT : Luggage::HARD, j.value("priority", false),
        j.value("fragile", false), "", std::nullopt, std::nullopt);
    l->CanRotate = j.value("canRotate", true);
    l->Rigide = j.value("rigide", false);
    if (j.contains("bridgingGap")) {
        l->BridgingGap = j["bridgingGap"].get<float>();
    }
    if (j.contains("bridgingMaxUnsupported")) {
        l->BridgingMaxUnsupported = j["bridgingMaxUnsupported"].get<float>();
    }
    if (j.contains("stamp")) {
        const nlohmann::json& s = j["stamp"];
        const std::vector<uint8_t> bits = s.value("bits", std::vector<uint8_t> {});
        l->Stamp = VoxelStamp::FromBits(s.value("nx", 1), s.value("ny", 1), s.value("nz", 1), bits);
    }
    return l;
}

int Run(int argc, char** argv)
{
    std::string trunkPath, itemsPath;
    bool debug = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--debug") {
            debug = true;
        } else if (trunkPath.empty()) {
            trunkPath = arg;
        } else if (itemsPath.empty()) {
            itemsPath = arg;
        } else {
            trunkPath.clear();
            break;
        }
    }
    if (trunkPath.empty() || itemsPath.empty()) {
        std::cerr << "usage: vordi-packer TRUNK.json ITEMS.json [--debug]\n";
        return 2;
    }

    engine::World world;
    engine::World::Scope scope(world);
    world.GetLog().SetEchoToStderr(false);
    world.GetLog().SetCapture(true);

    std::string trunkText, itemsText;
    if (!ReadText(trunkPath, trunkText) || !ReadText(itemsPath, itemsText)) {
        std::cerr << "[vordi-packer] cannot read " << (trunkText.empty() ? trunkPath : itemsPath) << "\n";
        return 1;
    }
    const auto trunkRecord = engine::ComponentData::Parse(trunkText);
    if (!trunkRecord || !trunkRecord->IsObject()) {
        std::cerr << "[vordi-packer] " << trunkPath << " is not a trunk record\n";
        return 1;
    }
    auto& volume = world.CreateObject("TrunkVolume").AddComponent<TrunkVolume>();
    volume.ReadFields(*trunkRecord);
    auto layout = std::make_shared<Packing::TrunkLayout>();
    layout->polygons = std::make_shared<Packing::PolygonList>(volume.BuildPolygons());
    if (layout->polygons->empty()) {
        std::cerr << "[vordi-packer] " << trunkPath << " gives no face\n";
        return 1;
    }

    Packing::LuggageList items;
    try {
        const nlohmann::json list = nlohmann::json::parse(itemsText);
        if (!list.is_array()) {
            std::cerr << "[vordi-packer] " << itemsPath << " is not a list of items\n";
            return 1;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            std::string error;
            auto item = ReadItem(list[i], i, error);
            if (!item) {
                std::cerr << "[vordi-packer] " << itemsPath << ": " << error << "\n";
                return 1;
            }
            items.push_back(std::move(item));
        }
    } catch (const nlohmann::json::exception& e) {
        std::cerr << "[vordi-packer] " << itemsPath << ": " << e.what() << "\n";
        return 1;
    }

    VoxelPacker::SetDebugLog(debug);
    VoxelPacker packer(VoxelPacker::Settings::Default);
    const auto result = packer.PackSync(items, layout->GetGeometry(), layout);
    for (const std::string& line : world.GetLog().CapturedLines()) {
        std::cout << line << "\n";
    }
    const auto& placements = packer.Placements();
    for (size_t i = 0; i < result->PackedLuggage->size(); ++i) {
        const auto& p = *(*result->PackedLuggage)[i];
        const auto& b = p.PlacedBox;
        const auto& at = placements[i];
        std::cout << "placed " << ItemName(*p.Luggage) << " cell=(" << at.oi << "," << at.oj << "," << at.ok
                  << ") size=(" << Num(b.Width) << "," << Num(b.Height) << "," << Num(b.Depth) << ") rotation=("
                  << Num(b.Rotation.w) << "," << Num(b.Rotation.x) << "," << Num(b.Rotation.y) << ","
                  << Num(b.Rotation.z) << ") " << at.label << "\n";
    }
    for (const auto& l : *result->NotPackedLuggage) {
        std::cout << "not placed " << ItemName(*l) << "\n";
    }
    std::cout << "placed " << result->PackedLuggage->size() << "/" << items.size() << "\n";
    return 0;
}

}

int main(int argc, char** argv) { return Run(argc, argv); }
