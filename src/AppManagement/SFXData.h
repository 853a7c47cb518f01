#pragma once

#include "AppManagement/SFXParameters.h"

#include "engine/media/AudioClip.h"

#include <memory>
#include <string>
#include <vector>

namespace BrickmoorArena {

// One named sound effect: its variants and its audio settings.
struct SFXData {
    // Compared exactly, letter case included.
    std::string sfxID;
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    SFXParameters parameters;
};

}
