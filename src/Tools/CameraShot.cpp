/*
 * A single coroutine borrows the camera for one frame: it swaps the target, waits for the drawing
 * and reads the pixels.
 */
#include "Tools/CameraShot.h"

#include "Tools/AuthoringFiles.h"

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"

#include <memory>

namespace CameraShot {

engine::RoutineOf<std::optional<engine::Image>> Shoot(engine::Camera& camera, int width, int height, bool alpha)
{
    engine::Ref<engine::Camera> shooter(camera);
    engine::World& world = camera.GetWorld();
    auto target = std::make_shared<engine::RenderTexture>(width, height, true);
    auto previous = shooter->targetTexture;
    shooter->targetTexture = target;
    co_await engine::EndOfFrame {};
    // The camera can be destroyed during the wait, so it is tested before it is touched again.
    if (!shooter) {
        co_return std::nullopt;
    }
    // Restored before the read, so a failed read leaves the camera intact too.
    shooter->targetTexture = previous;
    auto image = target->ReadPixels(world);
    if (!image || image->IsEmpty()) {
        co_return std::nullopt;
    }
    co_return alpha ? std::move(*image) : AuthoringFiles::Opaque(std::move(*image));
}

}
