#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

// A panel whose scroll-snap lists set themselves up again shortly after the
// panel changes size, once the layout has placed their panels anew.
class SlideSnapPanel : public engine::Component {
public:
    void ResetScroll();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::ScopedConnection sizeConnection_;
};
