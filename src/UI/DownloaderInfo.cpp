/*
 * Drives one slider in two modes: SetValue places it directly, while InfiniteLoopDisplay raises a
 * flag that lets Update advance it each frame.
 */
#include "UI/DownloaderInfo.h"

#include "engine/core/World.h"
#include "engine/ui/Slider.h"

void DownloaderInfo::SetValue(float value)
{
    auto* s = slider.Get();
    if (!s) {
        return;
    }
    isInfiniteLoop = false;
    // On an inverted bar 0.25 is set as 0.75.
    s->SetValue(isSliderInverted ? 1.0f - value : value);
}

void DownloaderInfo::InfiniteLoopDisplay()
{
    auto* s = slider.Get();
    if (!s) {
        return;
    }
    isInfiniteLoop = true;
    s->SetValue(0.0f);
}

void DownloaderInfo::Update()
{
    auto* s = slider.Get();
    if (!isInfiniteLoop || !s) {
        return;
    }
    // One sweep from empty to full every 10 seconds.
    float value = s->Value() + GetWorld().GetTime().deltaTime() / 10.0f;
    // A frame of 0.02 s adds 0.002.
    s->SetValue(value >= 1.0f ? 0.0f : value);
}
