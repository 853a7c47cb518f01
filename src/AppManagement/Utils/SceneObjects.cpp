/*
 * Finds, removes and measures objects in a scene tree. Both measuring methods build a box from its
 * minimum and maximum corners: one gathers transformed mesh corners, the other merges the ready
 * boxes of renderers. When nothing is gathered, both fall back to a zero-size box at the object's
 * position.
 */
#include "AppManagement/Utils/SceneObjects.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace Utils {

engine::SceneObject* SceneObjects::FindObjectInGrandChildren(engine::SceneObject& origin, std::string_view name)
{
    if (origin.Name() == name) {
        return &origin;
    }
    for (auto* child : origin.ChildrenSnapshot()) {
        if (auto* found = FindObjectInGrandChildren(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

void SceneObjects::DestroyChildren(engine::SceneObject& parent)
{
    for (auto* child : parent.ChildrenSnapshot()) {
        parent.GetWorld().Destroy(*child);
    }
}

namespace {

struct Accumulator {
    bool any { false };
    engine::Vec3 min { 0.0f }, max { 0.0f };
    void Add(engine::Vec3 p)
    {
        // The first point sets both ends; starting from the zero defaults would pull the origin
        // into the box.
        if (!any) {
            min = max = p;
            any = true;
        } else {
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
    }
    WorldBox Box() const { return { (min + max) * 0.5f, (max - min) * 0.5f }; }
};

bool IsEmpty(const WorldBox& b)
{
    // The dot products are squared lengths, so the limit 1e-10 stands for a length of 0.00001.
    return glm::dot(b.center, b.center) < 1e-10f && glm::dot(b.extents, b.extents) < 1e-10f;
}

WorldBox Merge(const WorldBox& a, const WorldBox& b)
{
    // Both boxes go back to corners first: on one axis, centres 0 and 4 with extents 1 span -1 to
    // 5, giving centre 2 and extent 3.
    engine::Vec3 min = glm::min(a.center - a.extents, b.center - b.extents);
    engine::Vec3 max = glm::max(a.center + a.extents, b.center + b.extents);
    return { (min + max) * 0.5f, (max - min) * 0.5f };
}

}

WorldBox SceneObjects::GetBoundsFromMesh(engine::SceneObject& object)
{
    Accumulator result;
    for (auto* holder : object.GetComponentsInChildren<engine::MeshFilter>(true)) {
        if (!holder->mesh) {
            continue;
        }
        const auto& box = holder->mesh->bounds;
        engine::Mat4 toWorld = holder->GetTransform().LocalToWorldMatrix();
        // Bits 0 and 1 of k pick the x and y side, and k from 4 up the high z side: k = 5 is high
        // x, low y, high z. All eight corners are needed because a rotation can turn any of them
        // into an extreme.
        for (int k = 0; k < 8; ++k) {
            engine::Vec3 corner { (k & 1) ? box.center.x + box.extents.x : box.center.x - box.extents.x,
                (k & 2) ? box.center.y + box.extents.y : box.center.y - box.extents.y,
                k < 4 ? box.center.z - box.extents.z : box.center.z + box.extents.z };
            result.Add(engine::Vec3(toWorld * engine::Vec4(corner, 1.0f)));
        }
    }
    if (!result.any) {
        return { object.GetTransform().Position(), engine::Vec3(0.0f) };
    }
    return result.Box();
}

WorldBox SceneObjects::GetBounds(engine::SceneObject& object, bool local)
{
    // The engine has no terrains, so only mesh renderers count.
    WorldBox result;
    for (auto* renderer : object.GetComponentsInChildren<engine::MeshRenderer>(false)) {
        if (!renderer->IsActiveAndEnabled()) {
            continue;
        }
        std::optional<WorldBox> box;
        if (local) {
            if (auto* filter = renderer->Owner().GetComponent<engine::MeshFilter>(); filter && filter->mesh) {
                box = WorldBox { filter->mesh->bounds.center, filter->mesh->bounds.extents };
            }
        } else if (auto b = renderer->WorldBounds()) {
            box = WorldBox { b->center, b->extents };
        }
        if (box) {
            // A zero box stands for nothing gathered yet, so the first box replaces it instead of
            // being stretched to the origin.
            result = IsEmpty(result) ? *box : Merge(result, *box);
        }
    }
    if (IsEmpty(result)) {
        return { object.GetTransform().Position(), engine::Vec3(0.0f) };
    }
    return result;
}

}
