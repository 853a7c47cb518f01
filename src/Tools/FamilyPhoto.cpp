/*
 * Spawns the selected cars, places them on a grid sized by the largest one, and moves the camera
 * back until their common box fits. Arranging ends by framing, while capturing is a separate call
 * that shoots whatever the camera then sees. The placement and framing sums are static and depend
 * on their arguments alone, and the list of spawned cars links the steps.
 */
#include "Tools/FamilyPhoto.h"

#include "Tools/AuthoringFiles.h"
#include "Tools/CameraShot.h"
#include "Vehicles/CarAnimated.h"

#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/StudioStage.h"

#include <algorithm>
#include <cmath>

using namespace engine;

// With 7 cars, 5 per row and a cell of 4 by 6, there are (7 + 4) / 5 = 2 rows. Row 0 stands at z
// +3 and row 1 at z -3 from the origin, and the two cars of row 1 stand at x -2 and +2.
std::vector<Vec3> FamilyPhoto::Layout(int count, int carsPerRow, Vec2 cell, Vec3 origin)
{
    const int n = std::max(carsPerRow, 1);
    const int rows = (count + n - 1) / n;
    std::vector<Vec3> positions;
    for (int k = 0; k < count; ++k) {
        const int column = k % n;
        const int row = k / n;
        // The last row may be short, and counting its own cars centres it instead of leaving it
        // aligned to the left.
        const int inRow = std::min(n, count - n * row);
        const float x = cell.x * (static_cast<float>(column) - static_cast<float>(inRow - 1) * 0.5f);
        const float z = -cell.y * (static_cast<float>(row) - static_cast<float>(rows - 1) * 0.5f);
        positions.push_back(origin + Vec3(x, 0.0f, z));
    }
    return positions;
}

// A corner p, measured from the box centre, lies at depth distance + d.p and is in view when its
// sideways offset is at most that depth times the half-angle tangent. Solved for the distance, the
// largest need of the eight corners wins. For half sizes of 1, a straight look, 90 degrees and
// aspect 1, a near corner needs 1 + 1 = 2, and a margin of 1.1 makes it 2.2.
FamilyPhoto::Framing FamilyPhoto::Frame(const Bounds& box, Vec3 euler, float fieldOfView, float aspect, float margin)
{
    Framing framing;
    const Vec3 d = glm::normalize(Math::Euler(euler) * Math::Forward);
    // Rebuilt from the direction alone, so a roll in `euler` has no effect.
    framing.rotation = Math::LookRotation(d, Math::Up);
    const Vec3 r = framing.rotation * Math::Right;
    const Vec3 u = framing.rotation * Math::Up;
    const float t = std::tan(fieldOfView * Math::Deg2Rad * 0.5f);
    const float a = std::max(aspect, 0.01f);
    const Vec3 e = box.extents;
    float distance = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of `corner` pick the sign on each axis, which covers all eight corners.
        const Vec3 p((corner & 1) ? e.x : -e.x, (corner & 2) ? e.y : -e.y, (corner & 4) ? e.z : -e.z);
        const float need = std::max(std::abs(glm::dot(r, p)) / (t * a) - glm::dot(d, p), std::abs(glm::dot(u, p)) / t - glm::dot(d, p));
        distance = std::max(distance, need);
    }
    framing.distance = std::max(distance, 0.1f) * margin;
    framing.position = box.center - d * framing.distance;
    const float radius = glm::length(e);
    // The planes enclose the sphere around the box with room to spare, and the near plane stays
    // above zero even when the camera is close.
    framing.nearClipPlane = std::max(framing.distance - radius - 1.0f, 0.01f);
    framing.farClipPlane = framing.distance + 2.0f * radius + 10.0f;
    return framing;
}

Bounds FamilyPhoto::CarBounds(SceneObject& car)
{
    return StudioStage::ModelBounds(car).value_or(Bounds { car.GetTransform().Position(), Vec3(0.0f) });
}

