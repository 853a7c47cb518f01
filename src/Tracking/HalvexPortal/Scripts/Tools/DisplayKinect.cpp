/*
 * Builds a text listing of the tracked bodies and shows it on an overlay that a key turns on and
 * off. Start creates the overlay hidden and keeps references to it and its label; Update toggles
 * it and, while it shows, rewrites the label from the hub's current data; OnDestroy removes it.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/DisplayKinect.h"

#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"

#include "Scenes/UiKit.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdio>

namespace Orvalis {

namespace {

// A 3-vector as the engine writes one: two decimals in parentheses.
std::string VectorText(glm::vec3 v)
{
    char buffer[96];
    // A position of 1, -0.5, 2.25 becomes "(1.00, -0.50, 2.25)". A text too long for the buffer is
    // cut short but still terminated.
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buffer;
}

}

std::string DisplayKinect::Text() const
{
    const engine::SceneObject* object = portal.Get();
    const HalvexPortalNetwork* hub = object ? object->GetComponent<HalvexPortalNetwork>() : nullptr;
    // Null when the portal, its hub or the hub's set is absent; all three cases end in the count
    // of 0.
    const auto systems = hub ? hub->trackersInfo : nullptr;
    std::string text = "Number of Systems :" + std::to_string(systems ? systems->size() : 0) + "\n";
    if (!systems) {
        return text;
    }
    for (const auto& [id, system] : *systems) {
        text += "Number of Players :" + std::to_string(system->bodies.size()) + "\n";
        for (const auto& body : system->bodies) {
            // Requires a body to have its data, head and left hand set, as they are dereferenced
            // directly.
            const SkeletonData& s = *body->bodyData;
            text += "Player " + std::to_string(s.userId) + "\nHead=" + VectorText(s.head->position) + "\nLeftHand="
                + VectorText(s.leftHand->position) + "\n";
        }
    }
    return text;
}

// The label lies in a 1024 x 768 rectangle at the screen's top left, on its
// own overlay canvas so it draws over the portal.
void DisplayKinect::Start()
{
    displayKinect = false;
    auto& overlay = GetWorld().CreateObject("DisplayKinect");
    auto& canvas = overlay.AddComponent<engine::ui::Canvas>();
    canvas.sortingOrder = 1000;
    auto& rect = Scenes::UiKit::Placed(overlay, "Label", { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 0.0f, 0.0f }, { 1024.0f, 768.0f });
    auto& label = rect.Owner().AddComponent<engine::ui::Text>();
    label.fontSize = 24.0f;
    label.color = { 1.0f, 1.0f, 0.2f, 1.0f };
    label.raycastTarget = false;
    overlay_ = &overlay;
    label_ = &label;
    overlay.SetActive(false);
}

void DisplayKinect::Update()
{
    if (GetWorld().GetInput().GetKeyDown(displayKey)) {
        displayKinect = !displayKinect;
    }
    if (auto* overlay = overlay_.Get()) {
        overlay->SetActive(displayKinect);
    }
    // The text is built only while it is visible; the toggle comes first, so it is filled in the
    // frame of the key press.
    if (auto* label = label_.Get(); label && displayKinect) {
        label->SetText(Text());
    }
}

void DisplayKinect::OnDestroy()
{
    // The overlay is an object of its own in the world, so it has to be destroyed explicitly; it
    // may already be gone.
    if (auto* overlay = overlay_.Get()) {
        GetWorld().Destroy(*overlay);
    }
}

}
