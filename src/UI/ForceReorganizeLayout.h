#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class HorizontalOrVerticalLayoutGroup;
}

// Makes the row or column layout on its object lay its children out again
// when it is enabled and whenever its rect changes size, by setting its
// spacing to 0 and putting it back 0.2 s later.
class ForceReorganizeLayout : public engine::Component {
public:
    void LaunchReorganize();
    void Init();
    void ReorganizeLayout();

    engine::Ref<engine::ui::HorizontalOrVerticalLayoutGroup> layout;
    // The layout's spacing as the scene set it.
    float spacing { 0.0f };
    bool initDone { false };

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::ScopedConnection sizeConnection;
};