void FamilyPhoto::Clear()
{
    for (auto& car : spawned) {
        if (car) {
            GetWorld().Destroy(*car);
        }
    }
    spawned.clear();
}

void FamilyPhoto::Arrange()
{
    // The previous group goes first, so arranging again replaces it.
    Clear();
    SceneObject& parent = holder ? *holder : Owner();
    const Vec3 origin = parent.GetTransform().Position();
    float width = 0.0f;
    float depth = 0.0f;
    for (auto& entry : cars) {
        if (!entry.Counts()) {
            continue;
        }
        auto model = entry.Load("FamilyPhoto");
        if (!model) {
            continue;
        }
        SceneObject& car = model->Instantiate(&parent);
        car.SetActive(true);
        car.SetName(entry.TemplateName());
        car.GetTransform().SetEulerAngles(carEuler);
        if (auto* animated = car.GetComponent<CarAnimated>()) {
            if (animated->shadow) {
                animated->shadow->SetActive(true);
            }
            if (!animated->configurator && !animated->defaultColor.empty()) {
                animated->SetColor(animated->defaultColor, animated->defaultColorSecondary);
            }
        }
        spawned.emplace_back(car);
        // Measured after the turn, so width and depth are those of the car as it stands; a car
        // turned by 90 degrees swaps them.
        const Vec3 size = CarBounds(car).Size();
        width = std::max(width, size.x);
        depth = std::max(depth, size.z);
    }
    if (spawned.empty()) {
        Log::Warning("FamilyPhoto: no car selected.");
        return;
    }
    // Positions need the final count and the largest size, so they wait until every car is loaded.
    const auto positions = Layout(static_cast<int>(spawned.size()), carsPerRow, Vec2(width + cellMargin.x, depth + cellMargin.y), origin);
    for (size_t k = 0; k < spawned.size(); ++k) {
        spawned[k]->GetTransform().SetPosition(positions[k]);
    }
    FrameCamera();
}

Camera* FamilyPhoto::ChosenCamera() const
{
    return targetCamera ? targetCamera.Get() : Camera::Main(GetWorld());
}

void FamilyPhoto::FrameCamera()
{
    Camera* camera = ChosenCamera();
    if (!camera) {
        Log::Warning("FamilyPhoto: no camera to frame with.");
        return;
    }
    // Starts empty rather than as a zero box, which would pull the world's origin into the group.
    std::optional<Bounds> group;
    for (auto& car : spawned) {
        if (!car) {
            continue;
        }
        const Bounds box = CarBounds(*car);
        if (group) {
            group->Encapsulate(box);
        } else {
            group = box;
        }
    }
    if (!group) {
        return;
    }
    const Framing framing = Frame(*group, cameraEuler, camera->fieldOfView, camera->Aspect(), fitMargin);
    camera->Owner().SetActive(true);
    camera->GetTransform().SetPositionAndRotation(framing.position, framing.rotation);
    camera->nearClipPlane = framing.nearClipPlane;
    camera->farClipPlane = framing.farClipPlane;
}

void FamilyPhoto::Capture()
{
    // The routine uses the chosen camera without a test, so it must not start when there is none.
    if (!ChosenCamera()) {
        Log::Warning("FamilyPhoto: no camera to capture with.");
        return;
    }
    (void)StartRoutine(CaptureRoutine());
}

Routine FamilyPhoto::CaptureRoutine()
{
    auto image = co_await CameraShot::Shoot(*ChosenCamera(), resWidth, resHeight, transparent);
    if (!image) {
        Log::Error("FamilyPhoto: nothing was drawn");
        co_return;
    }
    auto path = AuthoringFiles::PathUnder(AuthoringFiles::OutputRoot(GetWorld(), "Screenshots_Cars"), { "FamilyPhoto" },
                                          "family_" + AuthoringFiles::LocalStamp() + ".png");
    if (path && AuthoringFiles::WritePicture(*image, *path, "FamilyPhoto")) {
        lastPicture_ = *path;
        Log::Info("FamilyPhoto: saved " + path->string());
    }
}
