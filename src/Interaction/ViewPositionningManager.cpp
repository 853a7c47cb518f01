/*
 * Forwards each view request to one of two managers according to the current display mode, and
 * does no positioning itself. Moves go to the studio manager in CarDisplay3D and to the AR manager
 * otherwise; the camera pose calls need the studio mode, and the root and scale calls need
 * CarDisplayAR. The mode is read again on each call, so a save and its restore both take effect
 * only if the mode suits them both times.
 */
#include "Interaction/ViewPositionningManager.h"

#include "AppManagement/AppUIManager.h"
#include "Interaction/ARViewPositionningManager.h"
#include "Interaction/CameraViewPositionningManager.h"

#include <algorithm>
#include <cmath>

// Follows half a sine period, from -90 to +90 degrees, shifted into 0..1, so the slope is zero at
// both ends. Progress 0.25 gives about 0.146 and 0.5 gives 0.5.
float ViewPositionningManager::SCurve(float progress)
{
    constexpr float Pi = 3.14159265358979f;
    // The clamp absorbs rounding only. Past 1 the sine turns back, 1.5 giving 0.5, so progress has
    // to be limited before the call.
    return std::clamp(std::sin((progress - 0.5f) * Pi) * 0.5f + 0.5f, 0.0f, 1.0f);
}

bool ViewPositionningManager::InStudio()
{
    auto* ui = AppUIManager::instance();
    return ui && ui->mode == AppUIManager::CarDisplay3D;
}

bool ViewPositionningManager::InAR()
{
    auto* ui = AppUIManager::instance();
    return ui && ui->mode == AppUIManager::CarDisplayAR;
}

// Moves: the studio camera in the studio, the content root in every other
// mode (driving, relay and object scan included) and without a controller.

void ViewPositionningManager::SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos, engine::Vec3 offset,
    bool resetPlane, engine::Transform* lookAtTarget)
{
    // In studio mode with no studio manager the move is dropped; it does not fall through to the
    // AR manager.
    if (InStudio()) {
        if (auto* studio = cameraViewPositionningManager.Get()) {
            studio->SetCameraPosition(cameraPos, changeVerticalPos, offset, resetPlane, lookAtTarget);
        }
    } else if (auto* ar = arViewPositionningManager.Get()) {
        ar->SetCameraPosition(cameraPos, changeVerticalPos, offset, resetPlane);
    }
}

void ViewPositionningManager::SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos, bool softTransition,
    bool resetPlane, engine::Vec3 offset, engine::Transform* lookAtTarget)
{
    if (InStudio()) {
        if (auto* studio = cameraViewPositionningManager.Get()) {
            studio->SetCameraPosition(cameraPos, changeVerticalPos, softTransition, resetPlane, offset, lookAtTarget);
        }
    } else if (auto* ar = arViewPositionningManager.Get()) {
        ar->SetCameraPosition(cameraPos, changeVerticalPos, softTransition, resetPlane, offset);
    }
}

// Studio camera pose.

void ViewPositionningManager::SaveCameraPosition()
{
    if (auto* studio = cameraViewPositionningManager.Get(); studio && InStudio()) {
        studio->SaveCameraPosition();
    }
}

void ViewPositionningManager::RestoreCameraPosition()
{
    if (auto* studio = cameraViewPositionningManager.Get(); studio && InStudio()) {
        studio->RestoreCameraPosition();
    }
}

// Content root state and scale.

void ViewPositionningManager::SaveRootState()
{
    // This test is narrower than the one for moves: in a mode that is neither studio nor AR, a
    // move still reaches this manager but a save does nothing.
    if (auto* ar = arViewPositionningManager.Get(); ar && InAR()) {
        ar->SaveRootState();
    }
}

void ViewPositionningManager::RestoreRootState()
{
    if (auto* ar = arViewPositionningManager.Get(); ar && InAR()) {
        ar->RestoreRootState();
    }
}

void ViewPositionningManager::ScaleOverride(float scale, bool smoothTransition)
{
    if (auto* ar = arViewPositionningManager.Get(); ar && InAR()) {
        ar->ScaleOverride(scale, smoothTransition);
    }
}

void ViewPositionningManager::ResetScaleOverride(bool smoothTransition)
{
    if (auto* ar = arViewPositionningManager.Get(); ar && InAR()) {
        ar->ResetScaleOverride(smoothTransition);
    }
}

void ViewPositionningManager::DesactivateScale()
{
    if (auto* ar = arViewPositionningManager.Get(); ar && InAR()) {
        ar->DesactivateScale();
    }
}
