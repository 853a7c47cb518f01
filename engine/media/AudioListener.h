#pragma once

#include "engine/core/Component.h"

namespace engine {

// Where spatial sound is heard from: each frame it gives the world's mixer
// its object's position. With several listeners the last one to run wins.
class AudioListener : public Component {
protected:
    void LateUpdate() override;
};

}
