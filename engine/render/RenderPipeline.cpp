/*
 * Raises the per-camera events through a world's service and, before drawing, runs OnPreCull on
 * the camera object's active components.
 */
#include "engine/render/RenderPipeline.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace engine {

RenderPipeline& RenderPipeline::Of(World& world) { return world.Service<RenderPipeline>(); }

void RenderPipeline::BeginCamera(World& world, Camera& camera)
{
    Of(world).beginCameraRendering.Invoke(&camera);
    // Walked by index: a step that adds a component must not invalidate the walk.
    SceneObject& owner = camera.Owner();
    // The count is read again on each pass, so a component appended during the walk is visited
    // too.
    for (size_t i = 0; i < owner.ComponentCount(); ++i) {
        Component* c = owner.ComponentAt(i);
        if (c && c->IsActiveAndEnabled()) {
            c->OnPreCull();
        }
    }
}

void RenderPipeline::EndCamera(World& world, Camera& camera) { Of(world).endCameraRendering.Invoke(&camera); }

}
