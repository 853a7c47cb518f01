/*
 * Keeps the element's width fitted to its label and the label's colour in step with the highlight.
 * Enabling or a size change restarts a single fit routine, while the colour is checked every
 * frame.
 */
#include "UI/ConfiguratorEltTextUI.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// Colours closer than this count as equal, so an unchanged label is not rewritten.
bool SameColor(const engine::ui::Color& a, const engine::ui::Color& b)
{
    const engine::ui::Color d = a - b;
    // Squared distance, so the limit is a difference of 0.00001 in a single channel.
    return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < 1e-10f;
}

}

void ConfiguratorEltTextUI::OnEnable()
{
    if (!sizeConnection_.IsConnected()) {
        if (auto* rect = GetComponent<engine::ui::RectTransform>()) {
            sizeConnection_ = rect->sizeChanged.Add(this, [this](engine::ui::RectTransform&) {
                // The connection outlives OnDisable, so a resize can arrive while the element is
                // hidden.
                if (Owner().ActiveInHierarchy()) {
                    StartFit();
                }
            });
        }
    }
    StartFit();
}

void ConfiguratorEltTextUI::OnDisable() { fitRoutine_.Reset(); }

void ConfiguratorEltTextUI::Update()
{
    if (alwaysHighlight) {
        if (auto* mark = highlight.Get()) {
            mark->SetActive(true);
        }
    }
    auto* label = text.Get();
    if (!label) {
        return;
    }
    auto* mark = highlight.Get();
    // ActiveSelf looks at the highlight's own flag, so a hidden parent does not change the colour.
    const engine::ui::Color wanted = mark && mark->ActiveSelf() ? highlightColor : color;
    if (!SameColor(label->color, wanted)) {
        label->color = wanted;
    }
}

void ConfiguratorEltTextUI::StartFit()
{
    StopRoutine(fitRoutine_);
    fitRoutine_ = StartRoutine(FitWidth());
}

engine::Routine ConfiguratorEltTextUI::FitWidth()
{
    // The label's text is laid out by the end of the frame.
    co_await engine::EndOfFrame {};
    auto* label = text.Get();
    auto* rect = GetComponent<engine::ui::RectTransform>();
    if (label && rect) {
        // A label 140 wide gives a width of 200.
        rect->SetSizeWithCurrentAnchors(0, label->PreferredWidth() + WidthMargin);
    }
}
