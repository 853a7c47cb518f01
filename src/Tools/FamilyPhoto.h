#pragma once

#include "Tools/ScreenshotCarEntry.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Bounds.h"

#include <string>
#include <vector>

namespace engine {
class Camera;
class SceneObject;
class Transform;
}

// A group photo of every car of a list: the cars stand in centred rows
// under a holder, the camera steps back until the whole group fits its
// view, and the picture goes beside the catalogue shots with the time in
// its name. The operations are called by the author (or an author job).
class FamilyPhoto : public engine::Component, public IScreenshotCarList {
public:
    // Layout.
    int carsPerRow { 5 };
    engine::Vec2 cellMargin { 1.5f, 2.0f };
    engine::Vec3 carEuler { 0.0f, 180.0f, 0.0f };
    engine::Ref<engine::SceneObject> holder;

    // Camera and picture.
    engine::Ref<engine::Camera> targetCamera;
    engine::Vec3 cameraEuler { 18.0f, 0.0f, 0.0f };
    float fitMargin { 1.1f };
    int resWidth { 3840 };
    int resHeight { 2160 };
    bool transparent { false };

    std::vector<ScreenshotCarEntry> cars;
    std::vector<engine::Ref<engine::SceneObject>> spawned;

    const std::vector<ScreenshotCarEntry>& Cars() const override { return cars; }

    void Clear();
    void Arrange();
    void FrameCamera();
    // Starts the shot; the picture is written at the end of the frame.
    void Capture();
    // The last picture written, empty before.
    const std::filesystem::path& LastPicture() const { return lastPicture_; }

    // The position of each of `count` cars, rows of `carsPerRow` (at least
    // 1) centred on `origin`, row 0 furthest along +z.
    static std::vector<engine::Vec3> Layout(int count, int carsPerRow, engine::Vec2 cell, engine::Vec3 origin);

    struct Framing {
        engine::Vec3 position { 0.0f };
        engine::Quat rotation { 1.0f, 0.0f, 0.0f, 0.0f };
        float distance { 0.0f };
        float nearClipPlane { 0.01f };
        float farClipPlane { 1000.0f };
    };
    // Where a camera of that vertical field of view and aspect stands to
    // see every corner of `box` looking along `euler`'s forward axis.
    static Framing Frame(const engine::Bounds& box, engine::Vec3 euler, float fieldOfView, float aspect, float fitMargin);

    // The union of the world boxes of the object's active renderers; a
    // zero-size box at its position without any.
    static engine::Bounds CarBounds(engine::SceneObject& car);

private:
    engine::Camera* ChosenCamera() const;
    engine::Routine CaptureRoutine();

    std::filesystem::path lastPicture_;
};
