#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

// A popup whose button leaves it for somewhere else, named by the scene's
// listeners.
class PopupGoToOutside : public engine::Component {
public:
    // Closes the popup, then raises onGoToOutside.
    void OnClickGoToOutside();

    engine::Event<> onGoToOutside;
};
