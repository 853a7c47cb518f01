/*
 * Finds the world's screen record, installing a default one on first use.
 */
#include "engine/ui/UiScreen.h"

#include "engine/core/World.h"

namespace engine::ui {

UiScreen& UiScreen::Of(World& world)
{
    if (auto* s = world.GetService<UiScreen>()) {
        return *s;
    }
    return world.SetService(std::make_shared<UiScreen>());
}

}
