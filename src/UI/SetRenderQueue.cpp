/*
 * Writes the queue number into the renderer's materials at start; a later change of the number
 * needs UpdateRenderQueue called again.
 */
#include "UI/SetRenderQueue.h"

#include "engine/render/MeshRenderer.h"

void SetRenderQueue::Start()
{
    UpdateRenderQueue();
}

void SetRenderQueue::UpdateRenderQueue()
{
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->SharedMaterial()) {
        return;
    }
    for (const auto& material : renderer->Materials()) {
        if (material) {
            material->renderQueue = queue;
        }
    }
}
