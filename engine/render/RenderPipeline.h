#pragma once

#include "engine/core/Event.h"

namespace engine {

class Camera;
class World;

// The notifications a frame's rendering raises around each camera, so that a
// component can bring a camera up to date just before it draws (an off-axis
// eye that follows a head, say). For each camera that draws, in the order
// they draw, the backends (the null one too) call BeginCamera, draw, then
// EndCamera. BeginCamera raises `beginCameraRendering` for every camera, then
// runs OnPreCull of the enabled components on that camera's own object; the
// camera's matrices and viewport are read after both. Listeners run on the
// main thread inside the rendering phase and must not destroy cameras.
class RenderPipeline {
public:
    static RenderPipeline& Of(World& world);

    Event<Camera*> beginCameraRendering;
    Event<Camera*> endCameraRendering;

    static void BeginCamera(World& world, Camera& camera);
    static void EndCamera(World& world, Camera& camera);
};

}
