#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>

namespace engine {

class Texture2D;
class VideoPlayer;
namespace ui {
class RawImage;
}

// Shows a video player's pictures in a UI raw image: after the frame steps,
// a new picture of the player is copied into a texture the image draws. The
// texture follows the clip's size; until the first picture the image keeps
// whatever it showed. The picture fills the image's rect without stretching:
// what overflows the rect's shape is cropped evenly on both sides.
class VideoSurface : public Component {
public:
    Ref<VideoPlayer> player;
    // Taken from the surface's own object on the first frame when unset.
    Ref<ui::RawImage> image;

    // Pictures copied so far, for tests and scripts that check frames move.
    uint64_t framesShown() const { return framesShown_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Crop(int width, int height);

    std::shared_ptr<Texture2D> texture_;
    uint64_t shownSerial_ { 0 };
    uint64_t framesShown_ { 0 };
};

}
