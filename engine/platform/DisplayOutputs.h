#pragma once

#include <vector>

namespace engine {

class World;

// The display outputs the platform drives and the settings that apply to
// them. This build draws on one output; a platform or a test that knows of
// more lists them.
struct DisplayOutputs {
    static DisplayOutputs& Of(World& world);

    // A display's size in pixels as the system reports it.
    struct Display {
        int systemWidth { 0 };
        int systemHeight { 0 };
    };
    // Main display first; empty: one display the size of the screen.
    std::vector<Display> connected;
    // The connected displays, or the screen alone when none are listed.
    std::vector<Display> Connected(World& world) const;

    // The screen stays awake while the app runs.
    bool neverSleep { false };
    // The mouse cursor shows over the app's window.
    bool cursorVisible { true };
};

}
