#pragma once

#include "engine/physics/Collider.h"

#include <memory>

namespace engine {

class Mesh;

// A collider made from a mesh: its triangles as they are, or with `convex`
// their convex hull. Only a convex one can be part of a moving rigid body
// or answer ClosestPoint; the triangles suit fixed things such as doors.
// The mesh is read when the shape is built, so edits to it need SetMesh
// again.
class MeshCollider : public Collider {
public:
    const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh);
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);

protected:
    detail::ShapeBuild BuildShape(Vec3 scale) const override;
    bool IsConvex() const override { return convex_; }

private:
    std::shared_ptr<Mesh> mesh_;
    bool convex_ { false };
};

}
