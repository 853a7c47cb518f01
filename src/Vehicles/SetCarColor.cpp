/*
 * Turns a colour code from model data into paint on a material. Register fills the fields when the
 * component is built from its record, and Start later looks the code up in the dictionary. A
 * missing dictionary, paint or material is logged and leaves the part as it was.
 */
#include "Vehicles/SetCarColor.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

void SetCarColor::Register(engine::World& world)
{
    engine::ComponentRegistry::Of(world).Add("SetCarColor", [](engine::SceneObject& object, const engine::ComponentData& fields) -> engine::Component* {
        auto& c = object.AddComponent<SetCarColor>();
        c.colorCode = fields.GetString("colorCode");
        c.forceFlakesTiling = fields.GetVec2("forceFlakesTiling", NoForcedTiling);
        return &c;
    });
}

void SetCarColor::Start()
{
    dico = ColorsDictionnary::instance();
    if (!dico) {
        engine::Log::Error("[SetCarColor] No paint dictionary for " + Owner().Path());
        return;
    }
    const auto* paint = dico->colors.Find(colorCode);
    if (!paint) {
        engine::Log::Error("[SetCarColor] Color code not found in dictionnary : " + colorCode);
        return;
    }
    auto* renderer = GetComponentInChildren<engine::MeshRenderer>();
    auto material = renderer ? renderer->GetMaterial() : nullptr;
    if (!material) {
        engine::Log::Error("[SetCarColor] No mesh renderer to paint under " + Owner().Path());
        return;
    }
    constexpr float Tolerance = 0.00001f;
    // One differing component is enough to force the tiling, and the pair is then passed whole:
    // (-1, 2) is applied with its -1.
    const bool forced = std::abs(forceFlakesTiling.x - NoForcedTiling.x) > Tolerance || std::abs(forceFlakesTiling.y - NoForcedTiling.y) > Tolerance;
    paint->ApplyToMaterial(*material, forced ? forceFlakesTiling : paint->tilingFlakes);
}
