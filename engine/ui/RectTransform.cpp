/*
 * Computes a widget's rect from its anchors, pivot and size delta, and keeps the object's
 * Transform in step. GetRect derives sizes from the parent chain without reading a Transform;
 * SyncTransform then writes the local x and y. Each setter first folds in a move made directly on
 * the Transform, then changes its fields and syncs. A setter does not sync the children, so the
 * conversions to and from world space sync the whole chain upwards first.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Component.h"

namespace engine::ui {

RectTransform& RectTransform::Create(SceneObject& parent, std::string name)
{
    auto& object = parent.CreateChild(std::move(name));
    object.SetLayer(parent.Layer());
    auto& rt = object.AddComponent<RectTransform>();
    rt.SyncTransform();
    return rt;
}

void RectTransform::SetAnchorMin(Vec2 v)
{
    AdoptTransformMove();
    anchorMin_ = v;
    SyncTransform();
}

void RectTransform::SetAnchorMax(Vec2 v)
{
    AdoptTransformMove();
    anchorMax_ = v;
    SyncTransform();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max)
{
    AdoptTransformMove();
    anchorMin_ = min;
    anchorMax_ = max;
    SyncTransform();
}

void RectTransform::SetPivot(Vec2 v)
{
    AdoptTransformMove();
    pivot_ = v;
    SyncTransform();
}

void RectTransform::SetAnchoredPosition(Vec2 v)
{
    // Without this, SyncTransform would add a pending Transform move on top of v.
    AdoptTransformMove();
    anchoredPosition_ = v;
    SyncTransform();
}

void RectTransform::SetSizeDelta(Vec2 v)
{
    AdoptTransformMove();
    sizeDelta_ = v;
    SyncTransform();
}

void RectTransform::SetOffsetMin(Vec2 v)
{
    AdoptTransformMove();
    // Moving the lower-left edge keeps the upper-right edge in place.
    Vec2 offsetMax = OffsetMax();
    // With offsets 10 and 110 and pivot 0.5, a new minimum of 30 gives size delta 80 and anchored
    // position 70, so the maximum stays at 70 + 40 = 110.
    sizeDelta_ = offsetMax - v;
    anchoredPosition_ = v + sizeDelta_ * pivot_;
    SyncTransform();
}

void RectTransform::SetOffsetMax(Vec2 v)
{
    AdoptTransformMove();
    Vec2 offsetMin = OffsetMin();
    sizeDelta_ = v - offsetMin;
    anchoredPosition_ = offsetMin + sizeDelta_ * pivot_;
    SyncTransform();
}

void RectTransform::StretchToParent(Edges insets)
{
    AdoptTransformMove();
    anchorMin_ = { 0.0f, 0.0f };
    anchorMax_ = { 1.0f, 1.0f };
    Vec2 offsetMin { insets.left, insets.bottom };
    Vec2 offsetMax { -insets.right, -insets.top };
    // Insets of 10 left and 20 right give a size delta of -30 and, at pivot 0.5, an anchored x of
    // -5.
    sizeDelta_ = offsetMax - offsetMin;
    anchoredPosition_ = offsetMin + sizeDelta_ * pivot_;
    SyncTransform();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size)
{
    AdoptTransformMove();
    float parentSize = 0.0f;
    if (auto* parent = ParentRect()) {
        parentSize = parent->GetRect().Size()[axis];
    }
    // Subtracts what the anchors already span: a size of 150 in a parent 200 wide with anchors 0
    // and 1 needs a delta of -50.
    sizeDelta_[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
    SyncTransform();
}

// Looks one level up only, so a plain object in between makes this a root rect.
RectTransform* RectTransform::ParentRect() const
{
    auto* parent = Owner().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::GetRect() const
{
    Vec2 parentSize { 0.0f };
    if (auto* parent = ParentRect()) {
        parentSize = parent->GetRect().Size();
    }
    Vec2 size = (anchorMax_ - anchorMin_) * parentSize + sizeDelta_;
    return { -pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y };
}

Vec2 RectTransform::PendingMove() const
{
    // Before the first write there is nothing to compare with, so the Transform's starting
    // position does not count as a move.
    if (!synced_) {
        return Vec2 { 0.0f };
    }
    const Vec3 local = Owner().GetTransform().LocalPosition();
    return Vec2 { local.x, local.y } - syncedLocal_;
}

void RectTransform::AdoptTransformMove()
{
    const Vec2 moved = PendingMove();
    anchoredPosition_ += moved;
    // The baseline moves along, so the same move is not added twice.
    syncedLocal_ += moved;
}

void RectTransform::SyncTransform()
{
    auto* parent = ParentRect();
    if (!parent) {
        // A root rect (a canvas) is placed by its canvas or by its Transform.
        return;
    }
    AdoptTransformMove();
    Rect pr = parent->GetRect();
    Vec2 anchorMinPoint = pr.Min() + anchorMin_ * pr.Size();
    Vec2 anchorMaxPoint = pr.Min() + anchorMax_ * pr.Size();
    // The pivot picks a point between the anchors. With a parent from -100 to 100, anchors 0 and
    // 0.5 and pivot 0.5 it is -50, and an anchored x of 10 then gives -40.
    Vec2 reference = anchorMinPoint + (anchorMaxPoint - anchorMinPoint) * pivot_;
    Vec2 p = reference + anchoredPosition_;
    Vec3 local = Owner().GetTransform().LocalPosition();
    Owner().GetTransform().SetLocalPosition({ p.x, p.y, local.z });
    syncedLocal_ = p;
    synced_ = true;
}

Vec3 RectTransform::LocalToWorld(Vec2 local)
{
    // Ancestors may have been resized since the last pass.
    for (auto* rt = this; rt; rt = rt->ParentRect()) {
        rt->SyncTransform();
    }
    return Owner().GetTransform().TransformPoint({ local.x, local.y, 0.0f });
}

Vec2 RectTransform::WorldToLocal(Vec3 world)
{
    // Going child first is fine, since a sync reads the parent's rect but not its Transform.
    for (auto* rt = this; rt; rt = rt->ParentRect()) {
        rt->SyncTransform();
    }
    Vec3 p = Owner().GetTransform().InverseTransformPoint(world);
    return { p.x, p.y };
}

std::array<Vec3, 4> RectTransform::GetWorldCorners()
{
    Rect r = GetRect();
    return { LocalToWorld({ r.XMin(), r.YMin() }), LocalToWorld({ r.XMin(), r.YMax() }), LocalToWorld({ r.XMax(), r.YMax() }),
        LocalToWorld({ r.XMax(), r.YMin() }) };
}

}
