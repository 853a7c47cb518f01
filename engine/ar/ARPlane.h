#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>

namespace engine {

class Material;
class SceneObject;

enum class PlaneAlignment { None, HorizontalUp, HorizontalDown, Vertical };

// A detected plane: a rectangle in its object's xz plane, facing the
// object's up. The object carries the plane's collider (a thin box whose top
// is the plane, on the plane manager's layer) and a child that draws it.
// Hiding a plane hides only its picture: the collider stays, so rays and
// drags along the floor keep working while the planes are not shown.
class ARPlane : public Component {
public:
    uint64_t TrackableId() const { return trackableId_; }
    PlaneAlignment Alignment() const { return PlaneAlignment::HorizontalUp; }
    // World centre and normal.
    Vec3 Center() const;
    Vec3 Normal() const;
    // Size along the object's x and z, and half of it.
    Vec2 Size() const { return size_; }
    Vec2 Extents() const { return size_ * 0.5f; }

    bool IsVisible() const;
    void SetVisible(bool visible);

    // The collider's thickness below the plane.
    static constexpr float Thickness = 0.02f;

private:
    friend class ARPlaneManager;
    void Setup(uint64_t trackableId, int layer, std::shared_ptr<Material> material);
    void SetSize(Vec2 size);

    uint64_t trackableId_ { 0 };
    Vec2 size_ { 0.0f };
    Ref<SceneObject> visual_;
};

}
