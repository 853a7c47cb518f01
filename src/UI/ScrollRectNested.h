#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/ScrollRect.h"

// A scroll view inside another: a drag across the axes it cannot scroll
// goes to the outer view for its whole length.
class ScrollRectNested : public engine::ui::ScrollRect {
public:
    ScrollRectNested();

    void SetParentScroll(engine::ui::ScrollRect* parent) { parentScrollRect = parent; }

    void OnInitializePotentialDrag(engine::ui::PointerEventData& data) override;
    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData& data) override;
    void OnEndDrag(engine::ui::PointerEventData& data) override;

    engine::Ref<engine::ui::ScrollRect> parentScrollRect;
    bool routeToParent { false };

private:
    // While the drag belongs to the outer view, hands it the event (when
    // there is one) and says so.
    template<typename Call>
    bool ToParent(Call call)
    {
        if (!routeToParent) {
            return false;
        }
        if (auto* parent = parentScrollRect.Get()) {
            call(*parent);
        }
        return true;
    }
};
