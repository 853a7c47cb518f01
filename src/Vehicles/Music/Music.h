#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

// One layer of a piece: its clip and its volume relative to the main volume.
struct AudioTrack {
    std::shared_ptr<const engine::AudioClip> music;
    float volume { 1.0f };
};

// A piece of music made of simultaneous layers: main tracks always sound;
// intensity track k joins once the intensity is at least k + 1.
struct Music {
    std::string name;
    std::vector<AudioTrack> mainTracks;
    std::vector<AudioTrack> intensityTracks;
};
