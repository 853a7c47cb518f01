#pragma once

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
namespace ui {
class Text;
}
}

namespace Orvalis {

// A debug view of the tracking hub: the number of systems, and per body its
// user, head and left hand, written at the top left of the screen. The key
// toggles it.
class DisplayKinect : public engine::Component {
public:
    // The object carrying the tracking hub.
    engine::Ref<engine::SceneObject> portal;
    engine::Key displayKey { engine::Key::T };
    bool displayKinect { false };

    // The view's text for the hub's current set ("Number of Systems :0\n" without a hub).
    std::string Text() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::SceneObject> overlay_;
    engine::Ref<engine::ui::Text> label_;
};

}
