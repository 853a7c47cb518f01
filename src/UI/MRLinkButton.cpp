/*
 * Polls the network sync at a fixed interval and shows its battery level as text and, if enabled,
 * as an icon. Start hides both until a poll finds the link up.
 */
#include "UI/MRLinkButton.h"

#include "Network/NetworkRelay.h"
#include "Network/NetworkSync.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cmath>

int MRLinkButton::IconLevel(float percent)
{
    // An unknown level is negative, so it lands here with the emptiest icon.
    if (percent < 25.0f) {
        return 4;
    }
    if (percent < 50.0f) {
        return 3;
    }
    return percent < 85.0f ? 2 : 1;
}

void MRLinkButton::ShowIcon(int level)
{
    auto* image = batteryImage.Get();
    if (!image) {
        return;
    }
    const std::optional<engine::ui::Sprite>* icons[] = { &batteryLevel1, &batteryLevel2, &batteryLevel3, &batteryLevel4 };
    // The level must be 1 to 4, as it indexes the array less one; IconLevel returns nothing else.
    image->sprite = *icons[level - 1];
}

void MRLinkButton::Start()
{
    if (auto* text = batteryUI.Get()) {
        text->SetText("...");
        text->Owner().SetActive(false);
    }
    ShowIcon(4);
    if (auto* image = batteryImage.Get()) {
        image->Owner().SetActive(false);
    }
}

void MRLinkButton::Update()
{
    auto* sync = NetworkSync::instance();
    const float now = GetWorld().GetTime().realtimeSinceStartup();
    if (!sync || now - lastUpdate <= timeBetweenUpdates) {
        return;
    }
    lastUpdate = now;
    const bool up = sync->IsNetworkUp();
    if (auto* text = batteryUI.Get()) {
        text->Owner().SetActive(up);
    }
    if (auto* image = batteryImage.Get(); image && useImage) {
        image->Owner().SetActive(up);
    }
    const float level = sync->batteryLevel;
    if (auto* text = batteryUI.Get()) {
        // Only the text is rounded: 84.6 reads "85" but still gets icon 2, as the icon's limit of
        // 85 is tested on the raw value.
        text->SetText(level < 0.0f ? "..." : std::to_string(static_cast<int>(std::lround(level))));
    }
    if (useImage) {
        ShowIcon(IconLevel(level));
    }
}
