/*
 * Switches four gradients on each update from the normalized scroll position, with a 0.01 margin
 * at both ends.
 */
#include "UI/ScrollRectFader.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/ScrollRect.h"

void ScrollRectFader::Update()
{
    if (!scroll) {
        return;
    }
    const engine::Vec2 position = scroll->NormalizedPosition();
    const auto show = [](const engine::Ref<engine::SceneObject>& gradient, bool shown) {
        if (auto* g = gradient.Get()) {
            g->SetActive(shown);
        }
    };
    // At x = 1 the start gradient hides; at 0.5 both show.
    show(gradientStartH, position.x < 0.99f);
    show(gradientEndH, position.x > 0.01f);
    show(gradientStartV, position.y < 0.99f);
    show(gradientEndV, position.y > 0.01f);
}
