/*
 * Builds one world's text engine; fonts load first because the shaper and the atlas are both
 * constructed over that library.
 */
#include "engine/ui/UiTextSystem.h"

#include "engine/core/World.h"

namespace engine::ui {

UiTextSystem& UiTextSystem::Of(World& world) { return world.Service<UiTextSystem>(); }

UiTextSystem::UiTextSystem()
{
    if (!fonts_.LoadSystemFonts()) {
        Log::Error("[UiTextSystem] no font could be loaded; texts stay empty");
    }
    shaper_ = std::make_unique<TextShaper>(fonts_);
    atlas_ = std::make_unique<GlyphAtlas>(fonts_);
}

}
