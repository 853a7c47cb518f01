#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Text;
}

// The headset's own code and name, written by the sync facade.
class NetworkInfoUI : public engine::Component {
public:
    engine::Ref<engine::ui::Text> hostCodeUI;
    engine::Ref<engine::ui::Text> nameUI;
};
