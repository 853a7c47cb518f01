#pragma once

#include "engine/text/FontLibrary.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextShaper.h"

#include <memory>

namespace engine {
class World;
}

namespace engine::ui {

// The text engine as the widgets of one world share it: the fonts, the
// shaper and the glyph atlas whose pages the renderer uploads. Made on
// first use with the system fonts; a test or the player may install its
// own first.
class UiTextSystem {
public:
    static UiTextSystem& Of(World& world);

    UiTextSystem();
    FontLibrary& Fonts() { return fonts_; }
    TextShaper& Shaper() { return *shaper_; }
    GlyphAtlas& Atlas() { return *atlas_; }
    // False when no font could be loaded: labels then measure and draw nothing.
    bool HasFonts() const { return fonts_.DefaultAsset() != nullptr; }

private:
    FontLibrary fonts_;
    std::unique_ptr<TextShaper> shaper_;
    std::unique_ptr<GlyphAtlas> atlas_;
};

}
