#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/text/TextLayout.h"

#include <string>
#include <memory>
#include <vector>

namespace engine::ui {

// A rich-text label: <size=%>, <br>, <color>, <font="...">, <mark=#...>,
// <b>, <i>, shaped and ordered by the text engine (bidi, Arabic joining),
// wrapped to the rect's width when wrapping is on, aligned in the rect.
// Its preferred width is the unwrapped text's width and its preferred
// height the height at the current width, so fitters and layout groups
// size around it.
class Text : public Graphic, public ILayoutElement {
public:
    std::string text;
    std::string fontAsset; // empty: the default asset
    float fontSize { 32.0f };
    TextAnchor alignment { TextAnchor::UpperLeft };
    bool enableWordWrapping { true };
    // Hundredths of an em, as the text engine takes them.
    float characterSpacing { 0.0f };
    float lineSpacing { 0.0f };
    bool isRightToLeftText { false };
    // Picks the largest size in [fontSizeMin, fontSizeMax] that fits the rect
    // with every word whole.
    bool enableAutoSizing { false };
    float fontSizeMin { 10.0f };
    float fontSizeMax { 72.0f };

    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }

    // The layout at the rect's current width.
    const TextLayout& GetLayout();
    // Width of the widest line as drawn, and the number of lines.
    float RenderedWidth() { return GetLayout().width; }
    float RenderedHeight() { return GetLayout().height; }
    int LineCount() { return GetLayout().LineCount(); }
    // Width of the text on one line, and its height when wrapped to `width`.
    float PreferredWidth();
    float PreferredHeight(float width);
    // The size the label draws at (the auto size when auto-sizing).
    float EffectiveFontSize();

    void Populate(UiMesh& mesh, const DrawContext& context) override;
    std::string Describe() const override { return text; }
    float PreferredSize(int axis) override;

private:
    // Everything but the size and the wrap width, which key the cache below.
    struct Key {
        std::string text, fontAsset;
        float characterSpacing { 0 }, lineSpacing { 0 };
        int alignment { 0 };
        bool rtl { false };
        Color color { 0.0f };
        bool operator==(const Key&) const = default;
    };
    struct CacheEntry {
        float size;
        float wrapWidth;
        TextLayout layout;
    };
    TextLayout Build(float size, float wrapWidth);
    // Layouts for the current text by (size, wrap width): measuring, auto
    // sizing and drawing each frame reuse them until the text changes.
    const TextLayout& Cached(float size, float wrapWidth);

    Key key_;
    // Held by pointer, so references handed out survive later insertions.
    std::vector<std::unique_ptr<CacheEntry>> cache_;
};

}
