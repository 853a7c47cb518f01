/*
 * Polls the portal's options, logs options 1 to 3 with their value and then acknowledges them;
 * other options are left unacknowledged.
 */
#include "Tracking/HalvexPortal/Scripts/Network/SampleManageOptions.h"

#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalManageOptions.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/SceneObject.h"

#include <charconv>
#include <string>

namespace Orvalis {

void SampleManageOptions::Update()
{
    // The search is repeated on each update until the component is found, so the portal may appear
    // later than this object.
    if (!optionsManager) {
        if (engine::SceneObject* portal = GetWorld().FindObject("Portal")) {
            optionsManager = portal->GetComponent<HalvexPortalManageOptions>();
        }
    }
    HalvexPortalManageOptions* options = optionsManager.Get();
    if (!options || !options->IsAppConnected()) {
        return;
    }
    int option = options->CurrentOption();
    if (option >= 1 && option <= 3) {
        // The shortest text that reads back as the same value.
        char value[32] = {};
        // to_chars writes no terminator; the last byte is held back so that the zero-filled array
        // ends the text.
        std::to_chars(value, value + sizeof value - 1, options->CurrentOptionValue());
        engine::Log::Info("[SampleManageOptions] : Option " + std::to_string(option) + " received with this value : " + value);
        options->AcknowledgeOption();
    }
}

}
