/*
 * Show opens the popup on an offered selling point, saves the camera and brings up the markers;
 * from then on the manager's change event drives SelectMarker, so the visible marker follows the
 * current point. Markers are built on demand from the current car's `usps`, and a point's index
 * there serves as the marker's `id` throughout. Hide restores the camera, hides the markers and
 * ends the subscription.
 */
#include "UI/UspUI.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "Interaction/ViewPositionningManager.h"
#include "UI/InfoPopupManager.h"
#include "UI/USPMarker.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarUSPManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace {

CarAnimated* CurrentCar()
{
    auto* app = AppManager::instance();
    return app ? app->currentCar.Get() : nullptr;
}

}

void UspUI::Show()
{
    FrameUI::Show();
    car = CurrentCar();
    if (auto* manager = car ? car->carUSPManager.Get() : nullptr) {
        selectConnection_ = manager->uspChangeDelegate.Add(this, [this](int id) { SelectMarker(id); });
    }
    SetPopupStatus(true);
    if (auto* ui = AppUIManager::instance()) {
        ui->NormalView();
    }
    if (auto* view = ViewPositionningManager::instance()) {
        // Saved after NormalView, so Hide brings back the camera as it stands here, not as it was
        // before that call.
        view->SaveCameraPosition();
    }
    // This comes before SelectMarker because it builds the markers when there are none, and
    // SelectMarker only acts on markers that exist. It turns them all on, and the selection then
    // leaves one.
    DisplayUSPMarkers(true);
    SelectMarker(0);
}

void UspUI::Hide()
{
    if (auto* view = ViewPositionningManager::instance()) {
        view->RestoreCameraPosition();
    }
    FrameUI::Hide();
    SetPopupStatus(false);
    DisplayUSPMarkers(false);
    // Without this, a later change of selling point would turn a marker back on while the screen
    // is closed.
    selectConnection_ = engine::ScopedConnection {};
}

void UspUI::SetPopupStatus(bool status)
{
    auto* current = CurrentCar();
    auto* manager = current ? current->carUSPManager.Get() : nullptr;
    if (!popup || !status || !manager || !manager->IsActivatedUSP()) {
        return;
    }
    // The screen opens the popup but never closes it: the markers and the
    // popup's own tap do.
    for (size_t i = 0; i < manager->usps.size(); ++i) {
        // The first offered point wins: with the flags off, off, on, on, the popup opens on index
        // 2.
        if (manager->usps[i].activated) {
            popup->OpenPopup(0.0f);
            manager->SetPopupId(static_cast<int>(i), true);
            return;
        }
    }
}

void UspUI::GenerateUSPMarkers()
{
    // The old markers go first, otherwise a second call would leave two on each point.
    ClearUSPMarkers();
    auto* current = CurrentCar();
    auto* manager = current ? current->carUSPManager.Get() : nullptr;
    if (!manager || !uspMarkerTemplate) {
        return;
    }
    // This is only the starting state: when DisplayUSPMarkers triggers the build, it then applies
    // its own `display` value to every marker.
    bool shown = uspButton && uspButton->IsOn();
    for (size_t i = 0; i < manager->usps.size(); ++i) {
        const CarUSP& point = manager->usps[i];
        auto& object = uspMarkerTemplate(current->Owner());
        object.SetName("USPMarker-" + std::to_string(i));
        if (auto* target = point.target.Get()) {
            object.GetTransform().SetPosition(target->GetTransform().Position());
            object.GetTransform().SetRotation(target->GetTransform().Rotation());
        }
        // The scale is local, so it is set relative to the car, before the marker moves under its
        // own parent.
        object.GetTransform().SetLocalScale(engine::Vec3 { point.isInterior ? InteriorMarkerScale : ExteriorMarkerScale });
        if (auto* parent = point.markerParent.Get()) {
            object.SetParent(parent, true);
        }
        object.SetActive(shown);
        if (auto* marker = object.GetComponentInChildren<USPMarker>(true)) {
            // SelectMarker compares this index, and the marker's click hands it to the manager, so
            // it must stay the position in `usps`.
            marker->id = static_cast<int>(i);
            marker->car = current;
            marker->popup = infoPopupManager;
            usps.push_back(marker);
        }
    }
}

void UspUI::ClearUSPMarkers()
{
    for (auto& marker : usps) {
        // A marker destroyed along with its car leaves an empty reference, which is skipped here
        // and dropped by the clear below.
        if (marker) {
            GetWorld().Destroy(marker->Owner());
        }
    }
    usps.clear();
}

void UspUI::DisplayUSPMarkers(bool display)
{
    // Markers go with their car: when none is left, the current car's are made.
    if (std::none_of(usps.begin(), usps.end(), [](const engine::Ref<USPMarker>& m) { return static_cast<bool>(m); })) {
        // `none_of` is also true for an empty list, so the first display builds the markers too. A
        // single live marker is enough to skip the build.
        GenerateUSPMarkers();
    }
    for (auto& marker : usps) {
        if (marker) {
            marker->Owner().SetActive(display);
        }
    }
}

void UspUI::SelectMarker(int id)
{
    for (auto& marker : usps) {
        if (marker) {
            // An id that matches no marker hides them all.
            marker->Owner().SetActive(marker->id == id);
        }
    }
}
