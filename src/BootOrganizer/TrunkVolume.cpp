/*
 * Loads a trunk surface from component data and delivers it in world coordinates. The registered
 * factory adds the component and fills it through ReadFields; WorldVertex then applies the
 * transform on each call, so centres and polygons follow the object's placement at the time of
 * asking. BuildPolygons relies on TryGetQuadWorld to sort out quads with bad indices.
 */
#include "BootOrganizer/TrunkVolume.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <array>

void TrunkVolume::Register(engine::World& world)
{
    engine::ComponentRegistry::Of(world).Add(
        "TrunkVolume", [](engine::SceneObject& object, const engine::ComponentData& fields) -> engine::Component* {
            auto& volume = object.AddComponent<TrunkVolume>();
            volume.ReadFields(fields);
            return &volume;
        });
}

void TrunkVolume::ReadFields(const engine::ComponentData& fields)
{
    // Clearing first makes a second read replace the surface instead of adding to it.
    vertices.clear();
    quads.clear();
    for (const engine::ComponentData& v : fields.GetArray("vertices")) {
        vertices.push_back(v.AsVec3());
    }
    for (const engine::ComponentData& q : fields.GetArray("quads")) {
        quads.emplace_back(q.GetInt("a", -1), q.GetInt("b", -1), q.GetInt("c", -1), q.GetInt("d", -1));
    }
}

engine::Vec3 TrunkVolume::WorldVertex(int i) const
{
    return GetTransform().TransformPoint(vertices[static_cast<size_t>(i)]);
}

bool TrunkVolume::TryGetWorldCenter(engine::Vec3& center) const
{
    center = engine::Vec3 { 0.0f };
    if (vertices.empty()) {
        return false;
    }
    // Starting from a real vertex keeps the world origin out of the box. The result is the middle
    // of the extremes, not the average: x values 0, 0, 0 and 4 give 2.
    engine::Vec3 lo = WorldVertex(0), hi = lo;
    for (int i = 1; i < static_cast<int>(vertices.size()); ++i) {
        const engine::Vec3 p = WorldVertex(i);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    center = (lo + hi) * 0.5f;
    return true;
}

bool TrunkVolume::TryGetQuadWorld(const TrunkQuad& quad, std::span<engine::Vec3> dst) const
{
    if (dst.size() < 4) {
        return false;
    }
    // All four indices are checked before the first write, which is what keeps dst unchanged on
    // failure.
    for (int k = 0; k < 4; ++k) {
        if (!ValidIndex(quad[k])) {
            return false;
        }
    }
    for (int k = 0; k < 4; ++k) {
        dst[static_cast<size_t>(k)] = WorldVertex(quad[k]);
    }
    return true;
}

Packing::PolygonList TrunkVolume::BuildPolygons() const
{
    Packing::PolygonList polygons;
    // One buffer serves all quads, since a successful call overwrites all four corners before they
    // are copied out.
    std::array<engine::Vec3, 4> corners {};
    for (const TrunkQuad& quad : quads) {
        if (TryGetQuadWorld(quad, corners)) {
            polygons.emplace_back(std::vector<engine::Vec3>(corners.begin(), corners.end()));
        }
    }
    return polygons;
}
