#include "engine/physics/MeshCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletGlue.h"
#include "engine/render/Mesh.h"

#include <string>

namespace engine {

void MeshCollider::SetMesh(std::shared_ptr<Mesh> mesh)
{
    mesh_ = std::move(mesh);
    MarkShapeChanged();
}

void MeshCollider::SetConvex(bool convex)
{
    convex_ = convex;
    MarkShapeChanged();
}

// Pass 1 keeps the triangles that have an area at this scale and whose
// indices are in the vertex list; pass 2 builds the hull or the triangle
// tree from them. Nothing left means no volume.
detail::ShapeBuild MeshCollider::BuildShape(Vec3 scale) const
{
    if (!mesh_) {
        Log::Warning("[MeshCollider] " + Owner().Path() + " has no mesh: it takes no part in physics");
        return {};
    }
    auto triangles = std::make_unique<btTriangleMesh>();
    const auto& positions = mesh_->positions;
    for (int sub = 0; sub < mesh_->SubMeshCount(); ++sub) {
        const auto& indices = mesh_->GetIndices(sub);
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (indices[i] >= positions.size() || indices[i + 1] >= positions.size() || indices[i + 2] >= positions.size()) {
                continue;
            }
            const Vec3 a = positions[indices[i]] * scale;
            const Vec3 b = positions[indices[i + 1]] * scale;
            const Vec3 c = positions[indices[i + 2]] * scale;
            if (glm::length(glm::cross(b - a, c - a)) <= 1e-12f) {
                continue;
            }
            triangles->addTriangle(detail::ToBt(a), detail::ToBt(b), detail::ToBt(c));
        }
    }
    if (triangles->getNumTriangles() == 0) {
        Log::Warning("[MeshCollider] " + Owner().Path() + " has a degenerate mesh '" + mesh_->name
                     + "' (no triangle with an area): it takes no part in physics");
        return {};
    }
    if (!convex_) {
        auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
        return { std::move(shape), std::move(triangles) };
    }
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vec3& p : positions) {
        hull->addPoint(detail::ToBt(p * scale), false);
    }
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    // NOTE: no margin, so that rays and closest points meet the mesh's own
    // surface rather than one inflated around it.
    hull->setMargin(0.0f);
    return { std::move(hull), nullptr };
}

}
