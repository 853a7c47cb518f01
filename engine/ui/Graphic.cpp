/*
 * Gives widgets their shared drawing and hit-testing base. Enabling a graphic stamps the time and
 * enters it in the world's registry, which hit testing walks; disabling takes it out.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistry.h"

namespace engine::ui {

Vec3 DrawContext::ToWorld(Vec2 local) const
{
    Vec4 p = localToWorld * Vec4(local.x, local.y, 0.0f, 1.0f);
    return { p.x, p.y, p.z };
}

void DrawContext::Quad(UiMesh& mesh, const Rect& r, const Rect& uv, Color c) const
{
    if (r.width == 0.0f || r.height == 0.0f) {
        return;
    }
    // Corners and texture coordinates run in the same order, bottom left, top left, top right,
    // bottom right, and must stay matched.
    Vec3 corners[4] = { ToWorld({ r.XMin(), r.YMin() }), ToWorld({ r.XMin(), r.YMax() }), ToWorld({ r.XMax(), r.YMax() }),
        ToWorld({ r.XMax(), r.YMin() }) };
    Vec2 uvs[4] = { { uv.XMin(), uv.YMin() }, { uv.XMin(), uv.YMax() }, { uv.XMax(), uv.YMax() }, { uv.XMax(), uv.YMin() } };
    mesh.AddQuad(corners, uvs, c);
}

void Graphic::OnEnable()
{
    // Stamped anew on each enable, so a graphic hidden and shown again starts a new press guard.
    shownSinceTicks_ = GetWorld().GetTime().UnscaledTicks();
    UiRegistry::Of(GetWorld()).Add(*this);
}

void Graphic::OnDisable()
{
    // Without a registry there is nothing to leave.
    if (auto* r = UiRegistry::Find(GetWorld())) {
        r->Remove(*this);
    }
}

RectTransform* Graphic::GetRectTransform() const { return Owner().GetComponent<RectTransform>(); }

Color Graphic::FinalColor(float groupAlpha) const
{
    Color c = color * tint;
    // Alphas multiply: 0.5 with an opaque tint in a 0.5 group gives 0.25.
    c.w *= groupAlpha;
    return c;
}

bool Graphic::HitLocal(Vec2 local) const
{
    auto* rt = GetRectTransform();
    return rt && rt->GetRect().Contains(local);
}

}
