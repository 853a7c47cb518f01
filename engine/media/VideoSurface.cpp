/*
 * Shows a video player's picture in a UI image: when the frame serial changes, the frame goes into
 * a texture, which is recreated only if the size differs, and the image's uvRect is cropped to
 * fit.
 */
#include "engine/media/VideoSurface.h"

#include "engine/media/VideoPlayer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void VideoSurface::Start()
{
    if (!image) {
        image = GetComponent<ui::RawImage>();
    }
}

void VideoSurface::LateUpdate()
{
    auto* p = player.Get();
    auto* target = image.Get();
    if (!p || !target || p->frameSerial() == shownSerial_) {
        return;
    }
    const Image& frame = p->CurrentFrame();
    if (frame.IsEmpty()) {
        return;
    }
    shownSerial_ = p->frameSerial();
    if (!texture_ || texture_->Width() != frame.width || texture_->Height() != frame.height) {
        texture_ = Texture2D::FromImage(frame, false);
    } else {
        texture_->SetPixels(frame);
        texture_->Apply();
    }
    target->texture = texture_;
    Crop(frame.width, frame.height);
    ++framesShown_;
}

// Cuts the clip evenly on two opposite sides so it fills the area undistorted. A 16:9 clip in a
// square area gives w = 0.5625 and a left edge of 0.21875. Without a usable size the whole picture
// is shown.
void VideoSurface::Crop(int width, int height)
{
    auto* target = image.Get();
    auto* rect = target->GetRectTransform();
    const ui::Rect area = rect ? rect->GetRect() : ui::Rect {};
    if (area.width <= 0.0f || area.height <= 0.0f || width <= 0 || height <= 0) {
        target->uvRect = { 0.0f, 0.0f, 1.0f, 1.0f };
        return;
    }
    const float clip = static_cast<float>(width) / static_cast<float>(height);
    const float shown = area.width / area.height;
    if (clip > shown) {
        const float w = shown / clip;
        target->uvRect = { (1.0f - w) * 0.5f, 0.0f, w, 1.0f };
    } else {
        const float h = clip / shown;
        target->uvRect = { 0.0f, (1.0f - h) * 0.5f, 1.0f, h };
    }
}

}
