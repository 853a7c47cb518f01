/*
 * Builds the trunk set-up of each car version from model extras, in two passes. ReadByVersion
 * makes one entry per version key and leaves the volume and hotspot references empty;
 * LinkByVersion later walks the same data and fills them in. The passes are matched by position
 * only, so layouts and demos must keep their authored order and count in between. The readers for
 * seats, states and animation steps share one array helper that keeps positions, which matters
 * because seats and demos are addressed by index.
 */
#include "BootOrganizer/TrunkConfiguration.h"

#include "BootOrganizer/TrunkVolume.h"
#include "Interaction/ClickableAction.h"
#include "engine/assets/ComponentData.h"
#include "engine/core/SceneObject.h"

// The pointer aims at the member itself: it lasts as long as this object and shows whatever is
// assigned to the row later.
const std::vector<SeatDescription>* SeatsDescription::Row(int row) const
{
    switch (row) {
    case 0:
        return &row1Seats;
    case 1:
        return &row2Seats;
    case 2:
        return &row3Seats;
    default:
        return nullptr;
    }
}

namespace TrunkRecords {

namespace {

// Each element of the array under `key`, read by `read`.
template<typename F>
auto Each(const engine::ComponentData& data, std::string_view key, F read)
{
    // The element type is whatever `read` returns; the call inside decltype is never run. One
    // result is stored per array element, so position i in the data stays position i here.
    std::vector<decltype(read(engine::ComponentData {}))> out;
    for (const auto& e : data.GetArray(key)) {
        out.push_back(read(e));
    }
    return out;
}

std::vector<int> Ints(const engine::ComponentData& data, std::string_view key)
{
    return Each(data, key, [](const engine::ComponentData& e) { return e.AsInt(); });
}

std::vector<engine::Ref<engine::SceneObject>> Objects(const engine::ComponentData& data, std::string_view key)
{
    std::vector<engine::Ref<engine::SceneObject>> out;
    for (const auto& e : data.GetArray(key)) {
        // A path without a node is skipped, so unlike with Each the result can be shorter than the
        // authored array and its positions need not match.
        if (auto* node = data.ResolvePath(e.AsString(), key)) {
            out.emplace_back(node);
        }
    }
    return out;
}

std::vector<SeatState> States(const engine::ComponentData& data, std::string_view key)
{
    return Each(data, key, [](const engine::ComponentData& e) {
        int v = e.AsInt();
        // NB_STATES is an exclusive bound, tested before the cast: 4 reads as REMOVED, while 5 and
        // -1 read as USED. The entry is kept in either case, so the states of later seats do not
        // shift.
        return v >= 0 && v < static_cast<int>(SeatState::NB_STATES) ? static_cast<SeatState>(v) : SeatState::USED;
    });
}

std::vector<CarTrunkDemoAnimation> Animations(const engine::ComponentData& data, std::string_view key)
{
    return Each(data, key, ReadAnimation);
}

SeatDescription ReadSeat(const engine::ComponentData& data)
{
    SeatDescription seat;
    // The path is resolved only when the key is present; a seat authored without a model keeps a
    // null `go` and no lookup is made.
    if (std::string path = data.GetString("go"); data.Has("go")) {
        seat.go = data.ResolvePath(path, "go");
    }
    seat.isMovable = data.GetBool("isMovable");
    seat.isBackRestFoldable = data.GetBool("isBackRestFoldable");
    seat.backrestFoldableLinked = Ints(data, "backrestFoldableLinked");
    seat.isFullFoldable = data.GetBool("isFullFoldable");
    seat.fullFoldableLinked = Ints(data, "fullFoldableLinked");
    seat.isRemovable = data.GetBool("isRemovable");
    seat.animationLayerBackFoldable = data.GetInt("animationLayerBackFoldable");
    seat.animationLayerFullFoldable = data.GetInt("animationLayerFullFoldable");
    seat.backFoldableLowAnimationTrigger = data.GetString("backFoldableLowAnimationTrigger");
    seat.fullFoldableLowAnimationTrigger = data.GetString("fullFoldableLowAnimationTrigger");
    seat.backFoldableHighAnimationTrigger = data.GetString("backFoldableHighAnimationTrigger");
    seat.fullFoldableHighAnimationTrigger = data.GetString("fullFoldableHighAnimationTrigger");
    return seat;
}

std::vector<SeatDescription> Seats(const engine::ComponentData& data, std::string_view key)
{
    return Each(data, key, ReadSeat);
}

// Reads a demo except for its sprite and its hotspot; the hotspot is left to LinkByVersion.
TrunkDemo ReadDemo(const engine::ComponentData& data)
{
    TrunkDemo demo;
    demo.name = data.GetString("name");
    // Without the key the default white of the struct stands.
    if (data.Has("spriteColor")) {
        engine::Vec4 c = data.GetVec4("spriteColor", engine::Vec4(1.0f));
        demo.spriteColor = { c.x, c.y, c.z, c.w };
    }
    demo.objsToActivate = Objects(data, "objsToActivate");
    demo.objsToDesactivate = Objects(data, "objsToDesactivate");
    demo.animations = Animations(data, "animations");
    for (const auto& e : data.GetArray("accessories")) {
        TrunkDemoElt elt;
        elt.name = e.GetString("name");
        elt.position = e.GetVec3("localPosition");
        elt.rotation = engine::Math::Euler(e.GetVec3("localEuler"));
        // An accessory without a scale gets 1 on each axis, its authored size; zero would collapse
        // the model.
        elt.scale = e.GetVec3("scale", engine::Vec3(1.0f));
        demo.accessories.push_back(std::move(elt));
    }
    return demo;
}

}

// CarTrunkDemoAnimation is an alias of AnimationStep, so the general step reader serves unchanged.
CarTrunkDemoAnimation ReadAnimation(const engine::ComponentData& data)
{
    return ReadAnimationStep(data);
}

TrunkConfiguration ReadConfiguration(const engine::ComponentData& data)
{
    TrunkConfiguration config;
    for (const auto& e : data.GetArray("layoutToSeats")) {
        TrunkLayoutSeatsConfiguration layout { States(e, "row1"), States(e, "row2"), States(e, "row3") };
        // The empty reference holds the place of the volume. An entry is added for every authored
        // layout, so that entry i still belongs to layout i when LinkByVersion runs.
        config.layoutToSeats.entries.emplace_back(std::move(layout), engine::Ref<TrunkVolume> {});
    }
    for (const auto& e : data.GetArray("demos")) {
        config.demos.push_back(ReadDemo(e));
    }
    config.animationsToReset = Animations(data, "animationsToReset");
    config.objsToHide = Objects(data, "objsToHide");
    engine::ComponentData seats = data.GetObject("seatsDescription");
    // The braces fill the rows in member order, so the three calls must stay in the order of the
    // struct.
    config.seatsDescription = { Seats(seats, "row1Seats"), Seats(seats, "row2Seats"), Seats(seats, "row3Seats") };
    return config;
}

TrunkByVersion ReadByVersion(const engine::ComponentData& data)
{
    TrunkByVersion table;
    for (const std::string& version : data.Keys()) {
        table.Set(version, ReadConfiguration(data.Get(version)));
    }
    return table;
}

void LinkByVersion(TrunkByVersion& table, const engine::ComponentData& data)
{
    for (const std::string& version : data.Keys()) {
        // `data` may name a version the table does not hold; such a version is skipped, not added.
        TrunkConfiguration* config = table.Find(version);
        if (!config) {
            continue;
        }
        engine::ComponentData source = data.Get(version);
        std::vector<engine::ComponentData> layouts = source.GetArray("layoutToSeats");
        // Bounded by both lengths, since the entries were made in an earlier pass. A path that
        // finds no node leaves the reference empty, and the layout stays in the list without a
        // volume.
        for (size_t i = 0; i < layouts.size() && i < config->layoutToSeats.entries.size(); ++i) {
            if (auto* node = source.ResolvePath(layouts[i].GetString("volume"), "volume")) {
                config->layoutToSeats.entries[i].second = node->GetComponent<TrunkVolume>();
            }
        }
        std::vector<engine::ComponentData> demos = source.GetArray("demos");
        for (size_t i = 0; i < demos.size() && i < config->demos.size(); ++i) {
            // The hotspot is optional: a demo without the key keeps its null reference and no path
            // is looked up.
            if (!demos[i].Has("actionToOverride")) {
                continue;
            }
            if (auto* node = source.ResolvePath(demos[i].GetString("actionToOverride"), "actionToOverride")) {
                config->demos[i].actionToOverride = node->GetComponent<ClickableAction>();
            }
        }
    }
}

}
