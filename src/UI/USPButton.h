#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AppUIManager;
class MenuBase;
class UspUI;
class VersionMenu;

namespace engine {
class SceneObject;
}

// The menu's selling-point entry: it opens the selling-point screen, with
// the version bar and the wheel put away. While the tablet mirrors a
// headset it only switches the markers, here and on the headset, and its
// highlight shows whether they are on.
class USPButton : public engine::Component {
public:
    void Click();

    // The wheel menu (Display), put away when the screen opens.
    engine::Ref<MenuBase> radialMenu;
    engine::Ref<UspUI> uspUI;
    engine::Ref<AppUIManager> appUIManager;
    engine::Ref<VersionMenu> versionMenu;
    // The markers' state while mirroring a headset.
    bool uspSwitch { false };
    engine::Ref<engine::SceneObject> highlight;
};
